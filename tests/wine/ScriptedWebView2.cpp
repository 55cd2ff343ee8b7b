// A scripted stand-in for the WebView2 runtime, for the Wine tests: the library
// run-wine-tests installs where its registry entries say the runtime is
// (<folder>\EBWebView\x64\EmbeddedBrowserWebView.dll), exporting the runtime's
// entry point, so that the client finds and starts it as it would the real one.
// It records what the client did, one UTF-8 line each, in the file named by
// SCRIPTED_WEBVIEW2_LOG; every method nobody scripted records "unexpected call"
// with its name and fails.
//
// SCRIPTED_WEBVIEW2_SCRIPT names a UTF-8 file of lines "WHAT ACTION ARGS..."
// (tab-separated):
//   entry fail HRESULT         the entry point itself fails with HRESULT
//   answered fail HRESULT      the entry point tells the handler HRESULT at once and fails with it
//   environment fail HRESULT   the environment's completion reports HRESULT
//   controller fail HRESULT    the controller's completion reports HRESULT
// Without a line the environment, then any controller asked for, is created.
// Completions come later, from the message loop of the calling thread, as the
// runtime's do.
#include "platform/win32/webview2/WebView2Abi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

using namespace platform::win32::webview2;

// Null becomes "(null)", so a log line tells a missing string from an empty one. The length is
// passed explicitly, so the measured size leaves out the terminator and the result holds just the
// text. Empty text measures 0 and skips the second call.
std::string Utf8(const wchar_t* text) {
    if (!text) return "(null)";
    const int length = static_cast<int>(wcslen(text));
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size) ::WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

// Gives an empty string for a variable that is unset, empty or too long. GetEnvironmentVariableW
// returns 0 in the first two cases and the needed size, terminator included, when the buffer is
// too small, so 1023 characters is the longest value accepted.
std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// The path is read on the first call and kept, so a later change of the variable has no effect.
// Without a path, or if the file can't be opened, the line is dropped silently. Opening and
// closing the file for each line leaves it readable at any moment, even if the process ends right
// after the call.
void Log(const std::string& line) {
    static const std::wstring path = Environment(L"SCRIPTED_WEBVIEW2_LOG");
    if (path.empty()) return;
    // FILE_APPEND_DATA without general write access makes each write land at the end of the file,
    // and OPEN_ALWAYS creates it when needed without truncating earlier lines.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

// "WHAT ACTION" -> the first argument, from the script.
std::map<std::string, std::string> LoadScript() {
    // A missing variable or unreadable file leaves the map empty, which makes every step succeed.
    std::map<std::string, std::string> script;
    const std::wstring path = Environment(L"SCRIPTED_WEBVIEW2_SCRIPT");
    FILE* file = path.empty() ? nullptr : ::_wfopen(path.c_str(), L"rb");
    if (!file) return script;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string text(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::string> fields;
        size_t start = 0;
        // Cuts at each tab; the rest after the last one is pushed below. For "controller", "fail",
        // "80004005" the tabs are at 10 and 15, so the loop yields the first two fields and leaves
        // start at 16 for the third.
        for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(text.substr(start, tab - start));
        }
        fields.push_back(text.substr(start));
        // Lines with fewer than three fields, blank ones included, are skipped, and fields past
        // the third are ignored. When a key appears twice, the later line wins.
        if (fields.size() >= 3) script[fields[0] + " " + fields[1]] = fields[2];
    }
    std::fclose(file);
    return script;
}

// The scripted failure of WHAT, or S_OK.
HRESULT ScriptedFailure(const char* what) {
    // The script is loaded once, at the first question, and stays fixed for the life of the
    // process.
    static const std::map<std::string, std::string> script = LoadScript();
    const auto found = script.find(std::string(what) + " fail");
    // Base 16 accepts the number with or without "0x". "80070005" sets the top bit, so the cast
    // gives a negative HRESULT that FAILED recognises; text that is no hexadecimal number gives 0,
    // which is S_OK.
    return found == script.end() ? S_OK : static_cast<HRESULT>(std::strtoul(found->second.c_str(), nullptr, 16));
}

// Completions run from the calling thread's message loop, after the call
// returned: a message posted to a window of that thread, which a busy queue
// still delivers (a timer's would wait until the queue is empty).
constexpr UINT kRunLaterMessage = WM_APP + 77;
// Steps waiting for their message, in the order they were queued. No lock guards the list, so
// queuing and running must happen on one thread.
std::vector<std::function<void()>> g_later;

