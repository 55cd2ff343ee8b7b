/*
 * Runs the update worker against a fake platform, from the version file to the swap. The worker
 * fetches the version file, compares it with the running version, fetches the executable, locks it
 * and checks its signature, and looks at the version and game in its skin. It then swaps and ends
 * the process, leaves the download with a PendingUpdate, or posts one UpdateOutcome to the window.
 * The fixture starts with everything in order for an update, so a test changes what it needs and
 * then calls Run or Outcome.
 */
#include "update/UpdateThread.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "base/Log.h"
#include "fake/FakePlatform.h"
#include "support/TestFiles.h"
#include "update/PendingUpdate.h"
#include "update/UpdateTestSupport.h"

namespace {

const std::string kVersionAddress = "http://update.example:80/update/version.txt";
const std::string kExeAddress = "http://update.example:80/update/Launcher.exe";
// A download keeps the file name from its address behind a number. Without the number the new
// Launcher.exe would have the path of the running program.
const std::string kVersionFile = "C:\\Games\\Demo\\4093125version.txt";
const std::string kExeFile = "C:\\Games\\Demo\\4093125Launcher.exe";
const std::string kBatchFile = "C:\\Games\\Demo\\Launcher_update.bat";
// A signed build as the server serves it: an executable carrying its skin.
Bytes BuildWithVersion(const std::string& version) {
    // The zip is simply appended to the executable. The version line follows the [global] header
    // directly, so it belongs to that section.
    return MakePe32(0x400) + MakeZip({{"config/main1.png", "a picture of the launcher"},
                                      {"config/cg.txt", "[global]\r\nversion=" + version + "\r\n" + MinimalConfig()}});
}

// A newer build of the game a skin of these [global] values describes.
Bytes BuildOfGame(const std::string& title, const std::string& gameHeader, const std::string& urlPlatform) {
    // The version is 9.9, newer than the running version it is compared with, so the game values
    // alone decide whether this build is accepted.
    return MakePe32(0x400) +
           MakeZip({{"config/main1.png", "a picture of the launcher"},
                    {"config/cg.txt", "[global]\r\nversion=9.9\r\ntitle=" + title + "\r\ngameheader=" + gameHeader +
                                          "\r\nurlplatform=" + urlPlatform +
                                          "\r\nlinkCount=1\r\n[link1]\r\nurl=http://127.0.0.1/login\r\ntype=4\r\n"}});
}

// The build with one byte of an item's stored data flipped: the picture (the
// first item) or the configuration.
Bytes DamagedBuild(bool configuration) {
    Bytes build = BuildWithVersion("9.9");
    // find gives the first match, the name in the item's local header, which a zip keeps directly
    // before the data. The central directory repeats the name further on.
    const std::string::size_type name = build.find(configuration ? "config/cg.txt" : "config/main1.png");
    // 13 and 16 are the lengths of the two names, so adding one leads to the start of the data,
    // and 2 more to its third byte. This holds as long as the header has no extra field.
    const std::string::size_type data = name + (configuration ? 13 : 16) + 2;
    // XOR with a value other than zero always changes the byte, so the data no longer matches the
    // item's checksum.
    build[data] = static_cast<char>(build[data] ^ 0x5A);
    return build;
}
const std::string kNewExe = BuildWithVersion("9.9");

// The running build of the game MinimalConfig describes.
BuildIdentity Running(const std::string& version) { return {version, "Demo", "/game/enter", ""}; }

// A launcher window that notes its posts, a task for it, and the run of its thread.
class UpdateFixture : public ::testing::Test {
protected:
    // The starting point is an update that succeeds: the server has 1.10, the program is 1.9, and
    // the build is signed. Signed files are listed by path, so a download that lands elsewhere
    // counts as unsigned.
    UpdateFixture() {
        platform.http.answers[kVersionAddress].body = "1.10\r\n";
        platform.http.answers[kExeAddress].body = kNewExe;
        platform.system.signedFiles.insert(kExeFile);
        trust.publisher = "Demo Games Ltd";
    }

