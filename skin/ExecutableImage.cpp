/*
 * Finds the first byte after a PE or ELF image, and how far a package appended there may reach.
 * The leading bytes choose the format, and the matching finder walks its headers through a
 * ByteReader, which refuses reads outside the file. Both finders set kind at once and valid last,
 * so an early return means a recognised but unusable image. A PE's end comes from its last section
 * header, with the certificate table as a further limit; an ELF's end is the maximum over its
 * headers and the pieces they name.
 */
#include "skin/ExecutableImage.h"

#include <algorithm>
#include <cstring>

namespace {

// Bounds-checked little- or big-endian reads; out-of-range reads fail.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size, bool bigEndian = false)
        : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

    // Subtracting after the first test keeps the range check from overflowing, however large the
    // offset is. A refused read leaves value untouched. The width may be at most 8, the size of
    // the result.
    bool Read(std::uint64_t offset, unsigned width, std::uint64_t& value) const {
        if (offset > m_size || width > m_size - offset) return false;
        value = 0;
        for (unsigned i = 0; i < width; ++i) {
            // For the bytes 12 34 (hex) and width 2, big-endian shifts by 8 and then 0, giving
            // 0x1234; little-endian shifts by 0 and then 8, giving 0x3412.
            const unsigned shift = 8 * (m_bigEndian ? width - 1 - i : i);
            value |= static_cast<std::uint64_t>(m_data[offset + i]) << shift;
        }
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_bigEndian;
};

constexpr std::uint64_t kPeHeaderOffsetField = 0x3C;
constexpr std::uint64_t kPeSectionCountField = 6;
constexpr std::uint64_t kPeOptionalMagicField = 24;
constexpr std::uint64_t kPe32PlusMagic = 0x20B;
constexpr std::uint64_t kPe32SectionTable = 0xF8;       // PE signature + file header + 224-byte optional header
constexpr std::uint64_t kPe32PlusSectionTable = 0x108;  // the same with the 240-byte 64-bit optional header
constexpr std::uint64_t kPeSectionHeaderSize = 40;
// Data directory entry 4 (security): file offset and size of the certificate table.
constexpr std::uint64_t kPe32SecurityEntry = 24 + 96 + 4 * 8;
// Counted from the PE signature: 24 bytes of signature and file header, 112 bytes of optional
// header before the directories (96 in the 32-bit layout), then four entries of 8 bytes.
constexpr std::uint64_t kPe32PlusSecurityEntry = 24 + 112 + 4 * 8;

// The package may only reach up to the certificate table, which must lie
// after the image and inside the file.
bool LimitByCertificateTable(const ByteReader& file, std::uint64_t peHeader, std::size_t size,
                             ExecutableImage& image) {
    // Relies on the caller having set kind, end and packageEnd already.
    const std::uint64_t entry =
        peHeader + (image.kind == ExecutableImage::Kind::Pe32Plus ? kPe32PlusSecurityEntry : kPe32SecurityEntry);
    std::uint64_t offset = 0, length = 0;
    if (!file.Read(entry, 4, offset) || !file.Read(entry + 4, 4, length)) return false;
    // No certificate table: packageEnd keeps the file size the caller gave it.
    if (offset == 0 && length == 0) return true;
    image.hasCertificateTable = true;
    // With an image end of 1000 and a file of 5000 bytes, a table at 4000 of length 1000 is
    // accepted and packageEnd becomes 4000; length 1001 would pass the end of the file and is
    // refused.
    if (offset < image.end || offset > size || length > size - offset) return false;
    image.packageEnd = offset;
    return true;
}

ExecutableImage FindPeEnd(const ByteReader& file, std::size_t size) {
    ExecutableImage image;
    image.kind = ExecutableImage::Kind::Pe32;
    std::uint64_t peHeader = 0, count = 0, magic = 0, rawSize = 0, rawOffset = 0;
    if (!file.Read(kPeHeaderOffsetField, 4, peHeader)) return image;
    // The refusal of zero sections also keeps count - 1 below from wrapping around.
    if (!file.Read(peHeader + kPeSectionCountField, 2, count) || count == 0) return image;
    // Any other magic is read as the 32-bit layout, as the product expects.
    if (file.Read(peHeader + kPeOptionalMagicField, 2, magic) && magic == kPe32PlusMagic) {
        image.kind = ExecutableImage::Kind::Pe32Plus;
    }
    const std::uint64_t table =
        image.kind == ExecutableImage::Kind::Pe32Plus ? kPe32PlusSectionTable : kPe32SectionTable;
    // A 32-bit image with its PE header at 0x80 and three sections has its last section header at
    // 0x80 + 0xF8 + 2 * 40 = 0x1C8. Raw size and raw offset stand 16 and 20 bytes into it.
    const std::uint64_t last = peHeader + table + (count - 1) * kPeSectionHeaderSize;
    if (!file.Read(last + 16, 4, rawSize) || !file.Read(last + 20, 4, rawOffset)) return image;
    // Both values were read as 32 bits, so their 64-bit sum cannot overflow.
    image.end = rawOffset + rawSize;
    image.packageEnd = size;
    image.valid = image.end <= size && LimitByCertificateTable(file, peHeader, size, image);
    return image;
}

// Field offsets of the ELF file header for the 32- and 64-bit classes.
struct ElfLayout {
    unsigned addr;  // width of an address or offset
    std::uint64_t phoff, shoff, phentsize, phnum, shentsize, shnum;
    std::uint64_t pOffset, pFilesz;  // inside a program header
    std::uint64_t shType, shOffset, shSize;  // inside a section header
};
constexpr ElfLayout kElf32{4, 0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30, 0x04, 0x10, 0x04, 0x10, 0x14};
constexpr ElfLayout kElf64{8, 0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C, 0x08, 0x20, 0x04, 0x18, 0x20};
constexpr std::uint64_t kSectionWithoutFileData = 8;  // SHT_NOBITS

// The end of one header table and of every piece of the file its entries name.
bool ExtendByTable(const ByteReader& file, std::uint64_t tableOffset, std::uint64_t entrySize,
                   std::uint64_t count, unsigned width, std::uint64_t offsetField,
                   std::uint64_t sizeField, std::uint64_t typeField, std::uint64_t& end) {
    // An empty table adds nothing, and its offset is not looked at.
    if (count == 0) return true;
    end = std::max(end, tableOffset + entrySize * count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = tableOffset + i * entrySize;
        std::uint64_t type = 0, offset = 0, length = 0;
        // A typeField of 0 means that the entries are not told apart by type; the program header
        // table is passed that way.
        if (typeField && !file.Read(entry + typeField, 4, type)) return false;
        if (!file.Read(entry + offsetField, width, offset) ||
            !file.Read(entry + sizeField, width, length)) {
            return false;
        }
        // Such a section (.bss, for one) takes up memory but no file bytes, so counting its size
        // could put the end too far out.
        if (typeField && type == kSectionWithoutFileData) continue;
        // With each at most half the range, the sum below cannot wrap around to a small end.
        if (offset > UINT64_MAX / 2 || length > UINT64_MAX / 2) return false;
        end = std::max(end, offset + length);
    }
    return true;
}

ExecutableImage FindElfEnd(const std::uint8_t* data, std::size_t size) {
    ExecutableImage image;
    image.kind = ExecutableImage::Kind::Elf;
    // 0x34 bytes is the 32-bit file header. Byte 4 gives the class (1 for 32-bit, 2 for 64-bit)
    // and byte 5 the byte order (1 little, 2 big).
    if (size < 0x34 || (data[4] != 1 && data[4] != 2) || (data[5] != 1 && data[5] != 2)) return image;
    const ElfLayout& layout = data[4] == 1 ? kElf32 : kElf64;
    const ByteReader file(data, size, data[5] == 2);

    std::uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
    if (!file.Read(layout.phoff, layout.addr, phoff) || !file.Read(layout.shoff, layout.addr, shoff) ||
        !file.Read(layout.phentsize, 2, phentsize) || !file.Read(layout.phnum, 2, phnum) ||
        !file.Read(layout.shentsize, 2, shentsize) || !file.Read(layout.shnum, 2, shnum)) {
        return image;
    }
    // Bounding the offsets here also keeps the table arithmetic from overflowing, as entry size
    // and count are 16-bit values.
    if (phoff > size || shoff > size) return image;

    // The file header itself, 52 or 64 bytes, is the least an image can take up.
    std::uint64_t end = layout.addr == 4 ? 0x34 : 0x40;
    if (!ExtendByTable(file, phoff, phentsize, phnum, layout.addr, layout.pOffset, layout.pFilesz, 0, end) ||
        !ExtendByTable(file, shoff, shentsize, shnum, layout.addr, layout.shOffset, layout.shSize,
                       layout.shType, end)) {
        return image;
    }
    image.end = end;
    image.packageEnd = size;
    image.valid = end <= size;
    return image;
}

}  // namespace

ExecutableImage FindExecutableImage(const std::uint8_t* data, std::size_t size) {
    // The literal is split because the E would otherwise be read as one more hex digit of the
    // escape.
    if (data && size >= 4 && std::memcmp(data, "\x7F" "ELF", 4) == 0) return FindElfEnd(data, size);
    if (data && size >= 2 && data[0] == 'M' && data[1] == 'Z') return FindPeEnd(ByteReader(data, size), size);
    return {};
}
