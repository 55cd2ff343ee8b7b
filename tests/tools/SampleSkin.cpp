/*
 * Builds in memory the small skin that the packing tool's tests start from, as a list of member
 * names and contents. SampleSkinWith puts the configuration text and the generated pictures
 * together, Without and Replacing derive faulty or altered variants from such a list, and
 * WriteFolder puts one on disk. Nothing here is random, so two calls describe the same skin.
 */
#include "tools/SampleSkin.h"

#include <algorithm>

namespace {
Bytes GamePics() {
    Bytes text;
    // The sections start 10 pixels apart for a width of 8, so the last one has x = 17 * 10 = 170
    // and still fits the 200 pixel wide style sheet.
    for (int n = 1; n <= 18; ++n) {
        text += "[gamePic" + std::to_string(n) + "]\nx=" + std::to_string((n - 1) * 10) +
                "\ny=0\nwidth=8\nheight=10\ninterval=2\ncount=3\n";
    }
    return text;
}
}  // namespace

// The counts under [global] have to match the sections that follow: two links, one menu, 18 game
// pictures and one game button. The text ends with a line break so that more lines can be
// appended.
Bytes SampleConfig() {
    return "[global]\ngameheader=/game/enter\nlinkCount=2\ntitle=" + kSampleTitleGbk +
           "\nmenuCount=1\npicCount=18\ngameButtonCount=1\n"
           "edgeImage1=1\nedgeImage2=2\nedgeImage3=3\nedgeImage4=4\n"
           "edgeImage5=5\nedgeImage6=6\nedgeImage7=7\nedgeImage8=8\n"
           "[link1]\ntype=4\nurl=http://127.0.0.1/login\nx=1\ny=2\nwidth=30\nheight=40\n"
           "[link2]\ntype=1\nurl=http://127.0.0.1/news\nx=5\ny=6\n"
           "[menu1]\ntitle=Full screen\ntype=3\nshortCut=8\n" +
           GamePics() + "[gamebutton1]\nx=-34\ny=6\ntype=5\nimage=1\ntips=close\n";
}

Bytes SamplePicture(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // The product is cut to its low 32 bits. The factor is odd, so no two pixels of a picture are
    // alike: pixel 1 is 0x9E3779B1 and pixel 2 is 0x3C6EF362.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    return MakePng(width, height, pixels);
}

SkinMembers SampleSkin() { return SampleSkinWith(""); }

// The extra lines land after [gamebutton1], so they need a section header of their own unless they
// are meant for that section.
SkinMembers SampleSkinWith(const Bytes& moreConfig) {
    return {
        {"config/cg.txt", SampleConfig() + moreConfig},
        {"config/main1.png", SamplePicture(6, 4)},
        {"config/style.png", SamplePicture(200, 40)},
        {"config/logo.png", SamplePicture(5, 3)},
        {"config/2_n.png", SamplePicture(4, 4)},
        {"config/2_d.png", SamplePicture(4, 4)},
        {"config/2_o.png", SamplePicture(4, 4)},
    };
}

void WriteFolder(const TempDir& dir, const std::string& folder, const SkinMembers& members) {
    for (const auto& [name, contents] : members) dir.Write(folder + "/" + name, contents);
}

// Works on its own copy, so the caller's list stays whole. A name that is not in the list changes
// nothing.
SkinMembers Without(SkinMembers members, const std::string& name) {
    members.erase(std::remove_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; }),
                  members.end());
    return members;
}

// Only swaps the contents of a member that exists; an unknown name is not added.
SkinMembers Replacing(SkinMembers members, const std::string& name, const Bytes& contents) {
    for (auto& member : members) {
        if (member.first == name) member.second = contents;
    }
    return members;
}