    // Runs the thread to its end and delivers what it posted.
    std::vector<PostedMessages::Message> Run() {
        // The task is built here and not in the constructor, so that a test can first change
        // localVersion, downloadDir, trust or pending. Changes made after Run have no effect on
        // it.
        task = std::make_shared<const UpdateTask>(window->Id(), Running(localVersion), "update.example", 80,
                                                  "/update/version.txt", "/update/Launcher.exe", downloadDir, trust,
                                                  pending);
        EXPECT_TRUE(StartUpdateThread(task, platform));
        try {
            // The worker runs inside this call, so a process end comes out of it as ProcessExit
            // and is kept as exitCode.
            platform.system.RunThreads();
        } catch (const fake::ProcessExit& exit) {
            exitCode = exit.code;
        }
        // Posted messages wait in the fake until this call, and without it the list would stay
        // empty.
        platform.ui.RunPosted();
        return posted.messages;
    }

    // The one outcome posted, checked to carry the task.
    unsigned Outcome() {
        const auto messages = Run();
        EXPECT_EQ(messages.size(), 1u);
        // EXPECT_EQ does not leave the function, so this keeps the code from indexing an empty
        // list. The value is used as one that matches no outcome.
        if (messages.size() != 1) return ~0u;
        // The message carries the task's address. The comparison works because the fixture keeps
        // the task alive after the run.
        EXPECT_EQ(messages[0].wParam, reinterpret_cast<std::uintptr_t>(task.get()));
        return messages[0].message;
    }

    bool ExeRequested() const {
        for (const auto& request : platform.http.requests) {
            if (request.url == kExeAddress) return true;
        }
        return false;
    }

