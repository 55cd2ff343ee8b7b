#pragma once

#include "platform/Http.h"

namespace platform::win32 {

// HTTP GET through WinINet with the system's proxy settings.
class Win32Http : public platform::Http {
public:
    std::unique_ptr<HttpConnection> OpenUrl(const HttpRequest& request) override;
};

}  // namespace platform::win32
