/*
 * Joins a plain executable and a ZIP package into one file, with the package starting right at the
 * end of the executable's image, where the client looks for it. AppendPackage maps and checks both
 * inputs before it creates the output, then writes the two one after the other and opens the
 * result as the client would. The first failing step ends the run with its reason in error, and a
 * failure once writing has begun also removes the output.
 */
#include "tools/skinpack/ExecutableAppender.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/MappedFile.h"
#include "skin/ExecutableImage.h"
#include "skin/SkinPackage.h"
#include "tools/skinpack/MessageCollector.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kConfigItem = "config/cg.txt";
constexpr std::uint64_t kPeHeaderOffsetField = 0x3C;
// "PE\0\0", then Machine, NumberOfSections and TimeDateStamp come first.
constexpr std::uint64_t kPeSymbolTableField = 12;

std::uint32_t ReadLe32(const MappedFile& file, std::uint64_t offset) {
    // Out of range reads as 0; for the symbol table field that means no table. Subtracting,
    // instead of adding 4 to the offset, keeps a huge offset from wrapping round.
    if (offset > file.Size() || file.Size() - offset < 4) return 0;
    const std::uint8_t* p = file.Data() + offset;
    // The bytes 00 02 01 00 give 0x00010200. The top byte is cast first because 0x80 shifted by 24
    // does not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// An unstripped PE build keeps its COFF symbol table after the last section,
// exactly where the client expects the package.
bool HasCoffSymbolsAfter(const MappedFile& exe, std::uint64_t imageEnd) {
    const std::uint32_t peHeader = ReadLe32(exe, kPeHeaderOffsetField);
    const std::uint32_t symbolTable = ReadLe32(exe, peHeader + kPeSymbolTableField);
    // With an image end of 5000, a table at 5000 counts and one at 4000 does not, as it starts
    // inside the image and does not explain the bytes after it.
    return symbolTable != 0 && symbolTable >= imageEnd;
}

std::string DescribeTrailingBytes(const std::string& exePath, const MappedFile& exe, const ExecutableImage& image) {
    // Needs image.end below the file size, which CheckExecutable has tested; otherwise the
    // unsigned subtraction would wrap.
    const std::string count = std::to_string(exe.Size() - image.end);
    SkinPackage existing;
    MessageCollector silent;
    if (existing.OpenExecutable(exePath, silent)) {
        return exePath + " already carries a skin package (" + count +
               " bytes after its image); append to the plain executable instead";
    }
    // Offset 0x3C leads to a PE header only in PE files, so ELF images skip the symbol table test.
    const bool pe = image.kind == ExecutableImage::Kind::Pe32 || image.kind == ExecutableImage::Kind::Pe32Plus;
    if (pe && HasCoffSymbolsAfter(exe, image.end)) {
        return exePath + " has " + count +
               " bytes after its last section: a COFF symbol table (an unstripped build); "
               "strip it (e.g. i686-w64-mingw32-strip) and append again";
    }
    return exePath + " has " + count +
           " bytes after its image end; the client would take them for the start of its package. "
           "Strip or rebuild it and append again";
}

bool CheckExecutable(const std::string& exePath, const MappedFile& exe, std::string& error) {
    const ExecutableImage image = FindExecutableImage(exe.Data(), exe.Size());
    if (image.kind == ExecutableImage::Kind::Unknown) {
        error = exePath + " is neither a PE32 nor an ELF executable";
        return false;
    }
    // Windows reads no byte after the certificate table, and the client no skin
    // inside it: bytes appended to a signed file are lost either way.
    if (image.hasCertificateTable) {
        error = exePath + " is already signed (it carries an Authenticode certificate table); "
                "appending must come before signing: append the package to the unsigned build, then sign the result";
        return false;
    }
    if (!image.valid) {
        error = exePath + ": the end of its executable image cannot be found (damaged or truncated headers)";
        return false;
    }
    // Trailing bytes would stand between the image and the new package; an image ending exactly at
    // the file size passes.
    if (image.end < exe.Size()) {
        error = DescribeTrailingBytes(exePath, exe, image);
        return false;
    }
    return true;
}

bool CheckPackage(const std::string& packagePath, std::string& error) {
    SkinPackage package;
    MessageCollector messages;
    if (package.OpenArchive(packagePath, messages)) return true;
    error = packagePath + " is not a readable ZIP package (" + messages.LastOr("cannot open it") + ")";
    return false;
}

bool MapInput(const std::string& path, MappedFile& file, std::string& error) {
    switch (file.Open(path)) {
        case MappedFile::Result::Ok:
            return true;
        case MappedFile::Result::OpenFailed:
            error = "cannot open " + path;
            return false;
        case MappedFile::Result::MappingFailed:
        case MappedFile::Result::ViewFailed:
            break;
    }
    error = path + " is empty or cannot be read";
    return false;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    // Compares the files themselves, so another spelling of an input's path or a link to it is
    // caught. An output that does not exist yet gives false.
    return fs::equivalent(a, b, ignored);
}

bool WriteOutput(const std::string& outPath, const MappedFile& exe, const MappedFile& package, std::string& error) {
    {
        // The block closes the stream before the mode is set and the file is read back. A failed
        // open or write leaves the stream in a failed state, so the one test at flush covers them.
        std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(exe.Data()), static_cast<std::streamsize>(exe.Size()));
        out.write(reinterpret_cast<const char*>(package.Data()), static_cast<std::streamsize>(package.Size()));
        if (!out.flush()) {
            error = "cannot write " + outPath;
            return false;
        }
    }
    std::error_code ec;
    // Replaces the mode whatever the umask left: read and execute for everyone, write for the
    // owner.
    fs::permissions(outPath, fs::perms(0755), fs::perm_options::replace, ec);
    if (ec) error = "cannot make " + outPath + " executable: " + ec.message();
    return !ec;
}