    // The order of the members matters: the window is created from platform and reports to posted,
    // so both must be built before it and destroyed after it.
    fake::FakePlatform platform;
    PostedMessages posted;
    std::unique_ptr<platform::Window> window = platform.ui.CreateColorKeyedWindow({}, 0, posted);
    std::string localVersion = "1.9";
    std::string downloadDir = "C:\\Games\\Demo";
    platform::UpdateTrust trust;
    std::shared_ptr<const UpdateTask> task;
    // Empty unless a test sets it, in which case the task has nobody to wait for and swaps at
    // once.
    std::shared_ptr<PendingUpdate> pending;
    // Stays -1 as long as the process has not ended. A swap sets it to 0.
    int exitCode = -1;
};

TEST_F(UpdateFixture, ANewerSignedBuildIsSwappedInByTheBatchThenTheProcessEnds) {
    bool lockedWhileChecked = false;
    platform.system.onVerify = [&](const std::string& path) {
        // Called in the middle of the signature check. The download must already be locked then,
        // and creating a file over it must fail, so that what was checked is also what gets
        // installed.
        lockedWhileChecked = platform.files.locked.count(path) == 1 && !platform.files.Create(path);
    };
    // A successful swap posts nothing, because the process ends instead.
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(lockedWhileChecked);
    ASSERT_EQ(platform.system.verifications.size(), 1u);
    EXPECT_EQ(platform.system.verifications[0].first, kExeFile);
    EXPECT_EQ(platform.system.verifiedContents[0], kNewExe);  // read through the lock
    EXPECT_EQ(platform.system.verifications[0].second.publisher, "Demo Games Ltd");
    // The version file has served its purpose and is gone, while the executable stays because the
    // batch still has to rename it.
    EXPECT_FALSE(platform.files.Exists(kVersionFile));
    EXPECT_EQ(platform.files.Get(kExeFile), kNewExe);
    EXPECT_EQ(platform.files.Get(kBatchFile),
              "@ping 127.0.0.1 -n 2 -w 1000 > nul \r\n"
              "rename \"C:\\\\Games\\\\Demo\\\\Launcher.exe\" \"Launcher_back_up.exe\"\r\n"
              "rename  \"C:\\\\Games\\\\Demo\\\\4093125Launcher.exe\" \"Launcher.exe\"\r\n"
              "\"C:\\\\Games\\\\Demo\\\\Launcher.exe\"\r\n");
    ASSERT_EQ(platform.system.processes.size(), 1u);
    const platform::ProcessSpec& started = platform.system.processes[0];
    EXPECT_EQ(started.program, kBatchFile);
    EXPECT_TRUE(started.arguments.empty());
    EXPECT_TRUE(started.hidden);
    EXPECT_TRUE(started.idlePriority);
}

// The platform going (the player closed the client) stops the worker at its
// next step: nothing more is fetched, nothing is installed, the process goes on.
TEST_F(UpdateFixture, AClientOnItsWayOutFetchesNothingMore) {
    // Set before the run, so the very first download is already cut short and the outcome is that
    // of a failed version file.
    platform.system.stopRequested = true;
    EXPECT_EQ(Outcome(), UpdateOutcome::kVersionDownloadFailed);
    EXPECT_FALSE(ExeRequested());
    EXPECT_EQ(exitCode, -1);
}

TEST_F(UpdateFixture, AClientOnItsWayOutInstallsNothing) {
    // The stop is requested during the signature check, since an earlier one would already end the
    // version download. The signature is good, yet the build is rejected and deleted.
    platform.system.onVerify = [this](const std::string&) { platform.system.stopRequested = true; };
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    EXPECT_FALSE(platform.files.Exists(kBatchFile));
    EXPECT_TRUE(platform.system.processes.empty());
    EXPECT_EQ(exitCode, -1);
}

TEST_F(UpdateFixture, TheServerVersionDecides) {
    struct Case { const char* local; const char* versionFile; bool updates; };
    // The parts are compared as numbers, so 1.10 is newer than 1.9. A third part does not count:
    // 1.2.5 is no update for 1.2. Only the first line is read, whether it ends in \r\n or \n. An
    // empty local version acts like 0.0, so 0.1 updates it and 0.0 does not, and an empty file
    // counts as up to date.
    const Case cases[] = {
        {"1.9", "1.10", true},
        {"2.0", "1.9", false},
        {"1.2", "1.2.5", false},
        {"1.2", "1.3\r\n0.1\r\n", true},
        {"1.3", "1.3\r\n9.9\r\n", false},
        {"1.3", "1.3\n9.9", false},
        {"", "0.1", true},
        {"", "0.0", false},
        {"1.0", "", false},
    };
    for (const Case& c : cases) {
        // Each row gets its own platform, because requests, files and processes would otherwise
        // add up over the rows.
        fake::FakePlatform p;
        p.http.answers[kVersionAddress].body = c.versionFile;
        // The build itself is 9.9, newer than every local version in the table, so the version
        // file alone decides.
        p.http.answers[kExeAddress].body = kNewExe;
        p.system.signedFiles.insert(kExeFile);
        PostedMessages messages;
        auto w = p.ui.CreateColorKeyedWindow({}, 0, messages);
        const UpdateTask t(w->Id(), Running(c.local), "update.example", 80, "/update/version.txt", "/update/Launcher.exe",
                           "C:\\Games\\Demo", trust);
        bool exited = false;
        try {
            // Called directly instead of through StartUpdateThread, so the process end arrives
            // here as an exception.
            UpdateThreadProc(t, p);
        } catch (const fake::ProcessExit&) {
            exited = true;
        }
        p.ui.RunPosted();
        EXPECT_EQ(exited, c.updates) << c.local << " -> " << c.versionFile;
        // Two requests mean that the executable was fetched after the version file. Without an
        // update it is never asked for.
        EXPECT_EQ(p.http.requests.size(), c.updates ? 2u : 1u) << c.local << " -> " << c.versionFile;
        EXPECT_FALSE(p.files.Exists(kVersionFile));
        if (!c.updates) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].message, UpdateOutcome::kUpToDate);
        }
    }
}

TEST_F(UpdateFixture, OnlyTheFirst126CharactersOfTheLineCount) {
    // 126 characters of zeros end in "0"; the "5" that would make it newer is the 127th.
    platform.http.answers[kVersionAddress].body = "1." + std::string(124, '0') + "5";
    // Cut to 126 characters, the second part is all zeros and equals the 0 here. With the 127th it
    // would be 5.
    localVersion = "1.0";
    EXPECT_EQ(Outcome(), UpdateOutcome::kUpToDate);
}

