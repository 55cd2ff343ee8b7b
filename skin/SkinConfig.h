#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Picture.h"
#include "skin/SkinKeyObserver.h"
#include "skin/SkinPackage.h"
#include "skin/SkinRecords.h"

class PictureDecoder;
class StartupReporter;

// A [global] webEngine value as the client reads it: "edge" in any letter case
// is Edge, anything else Ie. known: whether the text was one of the two names
// ("ie", "edge"), so that a misspelt one can be pointed out.
WebEngineName ParseWebEngine(const std::string& text, bool* known = nullptr);

// The skin: its package, the INI document "config/cg.txt" and the records read
// from it. Read once at start; windows only read it afterwards (the game window
// alone replaces the skey).
class SkinConfig {
public:
    SkinConfig(StartupReporter& reporter, const PictureDecoder& decoder);
    ~SkinConfig();
    SkinConfig(const SkinConfig&) = delete;
    SkinConfig& operator=(const SkinConfig&) = delete;

    bool OpenPackage(const std::string& exePath) { return m_package.OpenExecutable(exePath, m_reporter); }
    bool OpenPackageFile(const std::string& zipPath) { return m_package.OpenArchive(zipPath, m_reporter); }
    // An executable's package from its bytes, which must outlive the configuration.
    bool OpenPackageBytes(const std::uint8_t* data, std::size_t size) {
        return m_package.OpenExecutableBytes(data, size, m_reporter);
    }
    bool LoadIni(const char* itemName);
    bool ParseConfig();

    const char* GetText(const char* section, const char* key, const char* defaultValue) const;
    int GetInt(const char* section, const char* key, int defaultValue) const;
    // Read-only hook for the skin tool; the client sets none.
    void SetKeyObserver(SkinKeyObserver* observer) { m_keyObserver = observer; }

    // Decoded picture; false (with a message only when the item is missing) on failure.
    bool LoadImage(const char* itemName, Picture& picture);
    // The launcher background: true as soon as the item exists; a picture that does
    // not decode comes back empty (Picture::IsValid tells).
    bool LoadGdiplusImage(const char* itemName, Picture& picture);

    const char* GetGameHeader() const { return m_gameHeader; }
    const std::vector<LinkEntry>& GetLinks() const { return m_links; }
    const std::vector<GamePicEntry>& GetGamePics() const { return m_gamePics; }
    const std::vector<GameButtonEntry>& GetGameButtons() const { return m_gameButtons; }
    const GlobalSettings& GetGlobals() const { return m_globals; }
    const std::vector<MenuEntry>& GetMenus() const { return m_menus; }
    const std::vector<int>& GetEdgeImages() const { return m_edgeImages; }
    SkinPackage& GetPackage() { return m_package; }

private:
    // A section count of [global], cut to what any skin can have.
    int GetCount(const char* key) const;
    bool ReadPictureBytes(const char* itemName, std::vector<std::uint8_t>& bytes);
    void ParseGlobals(int& linkCount);
    void ParseLinks(int count);
    void ParseMenus();
    void ParseGamePics();
    void ParseGameButtons();

    StartupReporter& m_reporter;
    const PictureDecoder& m_decoder;
    // The INI parser stays behind this file: its header is large and, on Windows,
    // brings the Windows API with it.
    struct IniDocument;
    std::unique_ptr<IniDocument> m_ini;
    SkinPackage m_package;
    char m_gameHeader[64] = {};
    std::vector<LinkEntry> m_links;
    std::vector<GamePicEntry> m_gamePics;
    std::vector<GameButtonEntry> m_gameButtons;
    GlobalSettings m_globals;
    std::vector<MenuEntry> m_menus;
    std::vector<int> m_edgeImages;
    SkinKeyObserver* m_keyObserver = nullptr;
};
