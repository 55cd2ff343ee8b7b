/*
 * Runs the tool's append command on small made-up executables and checks that the output is the
 * executable followed directly by the package. Inputs that could not be read back afterwards must
 * be refused with status 1, a message naming the reason and no output file. Each test has its own
 * temporary folder and a package made from the sample skin.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "support/TestFiles.h"
#include "tools/SampleSkin.h"
#include "tools/SkinpackRun.h"

namespace fs = std::filesystem;

namespace {

// Writes the lowest byte first, as PE headers store numbers: 0x800 becomes 00 08 00 00. The four
// bytes must already exist, since the buffer is not extended.
void Put32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// A PE build that still has its COFF symbol table after the last section.
Bytes UnstrippedPe() {
    Bytes pe = MakePe32(0x800);
    // The offset is the PE header at 0x80, then 4 bytes of signature and 8 into the COFF file
    // header. The pointer has to be non-zero for the file to count as unstripped.
    Put32(pe, 0x80 + 12, 0x800);  // PointerToSymbolTable
    return pe + Bytes(200, '\x01');
}

class SkinpackAppend : public ::testing::Test {
protected:
    // The name differs from those the tests give their inputs, so an existing file here can only
    // come from the tool.
    std::string out() const { return dir.Path() + "/client"; }

    TempDir dir;
    const Bytes package = MakeZip(SampleSkin());
};

TEST_F(SkinpackAppend, WritesExecutableThenPackage) {
    const Bytes exe = MakeElf64(0x300);
    const SkinpackRun run =
        RunSkinpack({"append", dir.Write("plain", exe), dir.Write("skin.zip", package), "-o", out()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The two parts must meet without padding or changes to either.
    EXPECT_EQ(ReadFileBytes(out()), exe + package);
    struct stat info {};
    ASSERT_EQ(stat(out().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must let the result be
    // run.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

TEST_F(SkinpackAppend, RefusesWhatTheClientCouldNotRead) {
    struct Case { const char* what; Bytes exe; Bytes package; const char* message; };
    // Each row spoils one input and leaves the other usable, so the message can only be about that
    // one. "trailing" has 8 letters, hence the 8 bytes in its message. The signed PE that already
    // carries a package must get the message about signing, not the one about the package.
    const Case cases[] = {
        {"unstripped PE", UnstrippedPe(), package, "COFF symbol table"},
        {"ELF with trailing bytes", MakeElf64(0x300) + "trailing", package, "8 bytes after its image end"},
        {"already skinned", MakeElf64(0x300) + package, package, "already carries a skin package"},
        {"already skinned PE", MakePe32(0x800) + package, package, "already carries a skin package"},
        {"signed PE", WithCertificateTable(MakePe32(0x800), Bytes(0x100, 'C')), package,
         "appending must come before signing"},
        {"signed skinned PE", WithCertificateTable(MakePe32(0x800) + package, Bytes(0x100, 'C')), package,
         "appending must come before signing"},
        {"not an executable", "#!/bin/sh\necho hi\n", package, "neither a PE32 nor an ELF"},
        {"empty executable", "", package, "is empty"},
        {"section table past the end", MakePe32(0x800, 0x7FFF), package, "cannot be found"},
        {"truncated PE", MakePe32(0x800).substr(0, 0x300), package, "cannot be found"},
        {"package not a ZIP", MakeElf64(0x300), "PK but not a zip", "not a readable ZIP"},
        {"empty package", MakeElf64(0x300), "", "not a readable ZIP"},
        {"package without config/cg.txt", MakeElf64(0x300), MakeZip({{"config/main1.png", "x"}}),
         "has no config/cg.txt"},
    };
    // The inputs are overwritten for each case but the output path stays the same, so an output
    // left by one case would also fail those after it.
    for (const Case& c : cases) {
        const SkinpackRun run =
            RunSkinpack({"append", dir.Write("exe", c.exe), dir.Write("package", c.package), "-o", out()});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.what;
        EXPECT_FALSE(fs::exists(out())) << c.what << ": a refused append leaves no output";
    }
}

TEST_F(SkinpackAppend, UnstrippedPeIsToldToStrip) {
    const SkinpackRun run =
        RunSkinpack({"append", dir.Write("exe", UnstrippedPe()), dir.Write("skin.zip", package), "-o", out()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("strip"), std::string::npos) << run.err;
}

// Tries each input in turn as the output. The contents are compared after both attempts, so a
// refusal that came only after truncating the file would show as well.
TEST_F(SkinpackAppend, NeverWritesOverAnInput) {
    const Bytes exe = MakeElf64(0x300);
    const std::string exePath = dir.Write("exe", exe);
    const std::string zipPath = dir.Write("skin.zip", package);
    for (const std::string& target : {exePath, zipPath}) {
        const SkinpackRun run = RunSkinpack({"append", exePath, zipPath, "-o", target});
        EXPECT_EQ(run.exitCode, 1) << target;
    }
    EXPECT_EQ(ReadFileBytes(exePath), exe);
    EXPECT_EQ(ReadFileBytes(zipPath), package);
}

}  // namespace
