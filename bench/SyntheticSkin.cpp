/*
 * Generates a skin folder: a text configuration, PNG pictures and noise fillers. The picture
 * functions fill 0xAARRGGBB arrays and hand them to MakePng; WriteFile stores each result and
 * returns its size, and WriteSyntheticSkin adds up those sizes to work out how large the fillers
 * may be. One seeded generator serves the background first and the fillers after it, so the order
 * of these calls decides their bytes.
 */
#include "SyntheticSkin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// These counts feed both the numbers in [global] and the loops that write the sections, which
// keeps the two in step.
constexpr int kLinks = 5;
constexpr int kGamePics = 21;
constexpr int kGameButtons = 13;
const std::string kTitleGbk = "\xD1\xDD\xCA\xBE\xD3\xCE\xCF\xB7";  // a Chinese title, as skins carry

std::size_t WriteFile(const fs::path& path, const Bytes& contents) {
    // ofstream creates a file but not its folder.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return contents.size();
}

std::uint32_t Pixel(unsigned alpha, unsigned red, unsigned green, unsigned blue) {
    // The masks make a value over 255 wrap within its own channel instead of spilling into the
    // next.
    return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

// A rounded panel with a soft edge, a gradient and a faint grain: roughly what a
// launcher background compresses like.
Bytes LauncherBackground(int width, int height, std::mt19937& random) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uniform_int_distribution<int> grain(0, 3);
    const double radius = 24;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // How far x lies outside the inner rectangle, which is inset by radius on each side; 0
            // within it. Only in the corners are dx and dy both above 0, which rounds them.
            const double dx = std::max({radius - x, x - (width - 1 - radius), 0.0});
            const double dy = std::max({radius - y, y - (height - 1 - radius), 0.0});
            const double outside = std::hypot(dx, dy) - radius;
            // Alpha climbs by 60 a pixel over a rim of four: at mid-height x = 0 gives 0, x = 1
            // gives 60, x = 3 gives 180, and x = 4 is already 255.
            const unsigned alpha = outside > 0 ? 0 : outside > -4 ? static_cast<unsigned>(-outside * 60) : 255;
            // One in eight cells of 3 x 7 pixels gets grain. The generator is drawn from only
            // there, so changing the pattern also changes the fillers.
            const int g = (x / 3 + y / 7) % 8 == 0 ? grain(random) : 0;
            pixels[static_cast<std::size_t>(y) * width + x] =
                Pixel(alpha, 30 + y * 90 / height + g, 60 + x * 120 / width, 140 + (x + y) % 64);
        }
    }
    return MakePng(width, height, pixels);
}

Bytes Gradient(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = Pixel(255, x, y, x ^ y);
    }
    return MakePng(width, height, pixels);
}

Bytes Noise(int side, std::mt19937& random) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    // One draw fills all four channels, alpha included, leaving compression almost nothing to
    // remove.
    for (std::uint32_t& pixel : pixels) pixel = static_cast<std::uint32_t>(random());
    return MakePng(side, side, pixels);
}