// Reads the result back the way the client reads its own file.
bool VerifyAsClient(const std::string& outPath, std::string& error) {
    SkinPackage package;
    MessageCollector messages;
    if (!package.OpenExecutable(outPath, messages)) {
        error = outPath + ": the client cannot open its package (" + messages.LastOr("cannot open it") + ")";
        return false;
    }
    std::vector<std::uint8_t> config;
    // An archive can open and still lack this item or hold it damaged, so the item itself is read
    // too.
    switch (package.ReadItem(kConfigItem, config)) {
        case SkinPackage::ReadStatus::Ok:
            return true;
        case SkinPackage::ReadStatus::Missing:
            error = outPath + ": the package has no " + kConfigItem + "; the client would not start";
            return false;
        case SkinPackage::ReadStatus::Damaged:
            break;
    }
    error = outPath + ": " + kConfigItem + " in the package is damaged";
    return false;
}
}  // namespace

bool AppendPackage(const std::string& exePath, const std::string& packagePath, const std::string& outPath,
                   std::string& error) {
    // Writing over an input would truncate the file it is being read from.
    if (SameFile(outPath, exePath) || SameFile(outPath, packagePath)) {
        error = outPath + " is one of the inputs; choose another output";
        return false;
    }
    MappedFile exe, package;
    // The order matters: CheckExecutable needs the mapping, and the output is not touched until
    // both inputs have passed.
    if (!MapInput(exePath, exe, error) || !CheckExecutable(exePath, exe, error) ||
        !CheckPackage(packagePath, error) || !MapInput(packagePath, package, error)) {
        return false;
    }
    if (WriteOutput(outPath, exe, package, error) && VerifyAsClient(outPath, error)) return true;
    std::error_code ignored;
    // Takes away a partial or unusable output; an error of the removal is dropped, so the message
    // in error stays the first cause.
    fs::remove(outPath, ignored);
    return false;
}
