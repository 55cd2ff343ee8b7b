#pragma once

#include <mutex>
#include <string>

#include "platform/System.h"

namespace platform::gtk {

// The settings store as a key file: one group per key path, one entry per
// value name. Every call reads the file afresh and every change replaces it
// atomically (mode 0600), so two processes never see half a file. Values are
// bytes: anything outside printable ASCII, the space and the backslash are
// written as \xHH, so texts in any code page survive.
//
// Windows keeps these values machine-wide (HKEY_LOCAL_MACHINE); here they
// belong to the user, in $XDG_CONFIG_HOME/<appDir>/registry.ini.
class GtkRegistry : public platform::Registry {
public:
    explicit GtkRegistry(std::string filePath) : m_path(std::move(filePath)) {}
    // $XDG_CONFIG_HOME (default ~/.config)/<appDir>/registry.ini
    static std::string DefaultPath(const std::string& appDir);

    bool OpenKey(const std::string& key) override;
    bool CreateKey(const std::string& key) override;
    bool ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                   std::string& value) override;
    bool WriteValue(const std::string& key, const std::string& name, const std::string& value) override;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::mutex m_mutex;
};

}  // namespace platform::gtk
