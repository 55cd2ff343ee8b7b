#pragma once

#include <functional>

#include "platform/Http.h"

namespace platform::win32 {

// HTTP GET through WinINet with the system's proxy settings.
class Win32Http : public platform::Http {
public:
    std::unique_ptr<HttpConnection> OpenUrl(const HttpRequest& request) override;
    // Asked while a step waits: true gives the request up as an internet
    // error, so that a worker waiting on a silent server lets the program end.
    void SetStopCheck(std::function<bool()> stopRequested) { m_stopRequested = std::move(stopRequested); }

private:
    std::function<bool()> m_stopRequested;
};

}  // namespace platform::win32
