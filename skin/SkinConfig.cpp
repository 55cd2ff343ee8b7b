/*
 * Reads a skin's settings and pictures out of its package. LoadIni must succeed before
 * ParseConfig, which copies the INI text into plain structures: the globals first, then the
 * numbered sections whose counts stand in the global section. Values pass through GetText and
 * GetInt, which also tell an optional observer which keys were asked for. Missing keys take
 * defaults, so a sparse configuration still parses; only a link count below 1 makes ParseConfig
 * fail. Pictures are loaded separately by item name, and failures go to the reporter.
 */
#include "skin/SkinConfig.h"

#ifdef _WIN32
// SimpleIni converts text with the Windows API and so includes windows.h. Only
// its base part is let in: the user and GDI parts would turn names such as
// DrawText and LoadImage into macros in the code below.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define NOUSER
#define NOGDI
#endif
#include <SimpleIni.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/FixedText.h"
#include "base/LeadingNumber.h"
#include "skin/StartupReporter.h"

struct SkinConfig::IniDocument {
    // Not UTF-8: the values stay in the bytes the skin was written in, which is why a title still
    // needs converting before it can name a file.
    CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
};

namespace {
constexpr const char* kGlobal = "global";
// 0xFFFFFF, which is white whether red or blue comes first.
constexpr int kDefaultColor = 16777215;
constexpr int kDefaultEdgeImage = 9;
// No skin has more sections of a kind; a larger count would only make the
// program allocate default entries until memory runs out.
constexpr int kMaxSectionCount = 10000;

bool IsLineEnd(std::uint8_t c) { return c == '\r' || c == '\n'; }

// The INI library lets a "[" line without "]" rename the section of every key
// after it; such a line is meant to be ignored, so it becomes a comment first.
void DisableUnclosedSectionLines(std::vector<std::uint8_t>& text) {
    // Works in place, line by line. Either line-end character ends a line, so "\r\n" merely adds
    // an empty line between the two.
    std::size_t line = 0;
    while (line < text.size()) {
        std::size_t end = line;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        std::size_t first = line;
        while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
        // The bracket has to close on the same line; a "]" further down does not count.
        if (first < end && text[first] == '[' &&
            std::find(text.begin() + static_cast<std::ptrdiff_t>(first), text.begin() + static_cast<std::ptrdiff_t>(end),
                      ']') == text.begin() + static_cast<std::ptrdiff_t>(end)) {
            // One byte replaces another, so no later position moves. "[link2" becomes ";link2",
            // and the keys after it stay in the section before.
            text[first] = ';';
        }
        line = end + 1;
    }
}

constexpr std::uint64_t kMaxIniBytes = 1024 * 1024;

// Sections count from 1, as in "link1". The longest name in use, "gamebutton10000", fits the
// buffer well.
std::string NumberedSection(const char* prefix, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", prefix, number);
    return name;
}
// Only text is lowered, so name must be given in lower case. Both ends are compared too: "edges"
// does not equal "edge".
bool EqualsNoCase(const std::string& text, const char* name) {
    return std::equal(text.begin(), text.end(), name, name + std::char_traits<char>::length(name),
                      [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}
}  // namespace

// An empty or unknown name gives Ie, just as "ie" does; known, which may be null, is how a caller
// tells these apart. Blanks are not trimmed.
WebEngineName ParseWebEngine(const std::string& text, bool* known) {
    const bool edge = EqualsNoCase(text, "edge");
    if (known) *known = edge || EqualsNoCase(text, "ie");
    return edge ? WebEngineName::Edge : WebEngineName::Ie;
}

SkinConfig::SkinConfig(StartupReporter& reporter, const PictureDecoder& decoder)
    : m_reporter(reporter), m_decoder(decoder), m_ini(std::make_unique<IniDocument>()) {}

SkinConfig::~SkinConfig() = default;

bool SkinConfig::LoadIni(const char* itemName) {
    std::vector<std::uint8_t> contents;
    // A real configuration is a few kilobytes; a huge one would only cost time and memory to parse.
    const SkinPackage::ReadStatus status = m_package.ReadItem(itemName, contents, kMaxIniBytes);
    if (status == SkinPackage::ReadStatus::Missing) {
        m_reporter.ReportFailingItem(itemName, "is missing from the skin package or too large");
        m_reporter.ReportStartupFailure(StartupMessage::kReadIniFail);
        return false;
    }
    // Has to come before the parse, which would otherwise file the keys after such a line under
    // the wrong section.
    DisableUnclosedSectionLines(contents);
    // A damaged item cannot be loaded any more than an unreadable document.
    const bool loaded = status == SkinPackage::ReadStatus::Ok &&
        m_ini->ini.LoadData(reinterpret_cast<const char*>(contents.data()), contents.size()) >= 0;
    // LoadData reports errors as negative values, so zero and above count as loaded.
    if (!loaded) {
        m_reporter.ReportFailingItem(itemName, "is damaged or not a settings text");
        m_reporter.ReportStartupFailure(StartupMessage::kLoadIniFail);
    }
    return loaded;
}

// The pointer returned belongs to the INI document, or is defaultValue itself, so it has to be
// copied before the document changes.
const char* SkinConfig::GetText(const char* section, const char* key, const char* defaultValue) const {
    if (m_keyObserver) m_keyObserver->OnKeyRead(section, key, false);
    return m_ini->ini.GetValue(section, key, defaultValue);
}

int SkinConfig::GetCount(const char* key) const {
    // Only the upper end is limited: 50000 becomes 10000, while a negative count passes through
    // and the loops from 1 simply do not run.
    return std::min(GetInt(kGlobal, key, 0), kMaxSectionCount);
}

int SkinConfig::GetInt(const char* section, const char* key, int defaultValue) const {
    if (m_keyObserver) m_keyObserver->OnKeyRead(section, key, true);
    // The null default tells an absent key from a present one. Only an absent key takes
    // defaultValue; a present value goes through ReadLeadingNumber, whatever its text.
    const char* value = m_ini->ini.GetValue(section, key, nullptr);
    return value ? ReadLeadingNumber(value) : defaultValue;
}

// The pictures must be parsed before the buttons, which take their sizes from them. Without a link
// the other sections are not read, though the globals have been filled in by then.
bool SkinConfig::ParseConfig() {
    int linkCount = 0;
    ParseGlobals(linkCount);
    if (linkCount < 1) return false;
    ParseLinks(linkCount);
    ParseMenus();
    ParseGamePics();
    ParseGameButtons();
    return true;
}

void SkinConfig::ParseGlobals(int& linkCount) {
    GlobalSettings& g = m_globals;
    CopyFixedText(m_gameHeader, GetText(kGlobal, "gameheader", ""));
    // Cleared here because ParseLinks only appends, and does not run at all when the count is
    // below 1.
    m_links.clear();
    linkCount = GetCount("linkCount");

    // Pairs each key with the field it fills and its fallback, so a new number setting needs just
    // one more row.
    struct IntKey { const char* key; int* field; int fallback; };
    const IntKey frameKeys[] = {
        {"left", &g.left, 0}, {"right", &g.right, 0}, {"top", &g.top, 0}, {"bottom", &g.bottom, 0},
        {"topLeftImage", &g.topLeftImage, 0}, {"topRightImage", &g.topRightImage, 0},
        {"bottomLeftImage", &g.bottomLeftImage, 0}, {"bottomRight", &g.bottomRight, 0},
        {"topImage", &g.topImage, 0}, {"leftImage", &g.leftImage, 0},
        {"htmlHeadHeight", &g.htmlHeadHeight, 0},
        {"minGameWidth", &g.minGameWidth, 800}, {"minGameHeight", &g.minGameHeight, 600},
    };
    for (const IntKey& k : frameKeys) *k.field = GetInt(kGlobal, k.key, k.fallback);

    CopyFixedText(g.urlplatform, GetText(kGlobal, "urlplatform", ""));
    CopyFixedText(g.platform, GetText(kGlobal, "platform", ""));
    CopyFixedText(g.gkey, GetText(kGlobal, "gkey", ""));
    CopyFixedText(g.skey, GetText(kGlobal, "skey", ""));
    CopyFixedText(g.sign, GetText(kGlobal, "sign", ""));

    m_edgeImages.clear();
    // edgeImage1 to edgeImage8 land at indexes 0 to 7. A missing key still adds an entry, so the
    // positions hold.
    for (int n = 1; n <= 8; ++n) {
        m_edgeImages.push_back(GetInt(kGlobal, NumberedSection("edgeImage", n).c_str(), kDefaultEdgeImage));
    }

    g.titleColor = GetInt(kGlobal, "titleColor", kDefaultColor);
    g.loginCenterColor = GetInt(kGlobal, "loginCenterColor", kDefaultColor);
    CopyFixedText(g.title, GetText(kGlobal, "title", ""));
    CopyFixedText(g.firstUrl, GetText(kGlobal, "firstUrl", ""));
    CopyFixedText(g.notityTitle, GetText(kGlobal, "notityTitle", ""));
    CopyFixedText(g.notifyCloseTitle, GetText(kGlobal, "notifyCloseTitle", ""));
    CopyFixedText(g.clearFlashTitle, GetText(kGlobal, "clearFlashTitle", ""));
    CopyFixedText(g.clearFlashMsg, GetText(kGlobal, "clearFlashMsg", ""));
    CopyFixedText(g.closeMsg, GetText(kGlobal, "closeMsg", ""));
    CopyFixedText(g.versionUrl, GetText(kGlobal, "versionUrl", ""));
    CopyFixedText(g.exeUrl, GetText(kGlobal, "exeUrl", ""));
    CopyFixedText(g.server, GetText(kGlobal, "server", ""));
    CopyFixedText(g.version, GetText(kGlobal, "version", ""));
    CopyFixedText(g.gameDomain, GetText(kGlobal, "gameDomain", ""));
    CopyFixedText(g.updatePublisher, GetText(kGlobal, "updatePublisher", ""));
    CopyFixedText(g.updatePublicKey, GetText(kGlobal, "updatePublicKey", ""));
    CopyFixedText(g.updateCertThumbprint, GetText(kGlobal, "updateCertThumbprint", ""));
    g.webCompositing = GetInt(kGlobal, "webCompositing", 1);
    // Tells a skin that asks for 1 from one that says nothing and gets 1 by default. The document
    // is asked directly, so the observer does not hear of the same key twice. webGLSet works the
    // same way.
    g.webCompositingSet = m_ini->ini.GetValue(kGlobal, "webCompositing", nullptr) != nullptr;
    g.webGL = GetInt(kGlobal, "webGL", 1);
    g.webGLSet = m_ini->ini.GetValue(kGlobal, "webGL", nullptr) != nullptr;
    g.webEngine = ParseWebEngine(GetText(kGlobal, "webEngine", ""));
    g.externalAnyOrigin = GetInt(kGlobal, "externalAnyOrigin", 0);

    const IntKey placeKeys[] = {
        {"port", &g.port, 80}, {"logx", &g.logx, 0}, {"logy", &g.logy, 0},
        {"titlex", &g.titlex, 0}, {"titley", &g.titley, 0},
        {"titleWidth", &g.titleWidth, 0}, {"titleHeight", &g.titleHeight, 0},
    };
    for (const IntKey& k : placeKeys) *k.field = GetInt(kGlobal, k.key, k.fallback);
}

void SkinConfig::ParseLinks(int count) {
    // A section that is missing still gives an entry made of defaults, so link n stays at index n
    // - 1. The menus, pictures and buttons below keep to the same rule.
    for (int n = 1; n <= count; ++n) {
        const std::string section = NumberedSection("link", n);
        const char* s = section.c_str();
        LinkEntry link;
        CopyFixedText(link.url, GetText(s, "url", "_blank"));
        link.x = GetInt(s, "x", 0);
        link.y = GetInt(s, "y", 0);
        link.width = GetInt(s, "width", 0);
        link.height = GetInt(s, "height", 0);
        link.type = GetInt(s, "type", 0);
        m_links.push_back(link);
    }
}

void SkinConfig::ParseMenus() {
    m_menus.clear();
    const int count = GetCount("menuCount");
    for (int n = 1; n <= count; ++n) {
        const std::string section = NumberedSection("menu", n);
        MenuEntry menu;
        CopyFixedText(menu.title, GetText(section.c_str(), "title", ""));
        menu.type = GetInt(section.c_str(), "type", 0);
        menu.shortCut = GetInt(section.c_str(), "shortCut", 0);
        m_menus.push_back(menu);
    }
}

void SkinConfig::ParseGamePics() {
    m_gamePics.clear();
    // This is the number of gamePic sections; the count key inside each section is a separate
    // value of that picture.
    const int count = GetCount("picCount");
    for (int n = 1; n <= count; ++n) {
        const std::string section = NumberedSection("gamePic", n);
        const char* s = section.c_str();
        GamePicEntry pic;
        pic.x = GetInt(s, "x", 0);
        pic.y = GetInt(s, "y", 0);
        pic.width = GetInt(s, "width", 0);
        pic.height = GetInt(s, "height", 0);
        pic.interval = GetInt(s, "interval", 0);
        pic.count = GetInt(s, "count", 0);
        m_gamePics.push_back(pic);
    }
}

// Reads m_gamePics, so ParseGamePics must have run for the same configuration.
void SkinConfig::ParseGameButtons() {
    m_gameButtons.clear();
    const int count = GetCount("gameButtonCount");
    for (int n = 1; n <= count; ++n) {
        const std::string section = NumberedSection("gamebutton", n);
        const char* s = section.c_str();
        GameButtonEntry button;
        button.x = GetInt(s, "x", 0);
        button.y = GetInt(s, "y", 0);
        button.type = GetInt(s, "type", 0);
        button.image = GetInt(s, "image", 0);
        button.shortCut = GetInt(s, "shortCut", 0);
        CopyFixedText(button.title, GetText(s, "title", ""));
        CopyFixedText(button.url, GetText(s, "url", ""));
        CopyFixedText(button.tips, GetText(s, "tips", ""));
        button.color = GetInt(s, "color", kDefaultColor);
        // A button whose picture number names no picture has no size.
        if (button.image >= 1 && static_cast<std::size_t>(button.image) <= m_gamePics.size()) {
            // Picture numbers start at 1: image 3 takes its size from index 2.
            button.width = m_gamePics[static_cast<std::size_t>(button.image) - 1].width;
            button.height = m_gamePics[static_cast<std::size_t>(button.image) - 1].height;
        }
        m_gameButtons.push_back(button);
    }
}

// On failure bytes is empty and the startup failure has been reported. An item that is damaged
// rather than missing is not refused here; whether it can be used is left to the decoder.
bool SkinConfig::ReadPictureBytes(const char* itemName, std::vector<std::uint8_t>& bytes) {
    // A picture too large to decode fails as a missing one does: it never shows.
    if (m_package.ReadItem(itemName, bytes) == SkinPackage::ReadStatus::Missing ||
        IsOversizedPng(bytes.data(), bytes.size())) {
        bytes.clear();
        m_reporter.ReportFailingItem(itemName, "is missing from the skin package or too large");
        m_reporter.ReportStartupFailure(StartupMessage::kReadImageFail);
        return false;
    }
    return true;
}

bool SkinConfig::LoadImage(const char* itemName, Picture& picture) {
    // Emptied first, so that a failed read does not leave the caller with the picture from an
    // earlier load.
    picture = Picture{};
    std::vector<std::uint8_t> bytes;
    if (!ReadPictureBytes(itemName, bytes)) return false;
    // An item that is there but does not decode returns false as a missing one does, but is
    // reported only as a failing item, without the startup failure.
    if (m_decoder.Decode(bytes.data(), bytes.size(), picture)) return true;
    m_reporter.ReportFailingItem(itemName, "does not decode");
    return false;
}

// Differs from LoadImage in its result: false means only that the bytes could not be read. A
// picture that does not decode is reported and still returns true, so a caller that needs pixels
// has to look at the picture itself.
bool SkinConfig::LoadGdiplusImage(const char* itemName, Picture& picture) {
    picture = Picture{};
    std::vector<std::uint8_t> bytes;
    if (!ReadPictureBytes(itemName, bytes)) return false;
    if (!m_decoder.Decode(bytes.data(), bytes.size(), picture)) m_reporter.ReportFailingItem(itemName, "does not decode");
    return true;
}
