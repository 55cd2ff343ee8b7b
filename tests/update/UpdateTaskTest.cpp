#include "update/UpdateTask.h"

#include <gtest/gtest.h>

#include "skin/PngDecoder.h"
#include "skin/SkinConfig.h"
#include "support/TestFiles.h"

namespace {

const std::string kBody = "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=";
const std::string kPem = "-----BEGIN PUBLIC KEY-----\n" + kBody + "\n-----END PUBLIC KEY-----\n";

TEST(UpdateTrustFromSettings, AcceptsTheKeyAsBodyOrAsPemWithLiteralLineBreaks) {
    struct Case { std::string setting; std::string key; };
    const std::string longBody(100, 'A');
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

TEST(UpdateTask, FromTheSkinsGlobalSettings) {
    TempDir dir;
    const std::string zip = dir.Write(
        "skin.zip",
        MakeZip({{"config/cg.txt", "[global]\nlinkCount=1\nversion=1.9\nserver=update.example\n"
                                   "versionUrl=/v.txt\nexeUrl=/L.exe\nupdatePublisher=Demo Games Ltd\n"
                                   "updatePublicKey=" + kBody + "\n[link1]\ntype=4\n"}}));
    RecordingReporter reporter;
    PngDecoder decoder;
    SkinConfig config(reporter, decoder);
    ASSERT_TRUE(config.OpenPackageFile(zip) && config.LoadIni("config/cg.txt") && config.ParseConfig());

    const auto task = UpdateTask::FromGlobals(77, config.GetGlobals(), "C:\\Games\\Demo");
    EXPECT_EQ(task->m_notifyWnd, 77u);
    EXPECT_EQ(task->m_version, "1.9");
    EXPECT_EQ(task->m_server, "update.example");
    EXPECT_EQ(task->m_port, 80);
    EXPECT_EQ(task->m_versionUrl, "/v.txt");
    EXPECT_EQ(task->m_exeUrl, "/L.exe");
    EXPECT_STREQ(task->m_downloadDir.data(), "C:\\Games\\Demo");
    EXPECT_EQ(task->m_trust.publisher, "Demo Games Ltd");
    EXPECT_EQ(task->m_trust.publicKey, kPem);
}

TEST(UpdateTask, DownloadFolderIsCutToItsBuffer) {
    const UpdateTask task(1, "", "", 80, "", "", std::string(300, 'd'), {});
    EXPECT_EQ(std::string(task.m_downloadDir.data()), std::string(259, 'd'));
}

TEST(UpdateDownloadFolder, IsTheProgramsFolder) {
    EXPECT_EQ(UpdateDownloadFolder("C:\\Games\\Demo\\Launcher.exe"), "C:\\Games\\Demo");
    EXPECT_EQ(UpdateDownloadFolder("/opt/demo/Launcher"), "/opt/demo");
}

}  // namespace