std::string Section(const std::string& name, const std::vector<std::string>& lines) {
    // The leading line break also ends the comment that opens the configuration; without it
    // "[global]" would be part of that comment.
    std::string text = "\r\n[" + name + "]\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string N(int value) { return std::to_string(value); }

std::string Configuration() {
    // menuCount is written out as 3 and must match the menu loop below; the link, picture and
    // button counts come from the constants.
    std::string text = "; synthetic skin for the start-up benchmark" + Section("global", {
        "gameheader = /game/enter", "linkCount = " + N(kLinks), "left = 4", "right = 4", "top = 80", "bottom = 4",
        "htmlHeadHeight = 80", "minGameWidth = 1024", "minGameHeight = 700",
        "urlplatform = http://127.0.0.1:18765/api/platform", "platform = demo", "gkey = game", "skey = s1",
        "sign = a-secret-sign-key", "edgeImage1 = 1", "edgeImage2 = 2", "edgeImage3 = 3", "edgeImage4 = 4",
        "edgeImage5 = 5", "edgeImage6 = 6", "edgeImage7 = 7", "edgeImage8 = 8", "titleColor = 11198975",
        "title = " + kTitleGbk, "firstUrl = ", "notityTitle = " + kTitleGbk, "notifyCloseTitle = " + kTitleGbk,
        "clearFlashTitle = " + kTitleGbk, "clearFlashMsg = " + kTitleGbk + kTitleGbk, "closeMsg = " + kTitleGbk,
        "versionUrl = /update/version.txt", "exeUrl = /update/client", "server = 127.0.0.1", "version = 1.0",
        "port = 18765", "menuCount = 3", "logx = 12", "logy = 15", "titlex = 184", "titley = 12",
        "titleWidth = 190", "titleHeight = 24", "picCount = " + N(kGamePics), "gameButtonCount = " + N(kGameButtons)});
    for (int n = 1; n <= kLinks; ++n) {
        // Link 1 has type 4; links 2 to 5 get 1, 2, 3 and 3.
        text += Section("link" + N(n), {"type = " + N(n == 1 ? 4 : std::min(n - 1, 3)),
                                        "url = http://127.0.0.1:18765/page" + N(n) + "?from=client;lang=zh",
                                        "x = " + N(40 * n), "y = 482", "width = 340", "height = 400"});
    }
    for (int n = 1; n <= 3; ++n) {
        text += Section("menu" + N(n), {"title = " + kTitleGbk, "type = " + N(n), "shortCut = " + N(n + 9)});
    }
    for (int n = 1; n <= kGamePics; ++n) {
        // The remainders keep x under 200 and y under 150: picture 21 gets x = 210 % 200 = 10 and
        // y = 147.
        text += Section("gamePic" + N(n), {"x = " + N(n * 10 % 200), "y = " + N(n * 7 % 150), "width = 30",
                                           "height = 22", "interval = 1", "count = 3"});
    }
    for (int n = 1; n <= kGameButtons; ++n) {
        // x steps to the left from -34 to -442, and the image numbers run from 9 to 21, after the
        // edge images' 1 to 8.
        text += Section("gamebutton" + N(n), {"x = " + N(-34 * n), "y = 6", "type = " + N(n + 4),
                                              "image = " + N(8 + n), "shortCut = 0", "title = ",
                                              "tips = " + kTitleGbk, "url = http://127.0.0.1:18765/b" + N(n),
                                              "color = 16777215"});
    }
    return text;
}

}  // namespace

void WriteSyntheticSkin(const std::string& folder, std::size_t members, std::size_t totalBytes) {
    // mt19937 yields the same sequence for the same seed, on which the repeatable output rests.
    std::mt19937 random(20240611);
    const fs::path config = fs::path(folder) / "config";
    std::size_t written = WriteFile(config / "cg.txt", Configuration());
    written += WriteFile(config / "main1.png", LauncherBackground(900, 560, random));
    written += WriteFile(config / "style.png", Gradient(256, 256));
    written += WriteFile(config / "logo.png", Gradient(160, 60));
    std::size_t count = 4;
    // Link 1 gets no pictures. The other four get three each, so count ends at 4 + 12 = 16.
    for (int n = 2; n <= kLinks; ++n) {
        for (const char* state : {"_n", "_d", "_o"}) {
            written += WriteFile(config / (N(n) + state + ".png"), Gradient(44, 44));
            ++count;
        }
    }
    // The 16 fixed files are written even when fewer are asked for. Returning here also keeps
    // members - count from being zero or wrapping around.
    if (count >= members) return;
    // Share what is left of the size among the filler pictures: 4 bytes a pixel.
    const std::size_t each = totalBytes > written ? (totalBytes - written) / (members - count) : 64;
    // A share of 2500 bytes gives sqrt(625) = 25 pixels a side. Once the fixed files have used up
    // the total, the 64 bytes give 4; max keeps a share under 4 bytes at one pixel.
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(each) / 4)));
    for (std::size_t n = 0; count < members; ++n, ++count) {
        WriteFile(fs::path(folder) / "extra" / ("filler" + std::to_string(n) + ".png"), Noise(side, random));
    }
}