TEST_F(UpdateFixture, VersionFileNotDownloaded) {
    platform.http.Answer404(kVersionAddress);
    EXPECT_EQ(Outcome(), UpdateOutcome::kVersionDownloadFailed);
    EXPECT_FALSE(platform.files.Exists(kVersionFile));
    EXPECT_FALSE(ExeRequested());
}

TEST_F(UpdateFixture, VersionFileInternetErrorOrOversizeDeletesIt) {
    fake::FakeHttp::Answer broken;
    broken.body = "1.10";
    // The connection breaks after "1.", and such a fragment must not be taken for a version.
    broken.errorAfter = 2;
    fake::FakeHttp::Answer endless;
    endless.body = "9";
    // One byte repeated 1u << 20 times makes a body of 1 MiB, all on one line.
    endless.repeatBody = 1u << 20;
    for (const auto& answer : {broken, endless}) {
        fake::FakePlatform p;
        p.http.answers[kVersionAddress] = answer;
        PostedMessages messages;
        auto w = p.ui.CreateColorKeyedWindow({}, 0, messages);
        // The task is a temporary that is gone after this statement. That works because the worker
        // has finished by then, but its address in wParam must not be used, so only the message is
        // compared.
        UpdateThreadProc(UpdateTask(w->Id(), Running("1.0"), "update.example", 80, "/update/version.txt",
                                    "/update/Launcher.exe", "C:\\Games\\Demo", trust),
                         p);
        p.ui.RunPosted();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].message, UpdateOutcome::kVersionDownloadFailed);
        EXPECT_FALSE(p.files.Exists(kVersionFile));
    }
    // Without any answer at all (no server): nothing is left either.
    platform.http.answers.erase(kVersionAddress);
    EXPECT_EQ(Outcome(), UpdateOutcome::kVersionDownloadFailed);
    EXPECT_FALSE(platform.files.Exists(kVersionFile));
}

TEST_F(UpdateFixture, VersionFileThatCannotBeOpenedIsDeleted) {
    // The download succeeds but the file cannot be read back. This has its own outcome, and the
    // file is still deleted.
    platform.files.unreadable.insert(kVersionFile);
    EXPECT_EQ(Outcome(), UpdateOutcome::kVersionFileUnreadable);
    EXPECT_FALSE(platform.files.Exists(kVersionFile));
    EXPECT_FALSE(ExeRequested());
}

TEST_F(UpdateFixture, ExecutableNotDownloaded) {
    platform.http.Answer404(kExeAddress);
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    // Nothing arrived, so no signature is checked. A failed download and a bad signature share one
    // outcome, and this list tells them apart.
    EXPECT_TRUE(platform.system.verifications.empty());
    EXPECT_TRUE(platform.system.processes.empty());
}

TEST_F(UpdateFixture, OversizedExecutableIsDeleted) {
    fake::FakeHttp::Answer huge;
    huge.body = std::string(1 << 20, 'M');
    huge.chunk = 1 << 20;
    huge.repeatBody = 65;  // 65 MiB
    platform.http.answers[kExeAddress] = huge;
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    // The download is given up for its size before any signature check.
    EXPECT_TRUE(platform.system.verifications.empty());
}

TEST_F(UpdateFixture, UnsignedExecutableIsDeletedAndNothingReplaced) {
    // The content is still the good build. Only its entry in the fake's list of signed files is
    // gone.
    platform.system.signedFiles.clear();
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    EXPECT_FALSE(platform.files.Exists(kBatchFile));
    EXPECT_TRUE(platform.system.processes.empty());
    EXPECT_EQ(exitCode, -1);
    // The lock must be released too, not just the file deleted.
    EXPECT_TRUE(platform.files.locked.empty());
}

