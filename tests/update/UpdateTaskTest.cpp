/*
 * Checks how an update task gets its values from settings: the trusted publisher, key and
 * thumbprint through UpdateTrustFromSettings, and the rest from a parsed skin through
 * UpdateTask::FromSkin. The settings are brought into one form here, so later code can compare
 * them directly. The download folder is checked last, both its derivation from the program's path
 * and its cut to a fixed buffer.
 */
#include "update/UpdateTask.h"

#include <gtest/gtest.h>

#include "base/PngDecoder.h"
#include "skin/SkinConfig.h"
#include "support/TestFiles.h"

namespace {

const std::string kBody = "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=";
const std::string kPem = "-----BEGIN PUBLIC KEY-----\n" + kBody + "\n-----END PUBLIC KEY-----\n";

TEST(UpdateTrustFromSettings, AcceptsTheKeyAsBodyOrAsPemWithLiteralLineBreaks) {
    struct Case { std::string setting; std::string key; };
    const std::string longBody(100, 'A');
    // The \\n here is a backslash and an n, as a one-line setting has to write it. Outer spaces
    // are dropped, but a space inside the key makes it invalid, and an invalid key gives an empty
    // one. PEM lines hold 64 characters, so the body of 100 is split into 64 and 36.
    const Case cases[] = {
        {kBody, kPem},
        {"  " + kBody + " ", kPem},
        {"-----BEGIN PUBLIC KEY-----\\n" + kBody + "\\n-----END PUBLIC KEY-----", kPem},
        {"-----BEGIN PUBLIC KEY-----\\n" + kBody + "\\n-----END PUBLIC KEY-----\\n", kPem},
        {longBody, "-----BEGIN PUBLIC KEY-----\n" + longBody.substr(0, 64) + "\n" + longBody.substr(64) +
                       "\n-----END PUBLIC KEY-----\n"},
        {"", ""},
        {"not base64!", ""},
        {"MCow BQYD", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(UpdateTrustFromSettings("", c.setting).publicKey, c.key) << c.setting;
    EXPECT_EQ(UpdateTrustFromSettings(" Demo Games Ltd ", "").publisher, "Demo Games Ltd");
}

// A pinned certificate is named by its SHA-1 thumbprint as the system shows it.
TEST(UpdateTask, ThumbprintSettingIsNormalised) {
    const std::string digits = "3a7f0c55e1b2d4968fa0c3b7e215d9406cbe8a12";
    struct Case { const char* setting; std::string thumbprint; };
    // The 40 hex digits stand for the 20 bytes of a SHA-1 hash. Spaces and colons go and capitals
    // become small.
    const Case cases[] = {
        {"", ""},
        {"3a7f0c55e1b2d4968fa0c3b7e215d9406cbe8a12", digits},
        {"3A 7F 0C 55 E1 B2 D4 96 8F A0 C3 B7 E2 15 D9 40 6C BE 8A 12", digits},
        {"3a:7f:0c:55:e1:b2:d4:96:8f:a0:c3:b7:e2:15:d9:40:6c:be:8a:12", digits},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateTrustFromSettings("Demo Games Ltd", "", c.setting).thumbprint, c.thumbprint) << c.setting;
    }
}

TEST(UpdateTask, FromTheSkinsGlobalSettings) {
    TempDir dir;
    const std::string zip = dir.Write(
        "skin.zip",
        MakeZip({{"config/cg.txt", "[global]\nlinkCount=1\nversion=1.9\ntitle=Demo\ngameheader=/game/enter\nurlplatform=http://p.example/\nserver=update.example\n"
                                   "versionUrl=/v.txt\nexeUrl=/L.exe\nupdatePublisher=Demo Games Ltd\n"
                                   "updatePublicKey=" + kBody + "\nupdateCertThumbprint=AB:CD\n[link1]\ntype=4\n"}}));
    RecordingReporter reporter;
    PngDecoder decoder;
    SkinConfig config(reporter, decoder);
    // The order matters: the package is opened, the ini text is read from it, then parsed. The &&
    // stops at the first failure.
    ASSERT_TRUE(config.OpenPackageFile(zip) && config.LoadIni("config/cg.txt") && config.ParseConfig());

    const auto task = UpdateTask::FromSkin(77, config, "C:\\Games\\Demo");
    EXPECT_EQ(task->m_notifyWnd, 77u);
    EXPECT_EQ(task->m_running.version, "1.9");
    EXPECT_EQ(task->m_running.title, "Demo");
    EXPECT_EQ(task->m_running.gameHeader, "/game/enter");
    EXPECT_EQ(task->m_running.urlPlatform, "http://p.example/");
    EXPECT_EQ(task->m_server, "update.example");
    // The skin names no port, so this is the default.
    EXPECT_EQ(task->m_port, 80);
    EXPECT_EQ(task->m_versionUrl, "/v.txt");
    EXPECT_EQ(task->m_exeUrl, "/L.exe");
    EXPECT_STREQ(task->m_downloadDir.data(), "C:\\Games\\Demo");
    EXPECT_EQ(task->m_trust.publisher, "Demo Games Ltd");
    EXPECT_EQ(task->m_trust.publicKey, kPem);
    // Separators are dropped and letters made small here too: AB:CD gives abcd.
    EXPECT_EQ(task->m_trust.thumbprint, "abcd");
}

TEST(UpdateTask, DownloadFolderIsCutToItsBuffer) {
    const UpdateTask task(1, BuildIdentity{}, "", 80, "", "", std::string(300, 'd'), {});
    // One place must stay free for the terminating zero, so 259 of the 300 characters remain.
    EXPECT_EQ(std::string(task.m_downloadDir.data()), std::string(259, 'd'));
}

TEST(UpdateDownloadFolder, IsTheProgramsFolder) {
    // Both kinds of separator are understood, and the last one is not part of the result.
    EXPECT_EQ(UpdateDownloadFolder("C:\\Games\\Demo\\Launcher.exe"), "C:\\Games\\Demo");
    EXPECT_EQ(UpdateDownloadFolder("/opt/demo/Launcher"), "/opt/demo");
}

}  // namespace