LRESULT CALLBACK LaterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunLaterMessage) return ::DefWindowProcW(window, message, wParam, lParam);
    // The list is emptied before any step runs, because a step calls the client's handler, which
    // may queue another one, such as a controller request made inside the environment's
    // completion. Growing the list while iterating over it would invalidate the loop. The new step
    // waits for its own message.
    std::vector<std::function<void()>> due;
    due.swap(g_later);
    // One message runs everything due: after two quick calls to Later, the first message runs both
    // steps and the second finds nothing to do.
    for (const std::function<void()>& step : due) step();
    return 0;
}

HWND LaterWindow() {
    // Created on first use, the window belongs to the thread that made that call, and only that
    // thread's message loop can run the queued steps. HWND_MESSAGE keeps it invisible and out of
    // window enumeration.
    static const HWND window = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = LaterWindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ScriptedWebView2Later";
        ::RegisterClassW(&windowClass);
        return ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
    }();
    return window;
}

// The step must hold its own references to whatever it uses, since it runs after the caller has
// returned.
void Later(std::function<void()> step) {
    g_later.push_back(std::move(step));
    ::PostMessageW(LaterWindow(), kRunLaterMessage, 0, 0);
}

// Takes the parameter types without names, as the body uses none of them; #name puts the method's
// name into the log line.
#define UNEXPECTED(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return Unexpected(#name); }

// Supplies IUnknown and the logging of unexpected calls for an object with a single COM interface.
// The count starts at 1, a reference owned by whoever called new, and is a plain integer, so the
// object must stay on one thread.
template <class Interface>
class Scripted : public Interface {
public:
    explicit Scripted(const char* kind) : m_kind(kind) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Only IUnknown and the object's own interface are granted. A request for any other is
        // logged and refused, with the output already null.
        if (!::IsEqualGUID(iid, IID_IUnknown) && !::IsEqualGUID(iid, Interface::kIid)) {
            Log(std::string(m_kind) + " QueryInterface of another interface");
            return E_NOINTERFACE;
        }
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG remaining = --m_refs;
        if (remaining == 0) delete this;
        return remaining;
    }
    // Virtual so that the delete in Release destroys the derived object.
    virtual ~Scripted() = default;

protected:
    HRESULT Unexpected(const char* name) {
        Log(std::string("unexpected call ") + m_kind + "::" + name);
        return E_NOTIMPL;
    }
    // The pointer is kept without copying the text, so it must outlive the object; the derived
    // classes pass literals.
    const char* m_kind;

private:
    ULONG m_refs = 1;
};

class Controller final : public Scripted<ICoreWebView2Controller> {
public:
    Controller() : Scripted("controller") {}
    UNEXPECTED(get_IsVisible, BOOL*)
    UNEXPECTED(put_IsVisible, BOOL)
    UNEXPECTED(get_Bounds, RECT*)
    UNEXPECTED(put_Bounds, RECT)
    UNEXPECTED(get_ZoomFactor, double*)
    UNEXPECTED(put_ZoomFactor, double)
    UNEXPECTED(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_ZoomFactorChanged, EventRegistrationToken)
    UNEXPECTED(SetBoundsAndZoomFactor, RECT, double)
    UNEXPECTED(MoveFocus, COREWEBVIEW2_MOVE_FOCUS_REASON)
    UNEXPECTED(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_MoveFocusRequested, EventRegistrationToken)
    UNEXPECTED(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_GotFocus, EventRegistrationToken)
    UNEXPECTED(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_LostFocus, EventRegistrationToken)
    UNEXPECTED(add_AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_AcceleratorKeyPressed, EventRegistrationToken)
    UNEXPECTED(get_ParentWindow, HWND*)
    UNEXPECTED(put_ParentWindow, HWND)
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        return Unexpected("NotifyParentWindowPositionChanged");
    }
    // Only records the call. The object lives on until its last reference is released, and each
    // repeated Close adds another line.
    HRESULT STDMETHODCALLTYPE Close() override {
        Log("controller Close");
        return S_OK;
    }
    UNEXPECTED(get_CoreWebView2, ICoreWebView2**)
};

