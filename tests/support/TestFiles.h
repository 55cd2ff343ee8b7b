#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "skin/StartupReporter.h"

using Bytes = std::string;

// Collects start-up failures instead of showing them.
class RecordingReporter : public StartupReporter {
public:
    void ReportStartupFailure(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// A fresh directory under the test temp dir, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    // The path of a file in it (which need not exist).
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::string Write(const std::string& name, const Bytes& contents) const;

private:
    std::string m_path;
};

// A ZIP archive of the given (name, contents) members, deflated; a name ending
// in "/" is written as a directory entry.
Bytes MakeZip(const std::vector<std::pair<std::string, Bytes>>& members);

// A minimal PE32 image whose last section's raw data ends at imageEnd.
Bytes MakePe32(std::uint32_t imageEnd, std::uint16_t sectionCount = 3);
// The same for a 64-bit image: PE32+ optional header magic, longer header.
Bytes MakePe32Plus(std::uint32_t imageEnd, std::uint16_t sectionCount = 3);

// Signs a PE image the Authenticode way: its security directory names a
// certificate table of the given bytes, appended at the end of the file.
Bytes WithCertificateTable(Bytes pe, const Bytes& table);

// A minimal 64-bit little-endian ELF image (one segment) of imageEnd bytes.
Bytes MakeElf64(std::uint32_t imageEnd);

Bytes ReadFileBytes(const std::string& path);

// A PNG of the given straight-alpha BGRA pixels.
Bytes MakePng(int width, int height, const std::vector<std::uint32_t>& pixels);

// A small but complete configuration that passes every check of the client.
Bytes MinimalConfig();
