#pragma once

#include "platform/System.h"

namespace platform::win32 {

// HKEY_LOCAL_MACHINE. A key "opens" when it can be read and written: without
// the rights to change it, the program treats it as absent.
class Win32Registry : public platform::Registry {
public:
    bool OpenKey(const std::string& key) override;
    bool CreateKey(const std::string& key) override;
    bool ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                   std::string& value) override;
    bool WriteValue(const std::string& key, const std::string& name, const std::string& value) override;
};

}  // namespace platform::win32
