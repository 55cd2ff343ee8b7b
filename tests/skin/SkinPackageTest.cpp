/*
 * Tests opening a skin package and reading its items. OpenExecutable finds the ZIP behind a PE or
 * ELF image, while OpenArchive takes a plain ZIP file; once either has returned true, items are
 * read by name into a buffer. Failures to open are told apart by the recorded messages, failures
 * to read by the returned status. Loops over cases make a fresh package and reporter each time, so
 * no message carries over.
 */
#include "skin/SkinPackage.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct OpenCase {
    const char* what;
    Bytes file;
    std::vector<std::string> messages;
};

TEST(SkinPackage, FailuresShowTheirMessage) {
    const Bytes zip = MakeZip({{"config/cg.txt", "x"}});
    // The message shows how far opening got: a mapping that fails, as for an empty file; no usable
    // image or nothing behind it; or bytes behind the image that are no complete ZIP. The foreign
    // file carries an intact ZIP but is neither PE nor ELF, so that ZIP does not count. In the
    // last case 2 + 0x3A bytes lead up to 0x3C, where e_lfanew is then 0x7FFFFFF0.
    const OpenCase cases[] = {
        {"PE with nothing appended", MakePe32(0x800), {"没有附加配置文件,请打包配置文件"}},
        {"ELF with nothing appended", MakeElf64(0x200), {"没有附加配置文件,请打包配置文件"}},
        {"PE with a non-ZIP tail", MakePe32(0x800) + "this is not a zip archive at all", {"OpenZip失败"}},
        {"ELF with a truncated ZIP", MakeElf64(0x200) + zip.substr(0, zip.size() / 2), {"OpenZip失败"}},
        {"ZIP cut inside its end record", MakeElf64(0x200) + zip.substr(0, zip.size() - 10), {"OpenZip失败"}},
        {"empty file", "", {"CreateMapFile fail"}},
        {"foreign file", "just some text" + zip, {"没有附加配置文件,请打包配置文件"}},
        {"bad e_lfanew", Bytes("MZ") + Bytes(0x3A, '\0') + "\xF0\xFF\xFF\x7F" + zip, {"没有附加配置文件,请打包配置文件"}},
    };
    for (const OpenCase& c : cases) {
        TempDir dir;
        RecordingReporter reporter;
        SkinPackage package;
        EXPECT_FALSE(package.OpenExecutable(dir.Write("client", c.file), reporter)) << c.what;
        EXPECT_EQ(reporter.messages, c.messages) << c.what;
    }
}

TEST(SkinPackage, MissingExecutableFailsSilently) {
    RecordingReporter reporter;
    SkinPackage package;
    // A path that does not exist leaves no message, unlike the empty file above, which is there
    // but cannot be mapped.
    EXPECT_FALSE(package.OpenExecutable("/nonexistent/client", reporter));
    EXPECT_TRUE(reporter.messages.empty());
}

TEST(SkinPackage, ReadsItemsAppendedToPeAndElf) {
    const Bytes zip = MakeZip({{"config/", ""}, {"config/cg.txt", "[global]\r\n"}, {"extra/readme", "hi"}});
    for (const Bytes& image : {MakePe32(0x800), MakeElf64(0x200)}) {
        TempDir dir;
        RecordingReporter reporter;
        SkinPackage package;
        ASSERT_TRUE(package.OpenExecutable(dir.Write("client", image + zip), reporter));
        // The package begins right after the image, so the offset is the image's length, 0x800 or
        // 0x200.
        EXPECT_EQ(package.Offset(), image.size());
        std::vector<std::uint8_t> contents;
        EXPECT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Ok);
        EXPECT_EQ(Text(contents), "[global]\r\n");
        EXPECT_EQ(package.ReadItem("extra/readme", contents), SkinPackage::ReadStatus::Ok);
        // The same buffer held the longer item before: a read replaces its contents rather than
        // adding to them.
        EXPECT_EQ(Text(contents), "hi");
        EXPECT_TRUE(reporter.messages.empty());
    }
}

