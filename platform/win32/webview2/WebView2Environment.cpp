#include "platform/win32/webview2/WebView2Environment.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/ComObject.h"
#include "platform/win32/WideText.h"
#include "platform/win32/webview2/WebView2Object.h"

namespace platform::win32 {

using namespace webview2;

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace {

// The feature level the engine is written for; the runtime refuses options
// without one.
constexpr const wchar_t* kTargetVersion = L"109.0.1518.78";

// COM strings handed to a caller must come from the task allocator, because the caller frees them
// with CoTaskMemFree. The size includes the terminator: 13 characters take 14 * 2 = 28 bytes.
// Empty text still allocates, so null means only that memory ran out.
LPWSTR CoTaskCopy(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

// What the engine asks of the runtime: read only by the runtime, so the setters
// are kept but change nothing the engine relies on.
class EnvironmentOptions final : public WebView2Object<ICoreWebView2EnvironmentOptions> {
public:
    explicit EnvironmentOptions(std::wstring arguments) : m_arguments(std::move(arguments)) {}

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return Give(m_arguments, value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return Keep(m_arguments, value); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return Give(m_language, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return Keep(m_language, value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return Give(m_target, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override { return Keep(m_target, value); }
    // Reports FALSE whatever the setter was given, since the setter discards its argument.
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
        if (!allow) return E_POINTER;
        *allow = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

private:
    static HRESULT Give(const std::wstring& text, LPWSTR* value) {
        if (!value) return E_POINTER;
        *value = CoTaskCopy(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Keep(std::wstring& text, LPCWSTR value) {
        // Null is stored as empty text, because a wstring must not be assigned from a null
        // pointer.
        text = value ? value : L"";
        return S_OK;
    }

    std::wstring m_arguments;
    std::wstring m_language;
    std::wstring m_target = kTargetVersion;
};

}  // namespace

// Shared by the environment and the runtime's completion handler, which may
// answer after the environment has gone.
struct WebView2Environment::Pending {
    WebView2Environment::Done done;
    ICoreWebView2Environment* environment = nullptr;
    // Set by the destructor; from then on Invoke neither calls done nor stores an environment,
    // which nobody would be left to release.
    bool abandoned = false;
};

namespace {

class EnvironmentCompleted final
    : public WebView2Object<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
public:
    explicit EnvironmentCompleted(std::shared_ptr<WebView2Environment::Pending> pending)
        : m_pending(std::move(pending)) {}

    HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* environment) override {
        WebView2Environment::Pending& pending = *m_pending;
        if (pending.abandoned || !pending.done) return S_OK;
        // The callback is moved out and the field cleared before the call, so a second Invoke does
        // nothing and Start can tell from the empty field that the outcome was already delivered.
        // The clearing is explicit because a moved-from object need not be empty.
        WebView2Environment::Done done = std::move(pending.done);
        pending.done = nullptr;
        if (FAILED(errorCode) || !environment) {
            // A success code with a null environment also counts as failure and is reported as
            // E_POINTER.
            done(false, "the runtime could not create its environment: " +
                            HresultText(FAILED(errorCode) ? errorCode : E_POINTER));
            return S_OK;
        }
        // The argument is only borrowed for this call, so a reference is taken to keep it; the
        // destructor releases it. It is stored before done runs, so that Get already works inside
        // the callback.
        environment->AddRef();
        pending.environment = environment;
        done(true, std::string());
        return S_OK;
    }

private:
    std::shared_ptr<WebView2Environment::Pending> m_pending;
};

}  // namespace

#pragma GCC diagnostic pop

std::string HresultText(HRESULT hr) {
    char text[16];
    // Eight padded digits, so E_FAIL gives 0x80004005; with prefix and terminator that is 11
    // characters, within the 16 available.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

WebView2Environment::WebView2Environment() : m_pending(std::make_shared<Pending>()) {}

WebView2Environment::~WebView2Environment() {
    m_pending->abandoned = true;
    if (m_pending->environment) m_pending->environment->Release();
    m_pending->environment = nullptr;
}

// On false, why holds the reason and done will not be called. On true, the outcome goes to done,
// possibly before Start returns.
bool WebView2Environment::Start(const WebView2Runtime& runtime, const Options& options, Done done,
                                std::string& why) {
    // The runtime's library finds its own dependencies beside itself. It stays
    // loaded: the runtime's objects live as long as the process.
    const HMODULE library =
        ::LoadLibraryExW(Utf8ToWide(runtime.library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        why = "the runtime's library does not load: " + runtime.library + " (error " +
              std::to_string(::GetLastError()) + ")";
        return false;
    }
    const auto create = reinterpret_cast<CreateWebViewEnvironmentWithOptionsInternal>(
        reinterpret_cast<void*>(::GetProcAddress(library, kEntryPointName)));
    if (!create) {
        why = "the runtime's library has no " + std::string(kEntryPointName) + ": " + runtime.library;
        return false;
    }
    // Stored before the call below, since the handler may run inside it and would ignore the
    // result if done were empty.
    m_pending->done = std::move(done);
    auto* environmentOptions = new EnvironmentOptions(options.gpu ? L"" : L"--disable-gpu");
    auto* handler = new EnvironmentCompleted(m_pending);
    const HRESULT hr = create(true, runtime.fixedFolder ? kFolderRuntime : kInstalledRuntime,
                              options.userDataFolder.c_str(), environmentOptions, handler);
    // Drops the references held since creation; whatever the runtime still needs is kept alive by
    // its own.
    environmentOptions->Release();
    handler->Release();
    // A failure the handler has already been told of is reported once, by it.
    if (FAILED(hr) && m_pending->done) {
        m_pending->done = nullptr;
        why = "the runtime could not create its environment: " + HresultText(hr);
        return false;
    }
    return true;
}

// Null until creation succeeds. No reference is added, so a caller that keeps the pointer beyond
// this object's life must call AddRef itself.
ICoreWebView2Environment* WebView2Environment::Get() const { return m_pending->environment; }

std::string WebView2Environment::BrowserVersion() const {
    LPWSTR version = nullptr;
    if (!m_pending->environment || FAILED(m_pending->environment->get_BrowserVersionString(&version)) || !version) {
        return "of unknown version";
    }
    return TakeCoTaskText(version);
}

}  // namespace platform::win32
