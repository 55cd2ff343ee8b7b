#include "platform/win32/Win32Api.h"

#include "platform/win32/Win32Http.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "platform/win32/HandleOwner.h"
#include "platform/win32/SystemLibraries.h"

// WinINet runs asynchronously here: a blocking call bounds each single wait
// on the socket, not the request, so a server dripping a byte a second (in
// the headers or the body) would hold the caller for as long as it liked. The
// caller waits for each step with what is left of the total time instead.
namespace platform::win32 {

namespace {
constexpr const char* kDefaultAgent = "Launcher";
constexpr DWORD kChunkBytes = 16 * 1024;
// How often a waiting step looks whether the program is ending.
constexpr DWORD kStopCheckMs = 250;

void SetTimeout(HINTERNET handle, DWORD option, int milliseconds) {
    if (milliseconds <= 0) return;
    DWORD value = static_cast<DWORD>(milliseconds);
    WinInet()->InternetSetOptionA(handle, option, &value, sizeof value);
}

// The total time a request may take, counted from its start; 0: unbounded.
// A program that is ending has no time left.
class Deadline {
public:
    Deadline(int totalMs, std::function<bool()> stopRequested)
        : m_totalMs(totalMs > 0 ? static_cast<DWORD>(totalMs) : 0), m_started(::GetTickCount()),
          m_stopRequested(std::move(stopRequested)) {}
    // What is left (INFINITE when unbounded); false once the time is up.
    bool Left(DWORD& milliseconds) const {
        if (m_stopRequested && m_stopRequested()) return false;
        if (m_totalMs == 0) {
            milliseconds = INFINITE;
            return true;
        }
        const DWORD spent = ::GetTickCount() - m_started;
        if (spent >= m_totalMs) return false;
        milliseconds = m_totalMs - spent;
        return true;
    }

private:
    DWORD m_totalMs;
    DWORD m_started;
    std::function<bool()> m_stopRequested;
};

// What the caller and WinINet's threads share for one request: the completion
// of the pending step, and the memory a pending step writes into (a caller that
// gave up is gone by then). WinINet's reference ends with the request handle's
// last notice, INTERNET_STATUS_HANDLE_CLOSING.
class AsyncState {
public:
    AsyncState() : m_done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    AsyncState(const AsyncState&) = delete;
    AsyncState& operator=(const AsyncState&) = delete;

    bool IsValid() const { return m_done != nullptr; }
    void AddRef() { m_refs.fetch_add(1); }
    void Release() {
        if (m_refs.fetch_sub(1) == 1) delete this;
    }

    // Before each step that may pend.
    void Arm() {
        m_succeeded = false;
        ::ResetEvent(m_done);
    }
    // From the status callback.
    void Complete(bool succeeded) {
        m_succeeded = succeeded;
        ::SetEvent(m_done);
    }
    // The outcome of a step given what its call returned (called right after
    // it, for its last error): at once, or once it completes in time.
    bool Finish(BOOL returned, const Deadline& deadline) {
        if (returned) return true;
        if (::GetLastError() != ERROR_IO_PENDING) return false;
        // In short waits, so that an ending program is seen.
        for (DWORD left = 0; deadline.Left(left);) {
            if (::WaitForSingleObject(m_done, std::min(left, kStopCheckMs)) == WAIT_OBJECT_0) return m_succeeded;
        }
        return false;
    }

    DWORD available = 0;
    DWORD read = 0;
    std::uint8_t buffer[kChunkBytes];

private:
    ~AsyncState() {
        if (m_done) ::CloseHandle(m_done);
    }

    std::atomic<int> m_refs{1};
    std::atomic<bool> m_succeeded{false};
    HANDLE m_done;
};

struct ReleaseState {
    void operator()(AsyncState* state) const { state->Release(); }
};
using StateRef = std::unique_ptr<AsyncState, ReleaseState>;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
    auto* state = reinterpret_cast<AsyncState*>(context);
    if (!state) return;  // the session and connection handles carry no state
    if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
        // dwResult tells success; dwError is not always an error code (a data
        // query completes with the byte count there).
        const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
        state->Complete(result && result->dwResult != 0);
    } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
        state->Release();
    }
}

class WinInetConnection : public HttpConnection {
public:
    WinInetConnection(InternetHandle session, InternetHandle connection, InternetHandle request, StateRef state,
                      Deadline deadline)
        : m_session(std::move(session)), m_connection(std::move(connection)), m_request(std::move(request)),
          m_state(std::move(state)), m_deadline(deadline) {}

    bool QueryStatus(int& status) override {
        DWORD code = 0;
        DWORD size = sizeof code;
        if (!WinInet()->HttpQueryInfoA(m_request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size,
                              nullptr)) {
            return false;
        }
        status = static_cast<int>(code);
        return true;
    }