// Where the signature sits beside the file (Linux), it is fetched with it, checked
// and never left behind; without it nothing is installed.
TEST_F(UpdateFixture, DetachedSignatureIsFetchedBesideTheExecutable) {
    // With a suffix set, the worker also fetches the executable's address plus this suffix and
    // stores it beside the download under the same suffix.
    platform.system.signatureSuffix = ".sig";
    std::string signatureSeen;
    // The signature file is deleted after the check, so its content has to be caught while the
    // check runs.
    platform.system.onVerify = [&](const std::string& path) { signatureSeen = platform.files.Get(path + ".sig"); };
    platform.http.answers[kExeAddress + ".sig"].body = "SIGNATURE";
    Run();
    EXPECT_EQ(signatureSeen, "SIGNATURE");
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(platform.files.Exists(kExeFile + ".sig"));
}

TEST_F(UpdateFixture, MissingDetachedSignatureRejectsTheDownload) {
    // The fake has no answer for the signature's address. The executable did arrive, but it is
    // deleted without being checked.
    platform.system.signatureSuffix = ".sig";
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    EXPECT_FALSE(platform.files.Exists(kExeFile + ".sig"));
    EXPECT_TRUE(platform.system.verifications.empty());
}

TEST_F(UpdateFixture, ExecutableThatCannotBeLockedIsNotTrusted) {
    // Without the lock the file could change between the check and the swap, so even a signed
    // build is refused.
    platform.files.unlockable.insert(kExeFile);
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    EXPECT_TRUE(platform.system.processes.empty());
}

TEST_F(UpdateFixture, WithoutAConfiguredPublisherNothingIsEverInstalled) {
    // Clears the publisher, key and thumbprint together. With nobody to trust, the worker gives up
    // before it asks for the executable.
    trust = {};
    EXPECT_EQ(Outcome(), UpdateOutcome::kExecutableRejected);
    EXPECT_FALSE(ExeRequested());
    EXPECT_TRUE(platform.system.processes.empty());
}

TEST_F(UpdateFixture, ScriptThatCannotBeWrittenKeepsTheDownload) {
    platform.files.uncreatable.insert(kBatchFile);
    EXPECT_EQ(Outcome(), UpdateOutcome::kScriptNotWritten);
    // The build passed its checks and only the script failed, so here the download is kept, unlike
    // after a rejection. Its lock is still released.
    EXPECT_EQ(platform.files.Get(kExeFile), kNewExe);
    EXPECT_TRUE(platform.system.processes.empty());
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(platform.files.locked.empty());
}

TEST_F(UpdateFixture, DownloadOutsideTheProgramsFolderIsNotSwapped) {
    // The batch would rename the download within its own folder and leave the
    // program's path empty: refused instead.
    platform.files.currentDirectory = "D:\\Elsewhere";
    downloadDir = "D:\\Elsewhere";
    const std::string download = "D:\\Elsewhere\\4093125Launcher.exe";
    // The other folder gives the download another path, which has to be listed as signed.
    // Otherwise the run would end at the signature and never reach the folder check.
    platform.system.signedFiles.insert(download);
    EXPECT_EQ(Outcome(), UpdateOutcome::kScriptNotWritten);
    EXPECT_EQ(platform.files.Get(download), kNewExe);
    EXPECT_FALSE(platform.files.Exists("D:\\Elsewhere\\Launcher_update.bat"));
    EXPECT_TRUE(platform.system.processes.empty());
}

// The script goes beside the program, where start-up clears it, never into
// whatever folder the program was started from.
TEST_F(UpdateFixture, ProgramsFolderAsDownloadFolderWorksFromAnyCurrentDirectory) {
    platform.files.currentDirectory = "D:\\Elsewhere";
    // The folder comes from the program's own path and not from the current directory, so
    // download, program and script end up side by side.
    downloadDir = UpdateDownloadFolder(platform.system.ModulePath());
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(platform.files.Get(kExeFile), kNewExe);
    EXPECT_FALSE(platform.files.Exists("D:\\Elsewhere\\Launcher_update.bat"));
    const std::string batch = platform.files.Get(kBatchFile);
    EXPECT_NE(batch.find("rename  \"C:\\\\Games\\\\Demo\\\\4093125Launcher.exe\" \"Launcher.exe\""),
              std::string::npos);
    ASSERT_EQ(platform.system.processes.size(), 1u);
    EXPECT_EQ(platform.system.processes[0].program, kBatchFile);
}

