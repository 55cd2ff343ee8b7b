#pragma once

#include "platform/System.h"

namespace platform::win32 {

// The current user's hive, which a program run as invoker may write. A key
// "opens" when the user's key can be read and written, or, for a choice made
// before the settings moved there, when the machine's key can be read: its
// values are the fallback for names the user's key lacks, and the first write
// creates the user's key.
class Win32Registry : public platform::Registry {
public:
    bool OpenKey(const std::string& key) override;
    bool CreateKey(const std::string& key) override;
    bool ReadValue(const std::string& key, const std::string& name, std::size_t maxBytes,
                   std::string& value) override;
    bool WriteValue(const std::string& key, const std::string& name, const std::string& value) override;
};

}  // namespace platform::win32
