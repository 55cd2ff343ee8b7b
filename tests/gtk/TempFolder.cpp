/*
 * Gives a test a uniquely named folder and writes and reads files in binary mode, so line endings
 * stay as given; the path stays empty when the folder could not be made.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace gtktest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gtk_tests.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    // Locked files lose their write bits; removal needs none on POSIX.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Put(const std::string& name, const std::string& contents) const {
    const std::string path = File(name);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace gtktest