// Whatever already has the script's name is removed, never written through;
// when it cannot be removed nothing is swapped.
TEST_F(UpdateFixture, TheScriptIsCreatedExclusively) {
    platform.files.Put(kBatchFile, "stale");
    Run();
    EXPECT_EQ(exitCode, 0);
    // createdNew lists the files made with exclusive creation. The script is the only one,
    // although the downloads were written as well.
    EXPECT_EQ(platform.files.createdNew, std::vector<std::string>{kBatchFile});

    fake::FakePlatform stuck;
    // Offers the same update on a second platform, where the old script cannot be deleted.
    stuck.http.answers = platform.http.answers;
    stuck.system.signedFiles.insert(kExeFile);
    stuck.files.Put(kBatchFile, "planted");
    stuck.files.undeletable.insert(kBatchFile);
    PostedMessages messages;
    auto w = stuck.ui.CreateColorKeyedWindow({}, 0, messages);
    UpdateThreadProc(UpdateTask(w->Id(), Running("1.9"), "update.example", 80, "/update/version.txt", "/update/Launcher.exe",
                                "C:\\Games\\Demo", trust),
                     stuck);
    stuck.ui.RunPosted();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].message, UpdateOutcome::kScriptNotWritten);
    // The old content is untouched, and since no process was started it was not run either.
    EXPECT_EQ(stuck.files.Get(kBatchFile), "planted");
    EXPECT_TRUE(stuck.system.processes.empty());
}

// A signature covers the file, not its version nor its game: the build's own
// skin must be this game's and newer, or it is deleted and nothing installed.
TEST_F(UpdateFixture, OnlyANewerBuildOfTheSameGameIsInstalled) {
    struct Case { const char* what; Bytes build; bool installed; };
    // What counts is the version inside the build: the server's file says 1.10 in all rows, but a
    // build that carries 1.9 is no update for 1.9. The damaged picture shows that the items
    // besides the configuration are checked too. The last four rows are all version 9.9 and differ
    // from each other only in the game they belong to.
    const Case cases[] = {
        {"same version", BuildWithVersion("1.9"), false},
        {"older version", BuildWithVersion("1.2"), false},
        {"no package", MakePe32(0x400), false},
        {"damaged configuration", DamagedBuild(true), false},
        {"damaged picture", DamagedBuild(false), false},
        {"newer version", BuildWithVersion("1.10"), true},
        // The same publisher signs other games: a newer one of those is no update.
        {"another title", BuildOfGame("Other", "/game/enter", ""), false},
        {"another game address marker", BuildOfGame("Demo", "/other/enter", ""), false},
        {"another platform", BuildOfGame("Demo", "/game/enter", "http://other.example/"), false},
        {"the same game", BuildOfGame("Demo", "/game/enter", ""), true},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.http.answers[kVersionAddress].body = "1.10";
        p.http.answers[kExeAddress].body = c.build;
        p.system.signedFiles.insert(kExeFile);
        PostedMessages messages;
        auto w = p.ui.CreateColorKeyedWindow({}, 0, messages);
        bool exited = false;
        try {
            UpdateThreadProc(UpdateTask(w->Id(), Running("1.9"), "update.example", 80, "/update/version.txt",
                                        "/update/Launcher.exe", "C:\\Games\\Demo", trust),
                             p);
        } catch (const fake::ProcessExit&) {
            exited = true;
        }
        p.ui.RunPosted();
        EXPECT_EQ(exited, c.installed) << c.what;
        EXPECT_EQ(p.files.Exists(kBatchFile), c.installed) << c.what;
        // A refused build is deleted, while an accepted one waits on disk for the batch.
        EXPECT_EQ(p.files.Exists(kExeFile), c.installed) << c.what;
        if (c.installed) continue;
        ASSERT_EQ(messages.messages.size(), 1u) << c.what;
        EXPECT_EQ(messages.messages[0].message, UpdateOutcome::kNotANewerBuild) << c.what;
        EXPECT_TRUE(p.system.processes.empty()) << c.what;
        // A build refused for its version or game must give back its lock, just like one with a
        // bad signature.
        EXPECT_TRUE(p.files.locked.empty()) << c.what;
    }
}

