/*
 * Makes the input files of the tests: ZIP, PE, ELF and PNG data plus a small configuration, all
 * returned as byte strings. The executable images hold just the header fields that tell where the
 * image ends, written through one little-endian helper. Archives take a detour through a temporary
 * directory, because they are written to a path and then read back.
 */
#include "support/TestFiles.h"

#include <png.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "skintest-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(m_path, ignored);
}

std::string TempDir::Write(const std::string& name, const Bytes& contents) const {
    const fs::path path = fs::path(m_path) / name;
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return path.string();
}

Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Bytes MakeZip(const std::vector<std::pair<std::string, Bytes>>& members) {
    TempDir dir;
    const std::string path = dir.Path() + "/package.zip";
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("zipOpen failed");
    for (const auto& [name, contents] : members) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        if (!contents.empty()) zipWriteInFileInZip(zip, contents.data(), static_cast<unsigned>(contents.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's central directory, so it has to come before the file is read
    // back.
    zipClose(zip, nullptr);
    return ReadFileBytes(path);
}

namespace {
// Stores the lowest byte first and grows the buffer with zeros when the field lies past its end:
// 0x80 with width 4 becomes 80 00 00 00.
void Put(Bytes& bytes, std::size_t offset, std::uint64_t value, unsigned width) {
    if (bytes.size() < offset + width) bytes.resize(offset + width, '\0');
    for (unsigned i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}
}  // namespace

namespace {
Bytes MakePe(std::uint32_t imageEnd, std::uint16_t sectionCount, std::uint16_t machine, std::uint16_t magic,
             std::uint32_t sectionTable) {
    const std::uint32_t peHeader = 0x80;
    // With PE32 and three sections this is 0x80 + 0xF8 + 2 * 40 = 456. Only this last header is
    // filled in; the ones before it stay zero.
    const std::uint32_t lastSection = peHeader + sectionTable + (sectionCount - 1u) * 40u;
    Bytes image(std::max<std::uint32_t>(imageEnd, lastSection + 40), '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put(image, 0x3C, peHeader, 4);
    // The explicit length keeps the two zero bytes, at which the literal would otherwise end.
    image.replace(peHeader, 4, std::string("PE\0\0", 4));
    Put(image, peHeader + 4, machine, 2);
    Put(image, peHeader + 6, sectionCount, 2);
    Put(image, peHeader + 24, magic, 2);
    Put(image, lastSection + 20, 0x400, 4);
    // Raw offset 0x400 plus this size gives exactly imageEnd.
    Put(image, lastSection + 16, imageEnd - 0x400, 4);
    image.resize(imageEnd);
    return image;
}
}  // namespace

Bytes MakePe32(std::uint32_t imageEnd, std::uint16_t sectionCount) {
    return MakePe(imageEnd, sectionCount, 0x14C, 0x10B, 0xF8);
}

Bytes MakePe32Plus(std::uint32_t imageEnd, std::uint16_t sectionCount) {
    return MakePe(imageEnd, sectionCount, 0x8664, 0x20B, 0x108);
}

Bytes WithCertificateTable(Bytes pe, const Bytes& table) {
    // Without the casts a byte such as 0x80 could be sign-extended where char is signed and spoil
    // the offset.
    const std::uint32_t peHeader = static_cast<std::uint8_t>(pe[0x3C]) | static_cast<std::uint8_t>(pe[0x3D]) << 8;
    const bool pe32Plus = pe[peHeader + 24] == 0x0B && pe[peHeader + 25] == 0x02;
    // Directory entry 4, at 8 bytes an entry: 0x80 + 24 + 96 + 32 = 280 for PE32, 296 for PE32+.
    const std::uint32_t entry = peHeader + 24 + (pe32Plus ? 112 : 96) + 4 * 8;
    // The size before appending is the table's file offset.
    Put(pe, entry, pe.size(), 4);
    Put(pe, entry + 4, table.size(), 4);
    return pe + table;
}

Bytes MakeElf64(std::uint32_t imageEnd) {
    Bytes image(imageEnd, '\0');
    // The literal is split because the E would otherwise be read as part of the hex escape.
    image.replace(0, 4, "\x7F" "ELF");
    image[4] = 2;  // 64-bit
    image[5] = 1;  // little-endian
    Put(image, 0x20, 0x40, 8);     // e_phoff
    Put(image, 0x36, 56, 2);       // e_phentsize
    Put(image, 0x38, 1, 2);        // e_phnum
    Put(image, 0x40 + 0x08, 0, 8);  // p_offset
    Put(image, 0x40 + 0x20, imageEnd, 8);  // p_filesz
    // The fields written above reach byte 104, so a smaller image has grown and is cut back here.
    image.resize(imageEnd);
    return image;
}

Bytes MakePng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // This call only measures; the next one writes into the buffer and sets size to the bytes
    // used.
    png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr);
    Bytes png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr)) {
        throw std::runtime_error("png write failed");
    }
    png.resize(size);
    return png;
}

Bytes MinimalConfig() {
    return "[global]\r\ngameheader=/game/enter\r\nlinkCount=1\r\ntitle=Demo\r\n"
           "[link1]\r\nurl=http://127.0.0.1/login\r\ntype=4\r\nwidth=10\r\nheight=10\r\n";
}
