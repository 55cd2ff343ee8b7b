#pragma once

#include <cstddef>
#include <cstdint>

// Where an executable image ends inside its file: a skin package is appended
// right there. Every header field is checked against the file size before use;
// a file that is not a well-formed image has no end (Kind::Unknown or
// valid == false).
struct ExecutableImage {
    enum class Kind { Unknown, Pe32, Pe32Plus, Elf };

    Kind kind = Kind::Unknown;
    bool valid = false;
    std::uint64_t end = 0;  // first byte after the image, <= file size when valid
    // A PE's security directory names its Authenticode certificate table. The
    // signature's hash skips that table, so no skin byte may come from it.
    bool hasCertificateTable = false;
    // Where an appended package must end: the certificate table's start, or
    // else the end of the file.
    std::uint64_t packageEnd = 0;
};

// PE: the end of the raw data of the last entry of the section table, the table
// taken to follow a 32-bit PE header with the standard optional header (or,
// for a 64-bit image, whose optional header says PE32+, the longer one). A
// certificate table that is not wholly inside the file after the image makes
// the image invalid.
// ELF (32 or 64 bit, either byte order): the furthest end of the file header, the
// program and section header tables, every segment and every section with file data.
ExecutableImage FindExecutableImage(const std::uint8_t* data, std::size_t size);