class Environment2 final : public Scripted<ICoreWebView2Environment> {
public:
    Environment2() : Scripted("environment") {}
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // Logged ahead of the handler check, so a request refused with E_POINTER also shows up.
        Log("environment CreateCoreWebView2Controller " + std::string(::IsWindow(parent) ? "window" : "no window"));
        if (!handler) return E_POINTER;
        // The lambda captures a bare pointer, and the client may drop its own reference once this
        // call returns. The Release at the end of the step balances this one.
        handler->AddRef();
        Later([handler] {
            const HRESULT failure = ScriptedFailure("controller");
            // With "controller fail 80070005" the call itself still returns S_OK; later the
            // handler receives 0x80070005 and a null controller.
            Controller* controller = FAILED(failure) ? nullptr : new Controller();
            Log(controller ? "controller created" : "controller failed " + Hex(static_cast<unsigned long>(failure)));
            handler->Invoke(failure, controller);
            // Drops the creation reference. The controller survives only if the handler took its
            // own during Invoke.
            if (controller) controller->Release();
            handler->Release();
        });
        return S_OK;
    }
    UNEXPECTED(CreateWebResourceResponse, IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse**)
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
        // As an array its sizeof covers the terminator: 13 characters plus 1, at 2 bytes each, is
        // 28 bytes to allocate and copy. The caller frees the copy with CoTaskMemFree.
        static const wchar_t kVersion[] = L"120.0.2210.91";
        if (!version) return E_POINTER;
        *version = static_cast<LPWSTR>(::CoTaskMemAlloc(sizeof kVersion));
        if (*version) std::memcpy(*version, kVersion, sizeof kVersion);
        Log("environment get_BrowserVersionString");
        return S_OK;
    }
    UNEXPECTED(add_NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler*,
               EventRegistrationToken*)
    UNEXPECTED(remove_NewBrowserVersionAvailable, EventRegistrationToken)
};

// The getter is passed as a member pointer, so one function reads any string option. Quotes mark a
// value that was read, which keeps an empty one ('') apart from "(no options)" and "(failed ...)".
std::string Option(IUnknown* options, HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*)) {
    ICoreWebView2EnvironmentOptions* typed = nullptr;
    if (!options || FAILED(options->QueryInterface(ICoreWebView2EnvironmentOptions::kIid,
                                                   reinterpret_cast<void**>(&typed)))) {
        return "(no options)";
    }
    LPWSTR value = nullptr;
    const HRESULT hr = (typed->*get)(&value);
    // The value is a separate allocation owned by this function, so the interface can go before
    // the text is converted.
    typed->Release();
    if (FAILED(hr)) return "(failed " + Hex(static_cast<unsigned long>(hr)) + ")";
    const std::string text = Utf8(value);
    ::CoTaskMemFree(value);
    return "'" + text + "'";
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, LPCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    Log("entry checkRunningInstance " + std::to_string(checkRunningInstance ? 1 : 0) + " runtimeType " +
        std::to_string(runtimeType) + " userDataFolder " + Utf8(userDataFolder) + " target " +
        Option(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion) + " arguments " +
        Option(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments));
    // Checked before the handler, so a scripted refusal is returned even for a null handler, and
    // it takes precedence over "answered".
    const HRESULT refused = ScriptedFailure("entry");
    if (FAILED(refused)) {
        Log("entry failed " + Hex(static_cast<unsigned long>(refused)));
        return refused;
    }
    if (!handler) return E_POINTER;
    const HRESULT answered = ScriptedFailure("answered");
    if (FAILED(answered)) {
        Log("entry answered and failed " + Hex(static_cast<unsigned long>(answered)));
        // Runs inside the call, while the caller's own reference keeps the handler alive, so no
        // AddRef is needed here.
        handler->Invoke(answered, nullptr);
        return answered;
    }
    handler->AddRef();
    // Nothing happens until the client pumps messages on this thread. The step follows the same
    // reference rules as the controller's: the handler is held until after Invoke, and the
    // environment's creation reference is dropped once the handler has had its chance to keep it.
    Later([handler] {
        const HRESULT failure = ScriptedFailure("environment");
        Environment2* environment = FAILED(failure) ? nullptr : new Environment2();
        Log(environment ? "environment created" : "environment failed " + Hex(static_cast<unsigned long>(failure)));
        handler->Invoke(failure, environment);
        if (environment) environment->Release();
        handler->Release();
    });
    return S_OK;
}
