#pragma once

#include <string>

namespace gtktest {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes contents to the named file; returns its path.
    std::string Put(const std::string& name, const std::string& contents) const;

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);

}  // namespace gtktest
