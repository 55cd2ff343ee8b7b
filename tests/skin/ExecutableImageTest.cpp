/*
 * Tests that FindExecutableImage tells PE32, PE32+ and ELF files apart and finds where the image
 * ends, so that what follows can be taken as an appended package. Most files are built in memory,
 * some are then patched at fixed header offsets, and Find hands their bytes to the parser. Kind
 * and valid come first; end and packageEnd are compared only for files expected to be valid.
 */
#include "skin/ExecutableImage.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

ExecutableImage Find(const Bytes& file) {
    return FindExecutableImage(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

// Writes the low byte first: 0x201 becomes 01 02 00 00. Bounds are not checked, so the file must
// reach offset + 4.
void PutLe32(Bytes& file, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<char>(value >> (8 * i));
}

TEST(ExecutableImage, PeEndsAtTheLastSectionsRawData) {
    // The 64-bit header is 16 bytes longer: read with the 32-bit layout, the
    // last section would be taken from the wrong bytes.
    struct Case { const char* what; Bytes file; ExecutableImage::Kind kind; };
    const Case cases[] = {
        {"PE32", MakePe32(0x1000) + "appended", ExecutableImage::Kind::Pe32},
        {"PE32+", MakePe32Plus(0x1000) + "appended", ExecutableImage::Kind::Pe32Plus},
    };
    for (const Case& c : cases) {
        const ExecutableImage image = Find(c.file);
        EXPECT_EQ(image.kind, c.kind) << c.what;
        EXPECT_TRUE(image.valid) << c.what;
        EXPECT_EQ(image.end, 0x1000u) << c.what;
    }
}

TEST(ExecutableImage, PackageOfASignedPeEndsWhereTheCertificateTableBegins) {
    struct Case { const char* what; Bytes file; bool valid; std::uint64_t packageEnd; };
    const Bytes table(0x200, 'C');
    const Bytes package(0x100, 'P');
    Bytes inImage = WithCertificateTable(MakePe32(0x1000) + package, table);
    // The PE header is at 0x80: 24 bytes of signature and file header, 96 of PE32 optional header,
    // then four 8-byte directory entries before the certificate one. In PE32+ the directories
    // start 16 bytes later.
    PutLe32(inImage, 0x80 + 24 + 96 + 32, 0x800);  // the table would start inside the last section
    Bytes pastEnd = WithCertificateTable(MakePe32(0x1000) + package, table);
    // The table begins at 0x1100 and the file ends at 0x1300, so a size of 0x201 reaches 0x1301.
    PutLe32(pastEnd, 0x80 + 24 + 96 + 32 + 4, 0x201);  // one byte longer than the file holds
    const Case cases[] = {
        {"unsigned PE32", MakePe32(0x1000) + package, true, 0x1100},
        {"PE32 signed after appending", WithCertificateTable(MakePe32(0x1000) + package, table), true, 0x1100},
        {"PE32+ signed after appending", WithCertificateTable(MakePe32Plus(0x1000) + package, table), true, 0x1100},
        {"signed PE32 without a package", WithCertificateTable(MakePe32(0x1000), table), true, 0x1000},
        {"table starting inside the image", inImage, false, 0},
        {"table past the end of the file", pastEnd, false, 0},
    };
    for (const Case& c : cases) {
        const ExecutableImage image = Find(c.file);
        EXPECT_EQ(image.valid, c.valid) << c.what;
        // Only the unsigned file is as short as 0x1100 bytes. The flag is expected for the two
        // damaged tables too, independent of valid.
        EXPECT_EQ(image.hasCertificateTable, c.file.size() > 0x1100) << c.what;
        if (!c.valid) continue;
        EXPECT_EQ(image.packageEnd, c.packageEnd) << c.what;
        EXPECT_EQ(image.end, 0x1000u) << c.what;
    }
}

TEST(ExecutableImage, DamagedPeHeadersHaveNoEnd) {
    struct Case { const char* what; Bytes file; };
    Bytes badLfanew = MakePe32(0x1000);
    // Adding the 24 bytes up to the optional header in 32 bits would wrap this to 8, which looks
    // like an offset inside the file.
    PutLe32(badLfanew, 0x3C, 0xFFFFFFF0u);
    Bytes noSections = MakePe32(0x1000);
    noSections[0x80 + 6] = noSections[0x80 + 7] = 0;
    Bytes tablePastEnd = MakePe32(0x1000);
    tablePastEnd[0x80 + 6] = static_cast<char>(0xFF);
    tablePastEnd[0x80 + 7] = static_cast<char>(0xFF);
    Bytes sectionPastEnd = MakePe32(0x1000);
    // Raw size in the third section header; added to the raw offset in 32 bits it could wrap to a
    // small number.
    PutLe32(sectionPastEnd, 0x80 + 0xF8 + 2 * 40 + 16, 0xFFFFFFF0u);
    const Case cases[] = {
        {"truncated before e_lfanew", Bytes("MZ", 2) + Bytes(20, '\0')},
        {"e_lfanew past the end", badLfanew},
        {"no sections", noSections},
        {"section table past the end", tablePastEnd},
        {"raw data past the end", sectionPastEnd},
        {"truncated inside the section table", MakePe32(0x1000).substr(0, 0x80 + 0xF8 + 50)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Find(c.file).valid) << c.what;
    }
}

TEST(ExecutableImage, ElfEndsAfterItsFurthestSegment) {
    const Bytes file = MakeElf64(0x300) + "appended";
    const ExecutableImage image = Find(file);
    EXPECT_EQ(image.kind, ExecutableImage::Kind::Elf);
    EXPECT_TRUE(image.valid);
    EXPECT_EQ(image.end, 0x300u);
}

TEST(ExecutableImage, RealElfExecutableEndsAtItsFileSize) {
    // Needs Linux's /proc. Linkers usually put a section header table behind the segments, so an
    // end taken from the segments alone would fall short.
    const Bytes self = ReadFileBytes("/proc/self/exe");
    const ExecutableImage image = Find(self);
    EXPECT_TRUE(image.valid);
    EXPECT_EQ(image.end, self.size());
}

TEST(ExecutableImage, DamagedElfHasNoEnd) {
    Bytes tooManyHeaders = MakeElf64(0x300);
    // Low byte of the program header count: 255 entries of 56 bytes cannot fit in 0x300 bytes.
    tooManyHeaders[0x38] = static_cast<char>(0xFF);
    Bytes segmentPastEnd = MakeElf64(0x300);
    // Top byte of the first segment's 64-bit file size: enormous, yet still positive if read as
    // signed.
    segmentPastEnd[0x40 + 0x20 + 7] = 0x7F;
    EXPECT_FALSE(Find(tooManyHeaders).valid);
    EXPECT_FALSE(Find(segmentPastEnd).valid);
    EXPECT_FALSE(Find(MakeElf64(0x300).substr(0, 0x30)).valid);
}

TEST(ExecutableImage, ForeignFilesAreUnknown) {
    EXPECT_EQ(Find("PK\3\4 a zip, not an executable").kind, ExecutableImage::Kind::Unknown);
    EXPECT_EQ(Find("").kind, ExecutableImage::Kind::Unknown);
}

}  // namespace