// One run of the fixture, for a table of runs.
class UpdateRun : public UpdateFixture {
public:
    using UpdateFixture::localVersion;
    using UpdateFixture::platform;
    using UpdateFixture::Run;
    // Test leaves this method pure virtual. The empty body lets the class be created as a plain
    // object.
    void TestBody() override {}
};

// Whoever supports the player reads in the log what the update found, with
// its numbers.
TEST(UpdateLog, EachOutcomeIsLoggedWithItsVersions) {
    struct Case { const char* what; std::function<void(UpdateRun&)> setUp; std::vector<std::string> lines; };
    // Taken from the build itself, so the expected lines stay right when the sample build changes.
    const std::string size = std::to_string(kNewExe.size());
    const Case cases[] = {
        {"up to date", [](UpdateRun& t) { t.localVersion = "2.0"; },
         {"[update] checking http://update.example:80/update/version.txt for a version newer than 2.0",
          "[update] the server has 1.10, this is 2.0: up to date"}},
        {"version file missing", [](UpdateRun& t) { t.platform.http.answers.clear(); },
         {"[update] the version file did not download"}},
        {"unsigned", [](UpdateRun& t) { t.platform.system.signedFiles.clear(); },
         {"[update] the server has 1.10, this is 1.9: the new build (" + size +
          " bytes) is refused: its signature is not the trusted publisher's"}},
        {"installed", [](UpdateRun&) {},
         {"[update] the server has 1.10, this is 1.9: the new build (" + size +
              " bytes) is verified and goes in when the program ends",
          "[update] the new build replaces the program"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // A new run for each row, since every setUp starts from the update that succeeds and
        // changes at most one thing.
        UpdateRun t;
        c.setUp(t);
        const std::string path = dir.Path() + "/" + c.what + ".log";
        // The log belongs to the whole process. It is opened before the run to catch its lines and
        // closed before the file is read, so that all of them are in it and the next row can open
        // its own.
        ASSERT_TRUE(Log::Process().Open(path));
        t.Run();
        Log::Process().Close();
        std::ifstream in(path, std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The added line break makes the message match up to its end, while text before it on the
        // same line is allowed.
        for (const std::string& line : c.lines) EXPECT_NE(log.find(line + "\n"), std::string::npos) << c.what << "\n" << log;
    }
}

// While the game window is open a verified update never ends the process: it
// waits, locked, for the program to end by itself.
TEST_F(UpdateFixture, WhileTheGameRunsTheVerifiedDownloadWaits) {
    pending = std::make_shared<PendingUpdate>(platform);
    // Must come before the run: it is what makes the worker hand over the download instead of
    // swapping at once.
    pending->GameStarting();
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(platform.system.processes.empty());
    EXPECT_FALSE(platform.files.Exists(kBatchFile));
    EXPECT_EQ(platform.files.Get(kExeFile), kNewExe);
    // The worker has ended but the lock remains, held for the waiting update, so the checked file
    // cannot change until the swap.
    EXPECT_EQ(platform.files.locked.count(kExeFile), 1u);
}

TEST_F(UpdateFixture, WhileOnlyTheLauncherIsUpTheSwapRunsAtOnce) {
    // GameStarting is not called here, so a PendingUpdate alone does not hold the swap back.
    pending = std::make_shared<PendingUpdate>(platform);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(platform.files.Exists(kBatchFile));
}

// The swap as the program ends: the game's close path starts the new build
// through the script; a program that ends for good only swaps the files.
TEST_F(UpdateFixture, AWaitingUpdateGoesInAsTheProgramEnds) {
    struct Case { const char* what; ReplacementRestart restart; const char* lastLine; };
    // Each text must be the very end of the batch. In the last row that is the rename, which shows
    // that no line starting the program follows. The address is quoted, so its space does not
    // split it into two arguments.
    const Case cases[] = {
        {"relaunch", {true, ""}, "rename  \"C:\\\\Games\\\\Demo\\\\4093125Launcher.exe\" \"Launcher.exe\"\r\n"
                                 "\"C:\\\\Games\\\\Demo\\\\Launcher.exe\"\r\n"},
        {"relaunch with an address", {true, "http://127.0.0.1/login?a=1 b"},
         "\"C:\\\\Games\\\\Demo\\\\Launcher.exe\" \"http://127.0.0.1/login?a=1 b\"\r\n"},
        {"program ends for good", {false, ""},
         "rename  \"C:\\\\Games\\\\Demo\\\\4093125Launcher.exe\" \"Launcher.exe\"\r\n"},
    };
    for (const Case& c : cases) {
        fake::FakePlatform p;
        p.http.answers = platform.http.answers;
        p.system.signedFiles.insert(kExeFile);
        PendingUpdate waiting(p);
        waiting.GameStarting();
        // The deleter does nothing because waiting lives on the stack and must not be deleted by
        // the pointer. It outlives the task, which is gone after this statement.
        UpdateThreadProc(UpdateTask(1, Running("1.9"), "update.example", 80, "/update/version.txt", "/update/Launcher.exe",
                                    "C:\\Games\\Demo", trust, std::shared_ptr<PendingUpdate>(&waiting, [](auto*) {})),
                         p);
        ASSERT_TRUE(p.system.processes.empty()) << c.what;
        // The call ends the process itself, even when nothing is to be started again, so code
        // after it is not reached.
        EXPECT_THROW(waiting.SwapAsProgramEnds(c.restart), fake::ProcessExit) << c.what;
        const std::string batch = p.files.Get(kBatchFile);
        const std::string tail = c.lastLine;
        ASSERT_GE(batch.size(), tail.size()) << c.what;
        EXPECT_EQ(batch.substr(batch.size() - tail.size()), tail) << c.what << ":\n" << batch;
        // The script runs in all three cases, since it also does the renaming when the program
        // ends for good.
        EXPECT_EQ(p.system.processes.size(), 1u) << c.what;
    }
}

// Once the program has begun to end (the game closed with a plain relaunch),
// a download verified afterwards is dropped, not swapped under the new instance.
TEST_F(UpdateFixture, ADownloadVerifiedAfterTheEndIsDropped) {
    pending = std::make_shared<PendingUpdate>(platform);
    pending->GameStarting();
    // Nothing is waiting yet, so this call returns without ending the process. It only marks the
    // end as begun, and the download that Run verifies later is deleted without a message.
    pending->SwapAsProgramEnds({true, ""});
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(exitCode, -1);
    EXPECT_FALSE(platform.files.Exists(kExeFile));
    EXPECT_TRUE(platform.system.processes.empty());
}

TEST_F(UpdateFixture, RequestsCarryTheirLimits) {
    Run();
    // The order is fixed: the version file first, then the executable.
    ASSERT_EQ(platform.http.requests.size(), 2u);
    const platform::HttpRequest& version = platform.http.requests[0];
    const platform::HttpRequest& exe = platform.http.requests[1];
    EXPECT_EQ(version.url, kVersionAddress);
    EXPECT_EQ(exe.url, kExeAddress);
    for (const platform::HttpRequest* request : {&version, &exe}) {
        EXPECT_TRUE(request->reload);
        EXPECT_EQ(request->userAgent, "Launcher");
        EXPECT_EQ(request->connectTimeoutMs, 15000);
    }
    EXPECT_EQ(version.totalTimeoutMs, 30000);
    // That is 1,800,000 milliseconds, sixty times what the small version file gets. The limit for
    // connecting is the same for both.
    EXPECT_EQ(exe.totalTimeoutMs, 30 * 60 * 1000);
}

TEST_F(UpdateFixture, ServerWithTheSchemeInCapitalsGetsNoSecondScheme) {
    const UpdateTask t(window->Id(), Running("1.0"), "HTTP://update.example", 8080, "/v.txt", "/L.exe", downloadDir, trust);
    UpdateThreadProc(t, platform);
    // The fake has no answer for this address, so the worker stops after one request.
    ASSERT_EQ(platform.http.requests.size(), 1u);
    EXPECT_EQ(platform.http.requests[0].url, "HTTP://update.example:8080/v.txt");
}

}  // namespace
