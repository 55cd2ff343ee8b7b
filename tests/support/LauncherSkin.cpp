/*
 * Builds the configuration text and the PNG files of a five-link launcher in memory. The buttons'
 * picture names carry link numbers 2 to 4, so sections and names have to change together.
 */
#include "support/LauncherSkin.h"

Bytes Png(int width, int height, std::uint32_t color) {
    return MakePng(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, color));
}

// globals lands before [link1], so its lines still belong to [global].
Bytes LauncherConfig(const std::string& globals) {
    return "[global]\r\ngameheader=/game/enter\r\nlinkCount=5\r\ntitle=Demo\r\ncloseMsg=Quit?\r\n" + globals +
           "\r\n[link1]\r\ntype=4\r\nurl=" + kLogin + "\r\nx=20\r\ny=30\r\nwidth=300\r\nheight=200\r\n"
           "[link2]\r\ntype=1\r\nurl=http://127.0.0.1:18765/register?a=1;b=2\r\nx=10\r\ny=250\r\n"
           "[link3]\r\ntype=2\r\nurl=\r\nx=330\r\ny=5\r\n"
           "[link4]\r\ntype=3\r\nurl=\r\nx=360\r\ny=5\r\n"
           "[link5]\r\ntype=7\r\n";
}

// Gives 1 + 3 * 3 = 10 files: the background, then three states for each button.
std::vector<std::pair<std::string, Bytes>> LauncherPictures() {
    std::vector<std::pair<std::string, Bytes>> items = {{"config/main1.png", Png(400, 300, 0xC0202040u)}};
    for (int n = 2; n <= 4; ++n) {
        for (const char* state : {"n", "d", "o"}) {
            items.emplace_back("config/" + std::to_string(n) + "_" + state + ".png", Png(24, 20, 0xFF808080u));
        }
    }
    return items;
}
