/*
 * Tests how a WebView2 runtime is chosen, and on Windows also how the system is read for that
 * choice. FakeSources keeps registry values, variables and file paths in containers; the table
 * test fills a new one for each row, passes it to FindWebView2Runtime and compares the result with
 * the row. A second table covers VersionMajor. The Windows test writes real registry values, an
 * environment variable and a temporary file, reads them back through WebView2SystemSources and
 * removes them as it goes.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "platform/win32/webview2/WebView2Runtime.h"
#ifdef _WIN32
#include "platform/win32/Win32Api.h"
#include "platform/win32/WideText.h"
#include "platform/win32/webview2/WebView2SystemSources.h"
#endif

namespace {

using platform::win32::FindWebView2Runtime;
using platform::win32::RegistryHive;
using platform::win32::VersionMajor;
using platform::win32::WebView2Runtime;

// These name the registry subkeys of the release channels. The table expects the search to report
// them as "stable", "beta" and "canary".
constexpr const char* kStable = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const char* kBeta = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr const char* kCanary = "{65C35B14-6C1D-4122-AC46-7148CC9D6497}";

// One installed runtime as the updater would record it: the hive and channel it is registered
// under, its folder and its version.
struct Registration {
    RegistryHive hive;
    const char* guid;
    std::string folder;
    std::string pv;  // empty: no pv value
};

// A machine as the search sees it: registrations, variables and the libraries
// that are really there.
class FakeSources : public platform::win32::WebView2RuntimeSources {
public:
    // Keyed by hive, key path and value name, so the same channel can be registered for the
    // machine and for the user in one case.
    std::map<std::tuple<RegistryHive, std::string, std::string>, std::string> values;
    // A name that is absent is an unset variable; a name with empty text is one that is set but
    // empty.
    std::map<std::string, std::string> variables;
    std::set<std::string> files;

    // Writes the values the search reads for one channel. The folder is stored even when it is
    // empty, so a row can present a value that exists but names nothing, whereas an empty pv is
    // left out altogether.
    void Register(const Registration& r) {
        const std::string key = std::string("SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\") + r.guid;
        values[{r.hive, key, "EBWebView"}] = r.folder;
        if (!r.pv.empty()) values[{r.hive, key, "pv"}] = r.pv;
    }
    std::optional<std::string> RegistryString(RegistryHive hive, const std::string& key,
                                              const std::string& name) const override {
        // Looks the value up without inserting it: a missing entry gives nullopt, while a stored
        // empty string comes back as an empty string.
        const auto found = values.find({hive, key, name});
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> Environment(const std::string& name) const override {
        // Keeps unset apart from set but empty, which the row with an empty environment folder
        // relies on.
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    }
    // Compares whole strings, so the search must build a path exactly as Library does, with the
    // same separators and letter case.
    bool FileExists(const std::string& path) const override { return files.count(path) > 0; }
};

// The last component of this folder is a version, as in the three below it. The rows without a pv
// depend on that, because the search then takes the version from the folder's name.
const std::string kMachine = "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.2210.91";
const std::string kUser = "C:\\Users\\p\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\118.0.2088.46";
const std::string kOld = "C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\108.0.1462.54";
const std::string kCanaryFolder = "C:\\Users\\p\\AppData\\Local\\Microsoft\\Edge SxS\\Application\\122.0.2300.0";
// Its last component is not a plain version, and the row that selects this folder expects an empty
// version.
const std::string kFixed = "D:\\Runtimes\\WebView2-109";

// The path at which the search must find the runtime's library. The default architecture matches
// the one the table test passes to FindWebView2Runtime.
std::string Library(const std::string& folder, const char* arch = "x64") {
    return folder + "\\EBWebView\\" + arch + "\\EmbeddedBrowserWebView.dll";
}

// Each row describes a machine and the runtime that must be picked on it, or part of the reason
// why there is none.
TEST(WebView2Runtime, TheDocumentedSearchOrderDecides) {
    struct Case {
        const char* what;
        std::vector<Registration> registrations;
        std::map<std::string, std::string> variables;
        std::set<std::string> files;
        // An empty folder also means that Found() must be false.
        std::string folder;   // expected; empty: none
        std::string channel;
        std::string version;
        // Looked at only when nothing was found, and then as a substring, so the rest of the
        // message may change freely.
        std::string why;      // part of the reason when none is found
    };
    // Some rows depend on a choice between two candidates. With stable 108 and beta 118 present,
    // 108 is below the minimum of 109, so the search goes on and takes beta. With pv "latest" in a
    // folder named 120.0.2210.91 nothing is found: a pv that exists is used even if it is no
    // version, and the folder's name does not replace it. An environment folder without the
    // library also ends with nothing found, although a good runtime is registered, so that
    // override has no fallback.
    const Case cases[] = {
        {"nothing installed", {}, {}, {}, "", "", "", "no WebView2 runtime found"},
        {"machine-wide stable runtime", {{RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}}, {},
         {Library(kMachine)}, kMachine, "stable", "120.0.2210.91", ""},
        {"per-user stable runtime", {{RegistryHive::CurrentUser, kStable, kUser, "118.0.2088.46"}}, {},
         {Library(kUser)}, kUser, "stable", "118.0.2088.46", ""},
        {"the machine's before the user's",
         {{RegistryHive::CurrentUser, kStable, kUser, "118.0.2088.46"},
          {RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {}, {Library(kUser), Library(kMachine)}, kMachine, "stable", "120.0.2210.91", ""},
        {"stable before a preview channel",
         {{RegistryHive::CurrentUser, kCanary, kCanaryFolder, "122.0.2300.0"},
          {RegistryHive::CurrentUser, kStable, kUser, "118.0.2088.46"}},
         {}, {Library(kUser), Library(kCanaryFolder)}, kUser, "stable", "118.0.2088.46", ""},
        {"preference 1 reverses the channels",
         {{RegistryHive::CurrentUser, kCanary, kCanaryFolder, "122.0.2300.0"},
          {RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {{"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", "1"}}, {Library(kMachine), Library(kCanaryFolder)},
         kCanaryFolder, "canary", "122.0.2300.0", ""},
        {"preference 0 keeps them",
         {{RegistryHive::CurrentUser, kCanary, kCanaryFolder, "122.0.2300.0"},
          {RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {{"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", "0"}}, {Library(kMachine), Library(kCanaryFolder)},
         kMachine, "stable", "120.0.2210.91", ""},
        {"an old stable runtime is passed over for a newer beta",
         {{RegistryHive::LocalMachine, kStable, kOld, "108.0.1462.54"},
          {RegistryHive::CurrentUser, kBeta, kUser, "118.0.2088.46"}},
         {}, {Library(kOld), Library(kUser)}, kUser, "beta", "118.0.2088.46", ""},
        {"only an old runtime", {{RegistryHive::LocalMachine, kStable, kOld, "108.0.1462.54"}}, {},
         {Library(kOld)}, "", "", "", "version '108.0.1462.54', older than 109"},
        {"no pv: the folder's name is the version", {{RegistryHive::LocalMachine, kStable, kOld, ""}}, {},
         {Library(kOld)}, "", "", "", "version '108.0.1462.54'"},
        {"no pv and a folder named by version 120", {{RegistryHive::LocalMachine, kStable, kMachine, ""}}, {},
         {Library(kMachine)}, kMachine, "stable", "120.0.2210.91", ""},
        {"a pv that is no version", {{RegistryHive::LocalMachine, kStable, kMachine, "latest"}}, {},
         {Library(kMachine)}, "", "", "", "version 'latest'"},
        {"registered, but the library is gone", {{RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {}, {}, "", "", "", "has no " + Library(kMachine)},
        {"an empty folder value", {{RegistryHive::LocalMachine, kStable, "", "120.0.2210.91"}}, {}, {}, "", "", "",
         "no WebView2 runtime found"},
        {"the environment's folder wins",
         {{RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kFixed}}, {Library(kMachine), Library(kFixed)}, kFixed, "folder",
         "", ""},
        {"the environment's folder without the library",
         {{RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", kFixed}}, {Library(kMachine)}, "", "", "",
         "WEBVIEW2_BROWSER_EXECUTABLE_FOLDER names " + kFixed},
        {"an empty environment folder is no override",
         {{RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {{"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", ""}}, {Library(kMachine)}, kMachine, "stable", "120.0.2210.91", ""},
        {"a library of another architecture", {{RegistryHive::LocalMachine, kStable, kMachine, "120.0.2210.91"}},
         {}, {Library(kMachine, "x86")}, "", "", "", "has no " + Library(kMachine)},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so that no registration or file carries over from the row
        // before.
        FakeSources sources;
        for (const Registration& r : c.registrations) sources.Register(r);
        sources.variables = c.variables;
        sources.files = c.files;
        // The row whose only library is the x86 one must fail because x64 is asked for here.
        const WebView2Runtime runtime = FindWebView2Runtime(sources, "x64");
        EXPECT_EQ(runtime.folder, c.folder) << c.what;
        EXPECT_EQ(runtime.channel, c.channel) << c.what;
        EXPECT_EQ(runtime.version, c.version) << c.what;
        EXPECT_EQ(runtime.Found(), !c.folder.empty()) << c.what;
        if (runtime.Found()) {
            EXPECT_EQ(runtime.library, Library(c.folder)) << c.what;
            // Only a runtime named by the environment variable counts as a fixed folder; those
            // found through the registry do not.
            EXPECT_EQ(runtime.fixedFolder, c.channel == "folder") << c.what;
        } else {
            // A row that expected a runtime has an empty reason, which find matches at position 0.
            // If such a row finds none, the comparisons above report it.
            EXPECT_NE(runtime.why.find(c.why), std::string::npos) << c.what << ": " << runtime.why;
        }
    }
}

// The first number must run up to a dot or the end of the text, so "120a.0" gives -1 although it
// starts with digits. A number as large as 9999999 is refused as well, while 0 is a valid result
// and distinct from the -1 for no version.
TEST(WebView2Runtime, VersionMajorReadsTheFirstNumberOnly) {
    struct Case { const char* text; int major; };
    const Case cases[] = {{"109.0.1518.78", 109}, {"120", 120}, {"", -1},        {"latest", -1},
                          {"v120.0", -1},         {"120a.0", -1}, {"0.9.488", 0}, {"9999999.0", -1}};
    for (const Case& c : cases) EXPECT_EQ(VersionMajor(c.text), c.major) << c.text;
}

#ifdef _WIN32
// The search's sources on Windows: string values of the 32-bit view (where the
// updater registers), whether stored with their terminator or not; variables
// set, set empty and unset told apart; files, not folders.
TEST(WebView2SystemSources, ReadWhatTheSearchAsksFor) {
    // A key of the test's own under the current user, which needs no administrator rights and
    // leaves real registrations alone.
    const wchar_t* key = L"Software\\SkinnedClientTest\\EdgeUpdate";
    HKEY opened = nullptr;
    // Opened in the 32-bit view, where the sources look; in a 64-bit process the flag makes that
    // explicit. Without an open key the writes below would be pointless, so a failure ends the
    // test here.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &opened,
                                nullptr),
              ERROR_SUCCESS);
    // As an array, its sizeof includes the terminator, so this value is stored with it. The pv
    // below is given as 5 characters, 10 bytes, and the reader has to return both without a stray
    // or missing character.
    const wchar_t folder[] = L"C:\\rt\\120.0.2210.91";
    ::RegSetValueExW(opened, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder);
    // Without its terminator.
    ::RegSetValueExW(opened, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"120.0"), 5 * sizeof(wchar_t));
    // A value that exists but is not a string, to tell a wrong type from a missing name.
    const DWORD number = 7;
    ::RegSetValueExW(opened, L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    ::RegCloseKey(opened);

    const platform::win32::WebView2SystemSources sources;
    const std::string name = "Software\\SkinnedClientTest\\EdgeUpdate";
    // The stored terminator must not become part of the result: std::string would count it, and
    // the comparison would fail.
    EXPECT_EQ(sources.RegistryString(RegistryHive::CurrentUser, name, "EBWebView"),
              std::optional<std::string>("C:\\rt\\120.0.2210.91"));
    EXPECT_EQ(sources.RegistryString(RegistryHive::CurrentUser, name, "pv"), std::optional<std::string>("120.0"));
    // A number is not converted to text; it reads as if the value were absent.
    EXPECT_EQ(sources.RegistryString(RegistryHive::CurrentUser, name, "number"), std::nullopt);
    EXPECT_EQ(sources.RegistryString(RegistryHive::CurrentUser, name, "absent"), std::nullopt);
    // A missing key gives the same answer as a missing value in an existing key, so callers need
    // not tell the two apart.
    EXPECT_EQ(sources.RegistryString(RegistryHive::CurrentUser, name + "\\absent", "pv"), std::nullopt);
    // The user's Software key is one in both views.
    ::RegDeleteKeyW(HKEY_CURRENT_USER, key);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\SkinnedClientTest");

    ::SetEnvironmentVariableW(L"SKINNED_CLIENT_TEST_FOLDER", L"D:\\Runtimes\\109");
    EXPECT_EQ(sources.Environment("SKINNED_CLIENT_TEST_FOLDER"), std::optional<std::string>("D:\\Runtimes\\109"));
    ::SetEnvironmentVariableW(L"SKINNED_CLIENT_TEST_FOLDER", L"");
    // Windows returns length 0 both for an empty variable and for one that does not exist, so the
    // sources have to look further to return an empty string here and nullopt after the removal
    // below.
    EXPECT_EQ(sources.Environment("SKINNED_CLIENT_TEST_FOLDER"), std::optional<std::string>(""));
    ::SetEnvironmentVariableW(L"SKINNED_CLIENT_TEST_FOLDER", nullptr);
    EXPECT_EQ(sources.Environment("SKINNED_CLIENT_TEST_FOLDER"), std::nullopt);

    // The folder's own path is kept because it serves below as a path that exists without being a
    // file.
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
    wchar_t file[MAX_PATH] = {};
    // With 0 as the unique number, Windows picks an unused name and also creates the file, so it
    // exists without being written.
    ASSERT_NE(::GetTempFileNameW(temp, L"wv2", 0, file), 0u);
    EXPECT_TRUE(sources.FileExists(platform::win32::WideToUtf8(file)));
    // The temporary folder exists, yet it must not pass for a library file.
    EXPECT_FALSE(sources.FileExists(platform::win32::WideToUtf8(temp)));
    ::DeleteFileW(file);
    // The same path is asked again after the deletion, so an answer remembered from the first call
    // would fail.
    EXPECT_FALSE(sources.FileExists(platform::win32::WideToUtf8(file)));
}
#endif

}  // namespace