    // Only what has arrived is read: a read of a full buffer would wait for
    // the buffer to fill.
    long Read(std::uint8_t* buffer, std::size_t size) override {
        DWORD available = 0;
        if (!WaitForData(available)) return -1;
        if (available == 0) return 0;  // the end of the body
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>({size, available, kChunkBytes}));
        m_state->Arm();
        m_state->read = 0;
        if (!m_state->Finish(WinInet()->InternetReadFile(m_request.Get(), m_state->buffer, want, &m_state->read), m_deadline)) {
            return -1;
        }
        const DWORD read = std::min(m_state->read, want);
        std::memcpy(buffer, m_state->buffer, read);
        return static_cast<long>(read);
    }

private:
    bool WaitForData(DWORD& available) {
        for (;;) {
            DWORD left = 0;
            if (!m_deadline.Left(left)) return false;
            m_state->Arm();
            const BOOL now = WinInet()->InternetQueryDataAvailable(m_request.Get(), &m_state->available, 0, 0);
            if (now) {
                available = m_state->available;
                return true;
            }
            // Data came (or the body ended): asked again, the answer is immediate.
            if (!m_state->Finish(now, m_deadline)) return false;
        }
    }

    // Closed request first (members end in reverse order); WinINet lets go of
    // the state when the request's handle has closed.
    InternetHandle m_session;
    InternetHandle m_connection;
    InternetHandle m_request;
    StateRef m_state;
    Deadline m_deadline;
};

struct AddressParts {
    bool secure = false;
    INTERNET_PORT port = 0;
    std::string host;
    std::string path;  // with the query
};

bool SplitAddress(const std::string& url, AddressParts& parts) {
    URL_COMPONENTSA components{};
    components.dwStructSize = sizeof components;
    components.dwHostNameLength = 1;
    components.dwUrlPathLength = 1;
    components.dwExtraInfoLength = 1;
    if (!WinInet()->InternetCrackUrlA(url.c_str(), 0, 0, &components)) return false;
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) return false;
    if (!components.lpszHostName || components.dwHostNameLength == 0) return false;
    parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
    parts.port = components.nPort;
    parts.host.assign(components.lpszHostName, components.dwHostNameLength);
    if (components.lpszUrlPath) parts.path.assign(components.lpszUrlPath, components.dwUrlPathLength);
    if (components.lpszExtraInfo) parts.path.append(components.lpszExtraInfo, components.dwExtraInfoLength);
    parts.path = parts.path.substr(0, parts.path.find('#'));  // a fragment is never sent
    if (parts.path.empty()) parts.path = "/";
    return true;
}
}  // namespace

std::unique_ptr<HttpConnection> Win32Http::OpenUrl(const HttpRequest& request) {
    // Every WinINet call below and in the connection follows this check.
    if (!WinInet()) return nullptr;
    const Deadline deadline(request.totalTimeoutMs, m_stopRequested);
    AddressParts address;
    if (!SplitAddress(request.url, address)) return nullptr;

    const char* agent = request.userAgent.empty() ? kDefaultAgent : request.userAgent.c_str();
    InternetHandle session(WinInet()->InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC));
    if (!session.IsValid()) return nullptr;
    // Set before the children exist: they take the callback from their parent.
    if (WinInet()->InternetSetStatusCallbackA(session.Get(), OnStatus) == INTERNET_INVALID_STATUS_CALLBACK) return nullptr;
    SetTimeout(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, request.connectTimeoutMs);
    InternetHandle connection(WinInet()->InternetConnectA(session.Get(), address.host.c_str(), address.port, nullptr, nullptr,
                                                 INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.IsValid()) return nullptr;

    StateRef state(new AsyncState);
    if (!state->IsValid()) return nullptr;
    DWORD flags = INTERNET_FLAG_NO_UI;
    if (address.secure) flags |= INTERNET_FLAG_SECURE;
    if (request.reload) flags |= INTERNET_FLAG_RELOAD;
    const char* acceptTypes[] = {"*/*", nullptr};
    // WinINet's reference, let go at the handle's closing notice. Should the
    // handle not come, whether a notice was sent is unknown: the record is
    // left alone rather than freed twice.
    state->AddRef();
    InternetHandle handle(WinInet()->HttpOpenRequestA(connection.Get(), "GET", address.path.c_str(), nullptr, nullptr,
                                             acceptTypes, flags, reinterpret_cast<DWORD_PTR>(state.get())));
    if (!handle.IsValid()) return nullptr;
    SetTimeout(handle.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, request.connectTimeoutMs);
    SetTimeout(handle.Get(), INTERNET_OPTION_SEND_TIMEOUT, request.totalTimeoutMs);
    SetTimeout(handle.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, request.totalTimeoutMs);

    state->Arm();
    if (!state->Finish(WinInet()->HttpSendRequestA(handle.Get(), nullptr, 0, nullptr, 0), deadline)) return nullptr;
    return std::make_unique<WinInetConnection>(std::move(session), std::move(connection), std::move(handle),
                                               std::move(state), deadline);
}

}  // namespace platform::win32
