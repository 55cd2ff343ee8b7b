#pragma once

#include <string>

// Signs the requests to the platform's services.
class Ccommon {
public:
    virtual ~Ccommon() = default;
    // MD5 of the text's bytes as 32 lowercase hexadecimal characters.
    static std::string Md5Hex(const std::string& text);
};
