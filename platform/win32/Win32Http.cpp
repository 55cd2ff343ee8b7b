#include "platform/win32/Win32Api.h"

#include "platform/win32/Win32Http.h"

#include <algorithm>

#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

namespace {
constexpr const char* kDefaultAgent = "Launcher";

class WinInetConnection : public HttpConnection {
public:
    WinInetConnection(InternetHandle session, InternetHandle request, int totalTimeoutMs)
        : m_session(std::move(session)), m_request(std::move(request)), m_totalTimeoutMs(totalTimeoutMs),
          m_started(::GetTickCount()) {}

    bool QueryStatus(int& status) override {
        DWORD code = 0;
        DWORD size = sizeof code;
        if (!::HttpQueryInfoA(m_request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                              nullptr)) {
            return false;
        }
        status = static_cast<int>(code);
        return true;
    }

    long Read(std::uint8_t* buffer, std::size_t size) override {
        // WinINet bounds each wait, not the whole transfer: the total is kept here.
        if (m_totalTimeoutMs > 0 && ::GetTickCount() - m_started > static_cast<DWORD>(m_totalTimeoutMs)) return -1;
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        if (!::InternetReadFile(m_request.Get(), buffer, want, &read)) return -1;
        return static_cast<long>(read);
    }

private:
    InternetHandle m_session;  // closed after the request (members end in reverse order)
    InternetHandle m_request;
    int m_totalTimeoutMs;
    DWORD m_started;
};

void SetTimeout(HINTERNET handle, DWORD option, int milliseconds) {
    if (milliseconds <= 0) return;
    DWORD value = static_cast<DWORD>(milliseconds);
    ::InternetSetOptionA(handle, option, &value, sizeof value);
}
}  // namespace

std::unique_ptr<HttpConnection> Win32Http::OpenUrl(const HttpRequest& request) {
    const char* agent = request.userAgent.empty() ? kDefaultAgent : request.userAgent.c_str();
    InternetHandle session(::InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session.IsValid()) return nullptr;
    SetTimeout(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, request.connectTimeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_SEND_TIMEOUT, request.totalTimeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, request.totalTimeoutMs);

    DWORD flags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_TRANSFER_BINARY;
    if (request.reload) flags |= INTERNET_FLAG_RELOAD;
    InternetHandle handle(::InternetOpenUrlA(session.Get(), request.url.c_str(), nullptr, 0, flags, 1));
    if (!handle.IsValid()) return nullptr;
    return std::make_unique<WinInetConnection>(std::move(session), std::move(handle), request.totalTimeoutMs);
}

}  // namespace platform::win32