// The certificate table is outside the signature's hash: a package placed
// there must never be taken for the skin.
TEST(SkinPackage, NothingInsideTheCertificateTableIsReadAsSkin) {
    const Bytes genuine = MakeZip({{"config/cg.txt", "[global]\r\nurlplatform=http://genuine/\r\n"}});
    const Bytes forged = MakeZip({{"config/cg.txt", "[global]\r\nurlplatform=http://attacker/\r\n"}});
    // The table ends the file, so a search for the ZIP end record from the end of the file would
    // meet the forged package first. The package has to be bounded by the start of the table
    // before it is searched.
    const Bytes certificate = Bytes(0x40, 'C') + forged;
    struct Case { const char* what; Bytes file; bool opens; };
    const Case cases[] = {
        {"PE32 package, forged one in the table", WithCertificateTable(MakePe32(0x800) + genuine, certificate), true},
        {"PE32+ package, forged one in the table",
         WithCertificateTable(MakePe32Plus(0x800) + genuine, certificate), true},
        {"no package, forged one in the table", WithCertificateTable(MakePe32(0x800), certificate), false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RecordingReporter reporter;
        SkinPackage package;
        ASSERT_EQ(package.OpenExecutable(dir.Write("client", c.file), reporter), c.opens) << c.what;
        // Here the table begins where the image ends. Nothing lies between them, so this is
        // reported like a bare executable.
        if (!c.opens) {
            EXPECT_EQ(reporter.messages, std::vector<std::string>{"没有附加配置文件,请打包配置文件"}) << c.what;
            continue;
        }
        EXPECT_EQ(package.Length(), genuine.size()) << c.what;
        std::vector<std::uint8_t> contents;
        EXPECT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Ok) << c.what;
        EXPECT_EQ(Text(contents), "[global]\r\nurlplatform=http://genuine/\r\n") << c.what;
    }
}

TEST(SkinPackage, NamesAreCaseSensitive) {
    TempDir dir;
    RecordingReporter reporter;
    SkinPackage package;
    ASSERT_TRUE(package.OpenArchive(dir.Write("skin.zip", MakeZip({{"config/cg.txt", "x"}})), reporter));
    std::vector<std::uint8_t> contents;
    EXPECT_EQ(package.ReadItem("config/CG.txt", contents), SkinPackage::ReadStatus::Missing);
    EXPECT_EQ(package.ReadItem("Config/cg.txt", contents), SkinPackage::ReadStatus::Missing);
    EXPECT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Ok);
}

TEST(SkinPackage, DamagedItemDataIsReportedAsDamaged) {
    const Bytes body(4000, 'a');
    Bytes zip = MakeZip({{"config/cg.txt", body}});
    // The deflated data starts after the 30-byte local header and the name.
    zip[30 + 13 + 2] = static_cast<char>(zip[30 + 13 + 2] ^ 0x5A);
    TempDir dir;
    RecordingReporter reporter;
    SkinPackage package;
    // config/cg.txt is 13 characters long, so the changed byte is the third of the compressed
    // data. The archive's directory is untouched: opening succeeds and the damage shows only on
    // reading.
    ASSERT_TRUE(package.OpenArchive(dir.Write("skin.zip", zip), reporter));
    std::vector<std::uint8_t> contents;
    EXPECT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Damaged);
    // No partly unpacked text is handed out.
    EXPECT_TRUE(contents.empty());
}

TEST(SkinPackage, ItemNamesOfAnyLength) {
    std::vector<std::pair<std::string, Bytes>> members;
    std::vector<std::string> names;
    // 65535 is the longest name the 16-bit length field of a ZIP can hold; 511 to 513 lie around
    // the point where a 512-byte name buffer would run out.
    for (const std::size_t length : {1, 511, 512, 513, 600, 4000, 65535}) {
        names.push_back(std::string(length - 1, 'n') + std::to_string(length % 10));
        members.emplace_back(names.back(), "x");
    }
    TempDir dir;
    RecordingReporter reporter;
    SkinPackage package;
    ASSERT_TRUE(package.OpenArchive(dir.Write("skin.zip", MakeZip(members)), reporter));
    EXPECT_EQ(package.ItemNames(), names);
}

// Each lookup goes through an index made once; a package with far more items
// than any skin is refused as it opens, whatever its end record claims.
TEST(SkinPackage, PackagesWithFarMoreItemsThanASkinAreRefused) {
    const auto withItems = [](std::size_t count) {
        std::vector<std::pair<std::string, Bytes>> members;
        // Each item's text is its own number, so a lookup that lands on the wrong item is noticed.
        for (std::size_t n = 0; n < count; ++n) members.emplace_back("extra/" + std::to_string(n), std::to_string(n));
        return MakeZip(members);
    };
    // The end record's two entry counts (this disk's and the total, 2 bytes each at 8).
    const auto claiming = [](Bytes zip, std::uint16_t count) {
        // Without an archive comment the end record is the last 22 bytes. Both counts get the same
        // value, low byte first, so that they do not contradict each other.
        const std::size_t end = zip.size() - 22;
        for (const std::size_t at : {end + 8, end + 10}) {
            zip[at] = static_cast<char>(count & 0xFF);
            zip[at + 1] = static_cast<char>(count >> 8);
        }
        return zip;
    };
    // The cap must stay below 65535: cap + 1 has to fit the 16-bit count, and 65535 itself has to
    // be above the cap.
    const std::size_t cap = SkinPackage::kMaxItems;
    struct Case {
        const char* what;
        Bytes zip;
        bool opens;
    };
    const Case cases[] = {
        {"at the cap", withItems(cap), true},
        {"one above the cap", withItems(cap + 1), false},
        {"a small package claiming more", claiming(withItems(3), static_cast<std::uint16_t>(cap + 1)), false},
        {"a small package claiming 65535", claiming(withItems(3), 0xFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        RecordingReporter reporter;
        SkinPackage package;
        ASSERT_EQ(package.OpenExecutable(dir.Write("client", MakeElf64(0x200) + c.zip), reporter), c.opens);
        if (!c.opens) {
            EXPECT_FALSE(package.IsOpen());
            EXPECT_EQ(reporter.messages, std::vector<std::string>{"OpenZip失败"});
            continue;
        }
        ASSERT_EQ(package.ItemNames().size(), cap);
        std::vector<std::uint8_t> contents;
        // First, middle and last item; the number after the last must not be found.
        for (const std::size_t n : {std::size_t{0}, cap / 2, cap - 1}) {
            EXPECT_EQ(package.ReadItem("extra/" + std::to_string(n), contents), SkinPackage::ReadStatus::Ok);
            EXPECT_EQ(Text(contents), std::to_string(n));
        }
        EXPECT_FALSE(package.HasItem("extra/" + std::to_string(cap)));
    }
}

// As the search it replaces did, the index gives the first of equal names.
TEST(SkinPackage, TheFirstOfEqualNamesIsRead) {
    TempDir dir;
    RecordingReporter reporter;
    SkinPackage package;
    const Bytes zip = MakeZip({{"config/cg.txt", "first"}, {"config/cg.txt", "second"}, {"a", "a"}});
    ASSERT_TRUE(package.OpenArchive(dir.Write("skin.zip", zip), reporter));
    std::vector<std::uint8_t> contents;
    // An index that lets later entries overwrite earlier ones would give "second". Only the lookup
    // settles on one: ItemNames still lists both, in package order.
    EXPECT_EQ(package.ReadItem("config/cg.txt", contents), SkinPackage::ReadStatus::Ok);
    EXPECT_EQ(Text(contents), "first");
    EXPECT_EQ(package.ItemNames(), (std::vector<std::string>{"config/cg.txt", "config/cg.txt", "a"}));
}

}  // namespace
