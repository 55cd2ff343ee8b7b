// A scripted stand-in for the WebView2 runtime, for the Wine tests: the library
// run-wine-tests installs where its registry entries say the runtime is
// (<folder>\EBWebView\x64\EmbeddedBrowserWebView.dll), exporting the runtime's
// entry point, so that the client finds and starts it as it would the real one.
// It records what the client did, one UTF-8 line each, in the file named by
// SCRIPTED_WEBVIEW2_LOG; every method nobody scripted records "unexpected call"
// with its name and fails.
//
// It plays a browser whose pages come from a script. It runs no JavaScript, so
// in each document it also plays what the client's document scripts do there,
// for the scripts that were added (AddScriptToExecuteOnDocumentCreated) when
// the document was created, told apart by their text: the bridge (qvBridgeTopCall)
// greets with a fresh key and posts load, gone, external calls and results; the
// page-call half (qvbridge-call) runs page functions (each returns undefined;
// every one exists, but in a page of the host's own HTML only those it
// declares as "function NAME("); the external script (qvbridge-external) defines
// window.external with the names of its list; the input script (kind: 'input')
// posts the top document's right-button presses; a style sheet script
// (createElement('style')) is recorded. ExecuteScript plays the top document's
// call and the router (BridgeScripts.cpp), and the style sheet's script.
//
// SCRIPTED_WEBVIEW2_SCRIPT names a UTF-8 file of tab-separated lines.
// Creation:
//   entry fail HRESULT         the entry point itself fails with HRESULT
//   answered fail HRESULT      the entry point tells the handler HRESULT at once and fails with it
//   environment fail HRESULT   the environment's completion reports HRESULT
//   controller fail HRESULT    the controller's completion reports HRESULT
// Without them the environment, then any controller asked for, is created.
// Pages: "PATTERN ACTION ARGS..."; a navigation to an address containing
// PATTERN (the host's own NavigateToString pages: the pattern "(string)"):
//   frame URL [sandbox[=TOKENS]]
//                        the page holds a frame (a direct child) showing URL; sandboxed
//                        without allow-same-origin its document's origin is "null"
//   redirect URL         the server redirects the navigation to URL
//   fail STATUS COUNT    the next COUNT navigations fail: STATUS a WebErrorStatus name
//                        (CANNOT_CONNECT, TIMEOUT, ...) or an HTTP status 500..599 (the
//                        server's page loads, the navigation is no success)
// and, one by one after the page completed:
//   goto URL             the page navigates to URL (a link, a form, script)
//   external NAME ARG..  window.external.NAME(ARG..) in the top document: "i:5" a number,
//                        "s:text" a string
//   fromframe PART NAME ARG..
//                        the same from the frame whose address contains PART
//   forge PART NAME ARG..
//                        that frame's page greets again, as a frame of the game page's
//                        origin with a key of its own, and calls window.external.NAME(ARG..)
//                        with that key
//   rightclick X Y       a right button press and release at X,Y of the page
//   key VK               a key pressed and released while the page has the focus
//   syskey VK [alt]      the same as a system key (F10; with alt: Alt held)
//   reactivate           the top window loses activation to another and gets it back
//   click                a click on the page: the engine's window takes the focus
//   focus?               records which window has the focus: page, host or other
//   title? X Y W H       records a hash of that rectangle of the top window's picture
//   dialog KIND TEXT     the page opens a script dialog (alert, confirm, prompt, beforeunload)
//   popup URL            the page asks for a new window
//   crash                the page's process ends (once per line): ProcessFailed
// Completions and events come later, from the message loop of the calling
// thread, as the runtime's do: the answers to the client's calls first, then
// the pages' events, one in each turn of the loop.
#include "platform/win32/webview2/WebView2Abi.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

using namespace platform::win32::webview2;

// ---- text, the record, the script -------------------------------------------------

std::string Utf8(const wchar_t* text) {
    // Null gives an empty string, so callers can hand over optional text, such as the parameters
    // of a DevTools call, without checking it first.
    if (!text) return std::string();
    const int length = static_cast<int>(wcslen(text));
    // The first conversion measures and the second fills. The length is given instead of -1, so
    // the terminator is not counted: L"é" has length 1 and size 2, and the result holds exactly
    // those two bytes. An empty text has size 0 and skips the second call.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size) ::WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

// The inverse of Utf8, with the same measure-then-fill pair. The byte count comes from the string
// itself, so an embedded zero byte is carried over instead of ending the text.
std::wstring Wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    if (size) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

// A string the caller frees with CoTaskMemFree, as the runtime hands them out.
HRESULT GiveText(const std::string& text, LPWSTR* out) {
    // The getters of the event arguments pass their out pointer here unchecked, so this is where
    // their null case is answered.
    if (!out) return E_POINTER;
    const std::wstring wide = Wide(text);
    *out = static_cast<LPWSTR>(::CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
    // When the allocation fails the out pointer has already been set to null, so the caller has
    // nothing to free.
    if (!*out) return E_OUTOFMEMORY;
    // The terminator is copied too: "ab" takes (2 + 1) wide characters, 6 bytes on Windows.
    std::memcpy(*out, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

std::wstring EnvironmentVariable(const wchar_t* name) {
    wchar_t value[1024] = {};
    // The call returns the length without the terminator when the value fits, and the size needed,
    // terminator included, when it does not. A result of 1024 or more therefore means the buffer
    // was not filled. A value of 1023 characters is still read; a longer one counts as unset, as
    // does an empty one.
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// The record is opened, appended to and closed for each line. No handle stays open between lines,
// so what was written is in the file even if the process is ended abruptly afterwards. Without the
// variable, or when the file cannot be opened, the line is dropped silently and the browser plays
// on.
void Log(const std::string& line) {
    // Read once, at the first record; a later change of the variable has no effect in this
    // process.
    static const std::wstring path = EnvironmentVariable(L"SCRIPTED_WEBVIEW2_LOG");
    if (path.empty()) return;
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::string text = line;
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';  // one line per record
    }
    text += "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// Eight digits with leading zeros: S_OK reads 0x00000000. With the prefix and the terminator that
// is 11 characters of the 16.
std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

// The registry form with braces takes 38 characters and a terminator, so the buffer of 64 holds
// it.
std::string GuidText(REFIID iid) {
    wchar_t text[64] = {};
    ::StringFromGUID2(iid, text, 64);
    return Utf8(text);
}

std::string JsonText(const Json::Value& value) {
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

// The reader's error text is thrown away; callers go by the returned bool and then check the type
// of the value themselves, since a bare number or string can parse as well as an object.
bool ParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
}

// One line of the script after loading. LoadScript keeps a line only if it has at least two
// fields, so words[0], the action, can be read without a check; the arguments after it have to be
// counted by whoever uses them.
struct ScriptLine {
    std::string pattern;
    std::vector<std::string> words;  // the action and its arguments
};

// No variable or no readable file gives an empty script. Then creation succeeds, pages load with
// status 200 and nothing happens on them.
std::vector<ScriptLine> LoadScript() {
    std::vector<ScriptLine> lines;
    const std::wstring path = EnvironmentVariable(L"SCRIPTED_WEBVIEW2_SCRIPT");
    FILE* file = path.empty() ? nullptr : ::_wfopen(path.c_str(), L"rb");
    if (!file) return lines;
    // fgets takes at most 2047 bytes at a time, so a script line has to stay within that, its line
    // end included, to be read as one line.
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string text(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::string> fields;
        size_t start = 0;
        // Splits at each tab and keeps empty fields: "a", tab, tab, "b" gives "a", "" and "b".
        // What follows the last tab, or the whole line if it has none, is added after the loop.
        for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(text.substr(start, tab - start));
        }
        fields.push_back(text.substr(start));
        // Blank lines and lines without a tab have one field and are skipped. An empty pattern is
        // skipped as well, because find("") succeeds in every address and the line would apply to
        // every page.
        if (fields.size() < 2 || fields[0].empty()) continue;
        lines.push_back({fields[0], std::vector<std::string>(fields.begin() + 1, fields.end())});
    }
    std::fclose(file);
    return lines;
}

// Loaded at first use and never changed afterwards. Queued steps hold pointers to its lines, and
// the failure counts and the crash set use those pointers as identities, so the vector must not be
// reloaded or grown.
const std::vector<ScriptLine>& TheScript() {
    static const std::vector<ScriptLine> script = LoadScript();
    return script;
}

// These four words are reserved as patterns. LinesFor skips their lines, so an address that
// happens to contain "controller" does not pick up a creation failure as a page action.
bool IsCreationStep(const std::string& pattern) {
    return pattern == "entry" || pattern == "answered" || pattern == "environment" || pattern == "controller";
}

// The scripted failure of a creation step, or S_OK.
HRESULT ScriptedFailure(const char* what) {
    // The first matching line wins. The number is read as hexadecimal, with or without 0x, and
    // through an unsigned type because failures have the high bit set: 80004005 becomes the
    // negative HRESULT E_FAIL. A value without that bit would pass the callers' FAILED tests as a
    // success.
    for (const ScriptLine& line : TheScript()) {
        if (line.pattern == what && line.words[0] == "fail" && line.words.size() >= 2) {
            return static_cast<HRESULT>(std::strtoul(line.words[1].c_str(), nullptr, 16));
        }
    }
    return S_OK;
}

// The page lines of one verb for an address (or "(string)").
std::vector<const ScriptLine*> LinesFor(const std::string& address, const char* verb) {
    // Patterns match as substrings, not as wildcards, and the result keeps the order of the file,
    // which is the order in which a page's actions are played. A null verb selects the lines of
    // all verbs.
    std::vector<const ScriptLine*> found;
    for (const ScriptLine& line : TheScript()) {
        if (IsCreationStep(line.pattern) || address.find(line.pattern) == std::string::npos) continue;
        if (!verb || line.words[0] == verb) found.push_back(&line);
    }
    return found;
}

// ---- later: from the calling thread's message loop ----------------------------------

// The answers to the client's calls come before the pages' events; one step
// per turn of the loop, so that what the client posts meanwhile comes first.
// A message to a window of that thread, which a busy queue still delivers.
// While a step runs, only answers are posted for: a client waiting in a loop
// of its own inside the step gets them; the pages' events wait for the step's end.
constexpr UINT kRunLaterMessage = WM_APP + 77;
// Completions that answer a call of the client. They are taken before g_events, so a reply queued
// after an event step still runs ahead of it.
std::deque<std::function<void()>> g_replies;
// What the pages do unasked: navigation stages, frames, load messages and scripted actions. First
// in, first out; several sequences below depend on that order.
std::deque<std::function<void()>> g_events;
// True while one kRunLaterMessage is on its way. It keeps a single message outstanding however
// many steps are queued, which spreads the steps over separate turns of the loop.
bool g_posted = false;
int g_running = 0;  // steps under way, one inside the other

HWND LaterWindow();

// Called after each push and after each step. With a step under way, waiting events alone are not
// due. If posting fails, g_posted stays false and the next push tries again.
void Kick() {
    const bool due = !g_replies.empty() || (g_running == 0 && !g_events.empty());
    if (!g_posted && due) g_posted = ::PostMessageW(LaterWindow(), kRunLaterMessage, 0, 0) != FALSE;
}

LRESULT CALLBACK LaterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kRunLaterMessage) return ::DefWindowProcW(window, message, wParam, lParam);
    // Cleared before the step runs. If the client pumps messages inside the step and waits there
    // for a reply, Kick has to be able to post again; with the flag still set that wait would not
    // end.
    g_posted = false;
    // Inside a running step the reply queue is chosen even when it is empty, so a nested message
    // loop cannot start the next page event in the middle of the current one.
    std::deque<std::function<void()>>& queue = !g_replies.empty() || g_running ? g_replies : g_events;
    if (!queue.empty()) {
        // The step is moved out and popped before it is called. It may push to the same queue, and
        // a nested loop may pop from it, so neither the front element nor its place can be relied
        // on during the call.
        const std::function<void()> step = std::move(queue.front());
        queue.pop_front();
        ++g_running;
        step();
        // The count drops before the Kick below, otherwise events held back during this step would
        // not be seen as due and would stay in the queue.
        --g_running;
    }
    Kick();
    return 0;
}

// A message-only window, made at first use. Its messages go to the thread that created it, so
// steps run on the thread that first queued one, and that thread must pump messages for anything
// to happen.
HWND LaterWindow() {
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

// For completions of the client's own calls. The handler is thus not invoked from inside the call
// that was given it, and the client sees the call return first.
void Reply(std::function<void()> step) {
    g_replies.push_back(std::move(step));
    Kick();
}

// For what pages do by themselves. Such a step starts only with no reply waiting and no other step
// running.
void Later(std::function<void()> step) {
    g_events.push_back(std::move(step));
    Kick();
}

// ---- COM objects ------------------------------------------------------------------------

#define UNEXPECTED(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return Unexpected(#name); }
// For methods without parameters. Both macros define an override that records its own name through
// Unexpected and returns E_NOTIMPL, so a client that starts to use another method shows up in the
// record instead of crashing on a missing entry.
#define UNEXPECTED0(name) \
    HRESULT STDMETHODCALLTYPE name() override { return Unexpected(#name); }

// The common COM part of the objects here: identity, reference count and the record of calls
// nobody scripted. An object starts with one reference, which belongs to whoever wrote new; that
// code has to Release it or keep it on purpose. The count is a plain integer, so an object has to
// stay on one thread.
template <class Interface>
class Scripted : public Interface {
public:
    explicit Scripted(std::string kind) : m_kind(std::move(kind)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Asking for an interface that is not offered is recorded with its id, not only refused,
        // so the record shows what a newer client probes for.
        if (!::IsEqualGUID(iid, IID_IUnknown) && !Offers(iid)) {
            Log(m_kind + " QueryInterface of another interface " + GuidText(iid));
            return E_NOINTERFACE;
        }
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is copied first, because the member is gone once the object has deleted
        // itself.
        const ULONG remaining = --m_refs;
        if (remaining == 0) delete this;
        return remaining;
    }
    // Virtual, so that the delete in Release also destroys the members of the derived class.
    virtual ~Scripted() = default;

protected:
    // Classes that implement a later version of an interface override this to accept the earlier
    // ids as well. The same pointer serves for them, since the later interface derives from the
    // earlier one.
    virtual bool Offers(REFIID iid) const { return ::IsEqualGUID(iid, Interface::kIid); }
    HRESULT Unexpected(const char* name) {
        Log("unexpected call " + m_kind + "::" + name);
        return E_NOTIMPL;
    }
    std::string m_kind;

private:
    ULONG m_refs = 1;
};

// One counter for the events of all views and frames. A token therefore cannot match a handler in
// another list by chance, and 0 is not given out, since the first token is 1.
__int64 g_lastToken = 0;

// The handlers added to one event; each is held until removed or the view is closed.
template <class Handler>
class EventList {
public:
    EventList(std::string owner, const char* name) : m_owner(std::move(owner)), m_name(name) {}
    // Takes a reference that lasts until Remove or Clear, so the caller may release its own right
    // after adding. Handlers are called in the order in which they were added.
    HRESULT Add(Handler* handler, EventRegistrationToken* token) {
        if (!handler || !token) return E_POINTER;
        handler->AddRef();
        token->value = ++g_lastToken;
        m_list.push_back({token->value, handler});
        Log(m_owner + " add " + m_name);
        return S_OK;
    }
    // The entry leaves the list before the handler is released, because that release may destroy
    // the handler and run client code that comes back to this list. An unknown token still returns
    // S_OK; the record tells whether it came after Close, which has emptied the lists, or was not
    // given out at all.
    HRESULT Remove(EventRegistrationToken token, bool closed) {
        for (auto at = m_list.begin(); at != m_list.end(); ++at) {
            if (at->first != token.value) continue;
            Handler* handler = at->second;
            m_list.erase(at);
            Log(m_owner + " remove " + m_name);
            handler->Release();
            return S_OK;
        }
        Log(m_owner + " remove " + m_name + (closed ? " after Close" : " of a token never given"));
        return S_OK;
    }
    template <class... Arguments>
    void Fire(Arguments... arguments) {
        const auto handlers = m_list;  // a handler may remove itself
        // Each handler of the snapshot gets a reference of its own. If handler A removes handler B
        // while the event is running, B is still invoked this once and then let go, instead of
        // being called after its destruction.
        for (const auto& entry : handlers) entry.second->AddRef();
        for (const auto& entry : handlers) {
            entry.second->Invoke(arguments...);
            entry.second->Release();
        }
    }
    // At Close: the names of those still added.
    std::string Clear() {
        // The name appears once, however many handlers are left, and begins with a space so that
        // Close can string the lists together: " NavigationStarting ContentLoading".
        const std::string left = m_list.empty() ? std::string() : std::string(" ") + m_name;
        for (const auto& entry : m_list) entry.second->Release();
        m_list.clear();
        return left;
    }
    bool Empty() const { return m_list.empty(); }

private:
    std::string m_owner;
    const char* m_name;
    std::vector<std::pair<__int64, Handler*>> m_list;
};

// ---- event arguments -----------------------------------------------------------------

class NavigationStartingArgs final : public Scripted<ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationStartingArgs(std::string uri, bool user, bool redirected, UINT64 id)
        : Scripted("navigation starting"), m_uri(std::move(uri)), m_user(user), m_redirected(redirected), m_id(id) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return GiveText(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { return Give(m_user, user); }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) override { return Give(m_redirected, redirected); }
    UNEXPECTED(get_RequestHeaders, ICoreWebView2HttpRequestHeaders**)
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return Give(m_cancel, cancel); }
    // Only notes the wish. The view reads it through Cancelled once all handlers have run, so the
    // last handler to set it decides.
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
        m_cancel = cancel != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = m_id;
        return S_OK;
    }
    bool Cancelled() const { return m_cancel; }

private:
    static HRESULT Give(bool value, BOOL* out) {
        if (!out) return E_POINTER;
        *out = value ? TRUE : FALSE;
        return S_OK;
    }
    std::string m_uri;
    bool m_user, m_redirected, m_cancel = false;
    UINT64 m_id;
};

// Used with true for the engine's error page in WebView::Fail and with false for real documents,
// both of the top window and of frames.
class ContentLoadingArgs final : public Scripted<ICoreWebView2ContentLoadingEventArgs> {
public:
    ContentLoadingArgs(bool errorPage, UINT64 id) : Scripted("content loading"), m_errorPage(errorPage), m_id(id) {}
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* errorPage) override {
        if (!errorPage) return E_POINTER;
        *errorPage = m_errorPage ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = m_id;
        return S_OK;
    }

private:
    bool m_errorPage;
    UINT64 m_id;
};

// Implements the second version of the interface, which adds the HTTP status. The status is 0
// where no server's page was loaded, that is for cancelled navigations and connection failures.
class NavigationCompletedArgs final : public Scripted<ICoreWebView2NavigationCompletedEventArgs2> {
public:
    NavigationCompletedArgs(bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, UINT64 id, int http)
        : Scripted("navigation completed"), m_success(success), m_status(status), m_id(id), m_http(http) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override {
        if (!success) return E_POINTER;
        *success = m_success ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override {
        if (!status) return E_POINTER;
        *status = m_status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override {
        if (!id) return E_POINTER;
        *id = m_id;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* status) override {
        if (!status) return E_POINTER;
        *status = m_http;
        return S_OK;
    }

protected:
    bool Offers(REFIID iid) const override {
        // A client that knows only the first version has to get the object too; it is then used
        // without the HTTP status.
        return ::IsEqualGUID(iid, ICoreWebView2NavigationCompletedEventArgs::kIid) ||
               ::IsEqualGUID(iid, ICoreWebView2NavigationCompletedEventArgs2::kIid);
    }

private:
    bool m_success;
    COREWEBVIEW2_WEB_ERROR_STATUS m_status;
    UINT64 m_id;
    int m_http;
};

class WebMessageArgs final : public Scripted<ICoreWebView2WebMessageReceivedEventArgs> {
public:
    WebMessageArgs(std::string source, std::string text)
        : Scripted("web message"), m_source(std::move(source)), m_text(std::move(text)) {}
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return GiveText(m_source, source); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
        // The documents post strings, so the JSON form is a quoted string and not an object: the
        // text {"kind":"load"} comes out as "{\"kind\":\"load\"}". TryGetWebMessageAsString gives
        // the text without that extra layer.
        return GiveText(JsonText(Json::Value(m_text)), json);
    }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override { return GiveText(m_text, text); }

private:
    std::string m_source, m_text;
};

class ProcessFailedArgs final : public Scripted<ICoreWebView2ProcessFailedEventArgs> {
public:
    explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : Scripted("process failed"), m_kind(kind) {}
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }

private:
    // Hides the text member of the same name in Scripted, which the base class goes on using for
    // its records.
    COREWEBVIEW2_PROCESS_FAILED_KIND m_kind;
};

class AcceleratorKeyArgs final : public Scripted<ICoreWebView2AcceleratorKeyPressedEventArgs> {
public:
    AcceleratorKeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool alt)
        : Scripted("accelerator key"), m_kind(kind), m_key(key) {
        // Covers the plain and the system form of a release; everything below that differs between
        // press and release hangs on it.
        const bool up = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;
        m_status.RepeatCount = 1;
        m_status.ScanCode = ::MapVirtualKeyW(key, 0 /* MAPVK_VK_TO_VSC */);
        m_status.IsMenuKeyDown = alt ? TRUE : FALSE;
        m_status.WasKeyDown = up ? TRUE : FALSE;
        m_status.IsKeyReleased = up ? TRUE : FALSE;
        // Built like the lParam of a key message: repeat count 1 in the low word, scan code from
        // bit 16, Alt in bit 29, previous state in bit 30, release in bit 31. With scan code 0x44
        // a press gives 0x00440001, a press with Alt 0x20440001 and a release 0xC0440001.
        m_lParam = static_cast<INT>(1u | (m_status.ScanCode << 16) | (alt ? 1u << 29 : 0u) |
                                    (up ? (1u << 30) | (1u << 31) : 0u));
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override {
        if (!key) return E_POINTER;
        *key = m_key;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) override {
        if (!lParam) return E_POINTER;
        *lParam = m_lParam;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) override {
        if (!status) return E_POINTER;
        *status = m_status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        if (!handled) return E_POINTER;
        *handled = m_handled ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        m_handled = handled != FALSE;
        return S_OK;
    }
    bool Handled() const { return m_handled; }

private:
    COREWEBVIEW2_KEY_EVENT_KIND m_kind;
    UINT m_key;
    INT m_lParam = 0;
    COREWEBVIEW2_PHYSICAL_KEY_STATUS m_status{};
    bool m_handled = false;
};

class ScriptDialogArgs final : public Scripted<ICoreWebView2ScriptDialogOpeningEventArgs> {
public:
    ScriptDialogArgs(std::string uri, COREWEBVIEW2_SCRIPT_DIALOG_KIND kind, std::string message)
        : Scripted("script dialog"), m_uri(std::move(uri)), m_kind(kind), m_message(std::move(message)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return GiveText(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) override {
        if (!kind) return E_POINTER;
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) override { return GiveText(m_message, message); }
    HRESULT STDMETHODCALLTYPE Accept() override {
        // WebView::Dialog reads this right after the event. Without the call the dialog is
        // recorded as left unanswered.
        m_accepted = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* text) override { return GiveText("", text); }
    HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* text) override { return GiveText(m_result, text); }
    HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR text) override {
        // A null text becomes an empty result. get_ResultText reads back what was stored here.
        m_result = Utf8(text);
        return S_OK;
    }
    UNEXPECTED(GetDeferral, ICoreWebView2Deferral**)
    bool Accepted() const { return m_accepted; }

private:
    std::string m_uri;
    COREWEBVIEW2_SCRIPT_DIALOG_KIND m_kind;
    std::string m_message, m_result;
    bool m_accepted = false;
};

class NewWindowArgs final : public Scripted<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit NewWindowArgs(std::string uri) : Scripted("new window"), m_uri(std::move(uri)) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return GiveText(m_uri, uri); }
    UNEXPECTED(put_NewWindow, ICoreWebView2*)
    UNEXPECTED(get_NewWindow, ICoreWebView2**)
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
        // Decides what WebView::RunAction records for a popup: handled by the client, or opened by
        // the engine.
        m_handled = handled != FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override {
        if (!handled) return E_POINTER;
        *handled = m_handled ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override {
        if (!user) return E_POINTER;
        *user = TRUE;
        return S_OK;
    }
    UNEXPECTED(GetDeferral, ICoreWebView2Deferral**)
    UNEXPECTED(get_WindowFeatures, ICoreWebView2WindowFeatures**)
    bool Handled() const { return m_handled; }

private:
    std::string m_uri;
    bool m_handled = false;
};

// ---- documents --------------------------------------------------------------------------

// The client's document scripts that were added when a document was created.
struct Scripts {
    bool bridge = false;
    bool pageCall = false;
    bool input = false;
    bool external = false;
    std::vector<std::string> names;  // window.external's
};

// A page's document as the view, its frames and queued steps see it. It is held by shared_ptr, so
// a step queued earlier can still look at it after the page has been replaced and find live false,
// instead of reading freed memory.
struct Document {
    std::string url;
    std::string origin;
    std::string key;  // the bridge's secret
    Scripts scripts;
    // Cleared when the page is replaced, crashes or is closed, or when the frame goes. Post sends
    // nothing for such a document, and its remaining actions are dropped.
    bool live = true;
    // The page functions a page of the host's own HTML declares
    // ("function NAME("); any other page has every function.
    bool ownHtml = false;
    // Looked at only when ownHtml is set; CallPage answers "unknown" for a name that is not in it.
    std::set<std::string> functions;
};

// A plain text scan, not a parser. "function go(a)" gives "go"; "function (x)" gives nothing
// because the name is empty, and "function go (" gives nothing because the bracket must follow the
// name directly. Names consist of letters, digits and underscores.
std::set<std::string> DeclaredFunctions(const std::string& html) {
    std::set<std::string> names;
    const std::string keyword = "function ";
    for (size_t at = html.find(keyword); at != std::string::npos; at = html.find(keyword, at + 1)) {
        size_t end = at + keyword.size();
        while (end < html.size() && (std::isalnum(static_cast<unsigned char>(html[end])) || html[end] == '_')) ++end;
        if (end < html.size() && html[end] == '(' && end > at + keyword.size()) {
            names.insert(html.substr(at + keyword.size(), end - at - keyword.size()));
        }
    }
    return names;
}

// scheme://host[:port] of an address; "null" where it has no origin of its own.
std::string OriginOf(const std::string& url) {
    // Addresses such as about:blank or data: have no "://", so the host's own HTML pages get the
    // origin "null".
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "null";
    // The search starts behind the "://", whose slashes would otherwise end the origin at once.
    // With no path, query or fragment the result is npos and the whole address is taken.
    const size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end);
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The default port is dropped and the case folded, so that differently written addresses
    // compare equal: under https, Host:443 becomes host, while Host:8080 becomes host:8080. Every
    // scheme other than https is treated as having port 80.
    const std::string defaultPort = origin.compare(0, 5, "https") == 0 ? ":443" : ":80";
    // The length test comes first, since the subtraction in the comparison would wrap around for a
    // text shorter than the port.
    if (origin.size() > defaultPort.size() &&
        origin.compare(origin.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0) {
        origin.resize(origin.size() - defaultPort.size());
    }
    return origin;
}

// Looks for one whole word in a space-separated list, without regard to case in the list; the
// wanted word has to be given in lower case. "Allow-Scripts allow-same-origin" contains
// "allow-same-origin", but "allow-same-origin-x" does not.
bool HasToken(const std::string& tokens, const std::string& wanted) {
    std::string lower;
    for (const char c : tokens) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t start = 0;
    while (start < lower.size()) {
        // The last word has no space behind it; min turns the npos of that search into the end of
        // the text.
        const size_t end = std::min(lower.find(' ', start), lower.size());
        if (lower.compare(start, end - start, wanted) == 0 && end - start == wanted.size()) return true;
        start = end + 1;
    }
    return false;
}

// Four random words in hex, as the bridge makes its key.
std::string NewKey() {
    // Static, so the sequence goes on from key to key and two documents made within the same clock
    // tick still get different ones. The words are written without leading zeros and joined by
    // dots.
    static unsigned state = ::GetTickCount() ^ ::GetCurrentProcessId();
    std::string key;
    for (int n = 0; n < 4; ++n) {
        state = state * 1664525u + 1013904223u;
        char word[16];
        std::snprintf(word, sizeof word, "%x", state);
        key += (n ? "." : "") + std::string(word);
    }
    return key;
}

// A script argument of the page: "i:5" a number, "s:text" (or plain) a string; tagged.
Json::Value Tagged(const std::string& word) {
    // Builds the form in which the bridge passes values: "i:5" gives t "i" and v 5, "s:5" gives t
    // "s" and the string "5". Plain text is taken whole, and "s:i:5" is the way to pass the string
    // "i:5". A number that does not parse becomes 0.
    Json::Value value(Json::objectValue);
    if (word.compare(0, 2, "i:") == 0) {
        value["t"] = "i";
        value["v"] = std::atoi(word.c_str() + 2);
    } else {
        value["t"] = "s";
        value["v"] = word.substr(word.compare(0, 2, "s:") == 0 ? 2 : 0);
    }
    return value;
}

// A word that is not in the table is read as a decimal status number, so the script can name
// statuses missing here. A misspelt name has no digits in front and gives 0.
COREWEBVIEW2_WEB_ERROR_STATUS ErrorStatusOf(const std::string& word) {
    static const struct {
        const char* name;
        COREWEBVIEW2_WEB_ERROR_STATUS status;
    } kStatuses[] = {
        {"SERVER_UNREACHABLE", COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE},
        {"TIMEOUT", COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT},
        {"CONNECTION_ABORTED", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED},
        {"CONNECTION_RESET", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET},
        {"DISCONNECTED", COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED},
        {"CANNOT_CONNECT", COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT},
        {"HOST_NAME_NOT_RESOLVED", COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED},
        {"OPERATION_CANCELED", COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED},
        {"REDIRECT_FAILED", COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED},
        {"UNEXPECTED_ERROR", COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR},
        {"CERTIFICATE_EXPIRED", COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED},
    };
    for (const auto& known : kStatuses) {
        if (word == known.name) return known.status;
    }
    return static_cast<COREWEBVIEW2_WEB_ERROR_STATUS>(std::atoi(word.c_str()));
}

// ---- settings ---------------------------------------------------------------------------

class Settings final : public Scripted<ICoreWebView2Settings2> {
public:
    explicit Settings(const std::string& owner) : Scripted(owner + " settings"), m_owner(owner) {}
// Makes getter, setter and field for one switch. The field starts as true, and every put is
// recorded, even one that changes nothing.
#define SETTING(name)                                                        \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override {             \
        if (!value) return E_POINTER;                                        \
        *value = m_##name ? TRUE : FALSE;                                    \
        return S_OK;                                                         \
    }                                                                        \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override {              \
        m_##name = value != FALSE;                                           \
        Log(m_owner + " settings " #name " " + (m_##name ? "TRUE" : "FALSE")); \
        return S_OK;                                                         \
    }                                                                        \
    bool m_##name = true;
    // Read when a document is created, so switching scripts off affects the next page and not the
    // current one. Web messages, script dialogs, context menus and the built-in error page are
    // looked up when the occasion arises. The status bar, DevTools, host object and zoom switches
    // are only stored and recorded.
    SETTING(IsScriptEnabled)
    SETTING(IsWebMessageEnabled)
    SETTING(AreDefaultScriptDialogsEnabled)
    SETTING(IsStatusBarEnabled)
    SETTING(AreDevToolsEnabled)
    SETTING(AreDefaultContextMenusEnabled)
    SETTING(AreHostObjectsAllowed)
    SETTING(IsZoomControlEnabled)
    SETTING(IsBuiltInErrorPageEnabled)
#undef SETTING
    HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* agent) override { return GiveText(m_agent, agent); }
    HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override {
        m_agent = Utf8(agent);
        Log(m_owner + " settings UserAgent " + m_agent);
        return S_OK;
    }

protected:
    bool Offers(REFIID iid) const override {
        return ::IsEqualGUID(iid, ICoreWebView2Settings::kIid) || ::IsEqualGUID(iid, ICoreWebView2Settings2::kIid);
    }

private:
    std::string m_owner;
    std::string m_agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120.0.2210.91";
};

// ---- frames -------------------------------------------------------------------------------

class WebView;

// A child frame of the top document. The view keeps the first reference for good, even after the
// frame has left its list, because queued steps carry plain Frame pointers and look at destroyed
// when they run.
class Frame final : public Scripted<ICoreWebView2Frame2> {
public:
    Frame(const std::string& owner, std::string url, bool sandboxed, std::string tokens)
        : Scripted(owner + " frame"),
          url(std::move(url)),
          sandboxed(sandboxed),
          tokens(std::move(tokens)),
          webMessages(owner, "frame WebMessageReceived"),
          contentLoading(owner, "frame ContentLoading"),
          destroyedEvents(owner, "frame Destroyed") {}
    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override { return GiveText("", name); }
    UNEXPECTED(add_NameChanged, ICoreWebView2FrameNameChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_NameChanged, EventRegistrationToken)
    UNEXPECTED(AddHostObjectToScriptWithOrigins, LPCWSTR, VARIANT*, UINT32, LPCWSTR*)
    UNEXPECTED(RemoveHostObjectFromScript, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler,
                                            EventRegistrationToken* token) override {
        // The three events kept here come from this class's own lists; closed is handed to Remove
        // so that the record can tell a late removal from a wrong token.
        return destroyedEvents.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) override {
        return destroyedEvents.Remove(token, closed);
    }
    HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyedNow) override {
        if (!destroyedNow) return E_POINTER;
        *destroyedNow = destroyed ? TRUE : FALSE;
        return S_OK;
    }
    UNEXPECTED(add_NavigationStarting, ICoreWebView2FrameNavigationStartingEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_NavigationStarting, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2FrameContentLoadingEventHandler* handler,
                                                 EventRegistrationToken* token) override {
        return contentLoading.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override {
        return contentLoading.Remove(token, closed);
    }
    UNEXPECTED(add_NavigationCompleted, ICoreWebView2FrameNavigationCompletedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_NavigationCompleted, EventRegistrationToken)
    UNEXPECTED(add_DOMContentLoaded, ICoreWebView2FrameDOMContentLoadedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_DOMContentLoaded, EventRegistrationToken)
    UNEXPECTED(ExecuteScript, LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*)
    UNEXPECTED(PostWebMessageAsJson, LPCWSTR)
    UNEXPECTED(PostWebMessageAsString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return webMessages.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
        return webMessages.Remove(token, closed);
    }

    // The frame element goes: its document first.
    void Destroy() {
        if (destroyed) return;
        // Set before the event fires, so a handler that asks IsDestroyed gets TRUE, and the
        // document can no longer post from inside that handler.
        destroyed = true;
        if (document) document->live = false;
        // Its arguments carry nothing: any IUnknown serves.
        destroyedEvents.Fire(static_cast<ICoreWebView2Frame*>(this), static_cast<IUnknown*>(this));
    }
    std::string Clear() {
        // Called by WebView::Close for the frames still on the page; the returned names become
        // part of its list of handlers left over.
        closed = true;
        return webMessages.Clear() + contentLoading.Clear() + destroyedEvents.Clear();
    }

    const std::string url;
    const bool sandboxed;
    const std::string tokens;
    std::shared_ptr<Document> document;  // none while its navigation was cancelled
    bool destroyed = false;
    // Not the same as destroyed: a frame is destroyed when its page goes, and closed when the
    // whole view was closed while the frame was still on the page.
    bool closed = false;
    EventList<ICoreWebView2FrameWebMessageReceivedEventHandler> webMessages;
    EventList<ICoreWebView2FrameContentLoadingEventHandler> contentLoading;
    EventList<ICoreWebView2FrameDestroyedEventHandler> destroyedEvents;

protected:
    bool Offers(REFIID iid) const override {
        return ::IsEqualGUID(iid, ICoreWebView2Frame::kIid) || ::IsEqualGUID(iid, ICoreWebView2Frame2::kIid);
    }
};

class FrameCreatedArgs final : public Scripted<ICoreWebView2FrameCreatedEventArgs> {
public:
    explicit FrameCreatedArgs(Frame* frame) : Scripted("frame created"), m_frame(frame) {}
    HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override {
        if (!frame) return E_POINTER;
        *frame = m_frame;
        // The caller gets a reference of its own. m_frame itself is borrowed, which holds because
        // the view does not release its frames.
        m_frame->AddRef();
        return S_OK;
    }

private:
    Frame* m_frame;
};

// ---- the web view: the pages, their documents, the bridge they play ------------------------

// The host's style sheets, added to documents and run in the current one.
constexpr const char* kStyleMarker = "createElement('style')";
constexpr HRESULT kInvalidState = static_cast<HRESULT>(0x8007139F);  // a call after Close
// Counts the navigations of all views and of their frames. Since the first id is 1, a view can use
// 0 to say that nothing is in progress.
std::uint64_t g_lastNavigation = 0;

LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One load on its way from Begin to Finish. Each queued step carries its own copy, so a redirect
// can change the address of its copy. The id stays the same across redirects, which is how Current
// recognises the load.
struct Navigation {
    std::uint64_t id = 0;
    std::string uri;
    bool fromString = false;  // the host's own HTML: its document is "about:blank"
    std::string html;
    bool redirected = false;
    bool pageInitiated = false;
    // Starting follows at most ten redirects, so two lines that point at each other end in a
    // loaded page and not in an endless loop.
    int redirects = 0;
};

class WebView final : public Scripted<ICoreWebView2_4> {
public:
    WebView(const std::string& name, HWND parent)
        : Scripted(name + " webview"),
          m_name(name),
          m_parent(parent),
          m_settings(new Settings(name)),
          m_navigationStarting(name, "NavigationStarting"),
          m_contentLoading(name, "ContentLoading"),
          m_navigationCompleted(name, "NavigationCompleted"),
          m_frameNavigationStarting(name, "FrameNavigationStarting"),
          m_webMessages(name, "WebMessageReceived"),
          m_processFailed(name, "ProcessFailed"),
          m_scriptDialogs(name, "ScriptDialogOpening"),
          m_newWindows(name, "NewWindowRequested"),
          m_frameCreated(name, "FrameCreated"),
          m_acceleratorKeys(name, "AcceleratorKeyPressed") {
        // Every view registers the class again. For the second view that fails because the class
        // exists, which leaves the existing class in place for the window created below.
        static const wchar_t* kClass = L"ScriptedWebView2Page";
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = PageWindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassW(&windowClass);
        // The engine's own window in the host's, visible and empty until given bounds.
        m_window = ::CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                     nullptr, windowClass.hInstance, nullptr);
        ::SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    const std::string& Name() const { return m_name; }

    // -- ICoreWebView2
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
        if (!settings) return E_POINTER;
        if (m_closed) return AfterClose("get_Settings");
        *settings = m_settings;
        // The view keeps its own reference to the settings; the caller gets another and has to
        // release it.
        m_settings->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override { return GiveText(m_source, uri); }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
        // A bad pointer is refused before the closed state is looked at. Otherwise S_OK only means
        // that the navigation was started; whether the page loads is told by the navigation
        // events.
        if (!uri) return E_POINTER;
        if (m_closed) return AfterClose("Navigate");
        Navigation navigation;
        navigation.uri = Utf8(uri);
        Log(m_name + " Navigate " + navigation.uri);
        Begin(navigation);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
        if (!html) return E_POINTER;
        if (m_closed) return AfterClose("NavigateToString");
        Navigation navigation;
        navigation.fromString = true;
        const std::string text = Utf8(html);
        navigation.html = text;
        // This long address is what NavigationStarting and the completion records carry. Once the
        // page is committed its address is "about:blank", and script lines find it by the pattern
        // "(string)".
        navigation.uri = "data:text/html;charset=utf-8;base64," + Base64(text);
        Log(m_name + " NavigateToString " + text);
        Begin(navigation);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return m_navigationStarting.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) override {
        return m_navigationStarting.Remove(token, m_closed);
    }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                 EventRegistrationToken* token) override {
        return m_contentLoading.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) override {
        return m_contentLoading.Remove(token, m_closed);
    }
    UNEXPECTED(add_SourceChanged, ICoreWebView2SourceChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_SourceChanged, EventRegistrationToken)
    UNEXPECTED(add_HistoryChanged, ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_HistoryChanged, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        return m_navigationCompleted.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) override {
        return m_navigationCompleted.Remove(token, m_closed);
    }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                          EventRegistrationToken* token) override {
        return m_frameNavigationStarting.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override {
        return m_frameNavigationStarting.Remove(token, m_closed);
    }
    UNEXPECTED(add_FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_FrameNavigationCompleted, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                                      EventRegistrationToken* token) override {
        return m_scriptDialogs.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override {
        return m_scriptDialogs.Remove(token, m_closed);
    }
    UNEXPECTED(add_PermissionRequested, ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_PermissionRequested, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                EventRegistrationToken* token) override {
        return m_processFailed.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) override {
        return m_processFailed.Remove(token, m_closed);
    }
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
        if (!script) return E_POINTER;
        if (m_closed) return AfterClose("AddScriptToExecuteOnDocumentCreated");
        // The text is sorted once, here. The script takes effect in documents created from now on;
        // the current document keeps the set it was created with.
        AddedScript added = Classify(Utf8(script));
        // Ids are "1", "2" and so on within one view and are not reused after a removal.
        added.id = std::to_string(++m_lastScript);
        Log(m_name + " script " + added.id + " added: " + added.description);
        m_scripts.push_back(added);
        if (handler) {
            // The handler is held until the reply has run, since the caller may release its own
            // reference as soon as this call returns. The id is captured by value for the same
            // reason.
            handler->AddRef();
            const std::wstring id = Wide(added.id);
            Reply([handler, id] {
                handler->Invoke(S_OK, id.c_str());
                handler->Release();
            });
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override {
        // Documents that already exist keep the scripts they were created with. An id that is not
        // found is recorded and still answered with S_OK.
        const std::string wanted = Utf8(id);
        for (auto at = m_scripts.begin(); at != m_scripts.end(); ++at) {
            if (at->id != wanted) continue;
            Log(m_name + " script " + wanted + " removed: " + at->description);
            m_scripts.erase(at);
            return S_OK;
        }
        Log(m_name + " script " + wanted + " removed, which was never added");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
        if (!script) return E_POINTER;
        if (m_closed) return AfterClose("ExecuteScript");
        const std::string text = Utf8(script);
        if (handler) handler->AddRef();
        // The script runs when the reply is played, against the document that is on top at that
        // moment, which may be a newer one than at the time of the call. A view closed in between
        // gives "null", and the handler is invoked all the same, so a client counting its answers
        // does not wait for ever.
        Reply([this, text, handler] {
            const std::string result = m_closed ? "null" : RunScript(text);
            if (!handler) return;
            handler->Invoke(S_OK, Wide(result).c_str());
            handler->Release();
        });
        return S_OK;
    }
    UNEXPECTED(CapturePreview, int, IStream*, ICoreWebView2CapturePreviewCompletedHandler*)
    HRESULT STDMETHODCALLTYPE Reload() override {
        if (m_closed) return AfterClose("Reload");
        Log(m_name + " Reload " + m_source);
        // Starts from what was last committed. After a redirect that is the target address, not
        // the one first asked for. The marks of the earlier load are reset, and Begin gives the
        // copy a new id.
        Navigation navigation = m_committed;
        navigation.redirected = false;
        navigation.pageInitiated = false;
        navigation.redirects = 0;
        Begin(navigation);
        return S_OK;
    }
    UNEXPECTED(PostWebMessageAsJson, LPCWSTR)
    UNEXPECTED(PostWebMessageAsString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return m_webMessages.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
        return m_webMessages.Remove(token, m_closed);
    }
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR method, LPCWSTR parameters, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override {
        if (m_closed) return AfterClose("CallDevToolsProtocolMethod");
        // The method is recorded and answered with an empty object, whatever it was; nothing in
        // the played browser changes.
        Log(m_name + " devtools " + Utf8(method) + " " + Utf8(parameters));
        if (handler) {
            handler->AddRef();
            Reply([handler] {
                handler->Invoke(S_OK, L"{}");
                handler->Release();
            });
        }
        return S_OK;
    }
    UNEXPECTED(get_BrowserProcessId, UINT32*)
    UNEXPECTED(get_CanGoBack, BOOL*)
    UNEXPECTED(get_CanGoForward, BOOL*)
    UNEXPECTED0(GoBack)
    UNEXPECTED0(GoForward)
    UNEXPECTED(GetDevToolsProtocolEventReceiver, LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver**)
    UNEXPECTED0(Stop)
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
        return m_newWindows.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) override {
        return m_newWindows.Remove(token, m_closed);
    }
    UNEXPECTED(add_DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_DocumentTitleChanged, EventRegistrationToken)
    UNEXPECTED(get_DocumentTitle, LPWSTR*)
    UNEXPECTED(AddHostObjectToScript, LPCWSTR, VARIANT*)
    UNEXPECTED(RemoveHostObjectFromScript, LPCWSTR)
    UNEXPECTED0(OpenDevToolsWindow)
    UNEXPECTED(add_ContainsFullScreenElementChanged, ICoreWebView2ContainsFullScreenElementChangedEventHandler*,
               EventRegistrationToken*)
    UNEXPECTED(remove_ContainsFullScreenElementChanged, EventRegistrationToken)
    UNEXPECTED(get_ContainsFullScreenElement, BOOL*)
    UNEXPECTED(add_WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_WebResourceRequested, EventRegistrationToken)
    UNEXPECTED(AddWebResourceRequestedFilter, LPCWSTR, int)
    UNEXPECTED(RemoveWebResourceRequestedFilter, LPCWSTR, int)
    UNEXPECTED(add_WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_WindowCloseRequested, EventRegistrationToken)
    // -- ICoreWebView2_2
    UNEXPECTED(add_WebResourceResponseReceived, ICoreWebView2WebResourceResponseReceivedEventHandler*,
               EventRegistrationToken*)
    UNEXPECTED(remove_WebResourceResponseReceived, EventRegistrationToken)
    UNEXPECTED(NavigateWithWebResourceRequest, ICoreWebView2WebResourceRequest*)
    UNEXPECTED(add_DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_DOMContentLoaded, EventRegistrationToken)
    UNEXPECTED(get_CookieManager, ICoreWebView2CookieManager**)
    UNEXPECTED(get_Environment, ICoreWebView2Environment**)
    // -- ICoreWebView2_3
    UNEXPECTED(TrySuspend, ICoreWebView2TrySuspendCompletedHandler*)
    UNEXPECTED0(Resume)
    UNEXPECTED(get_IsSuspended, BOOL*)
    UNEXPECTED(SetVirtualHostNameToFolderMapping, LPCWSTR, LPCWSTR, int)
    UNEXPECTED(ClearVirtualHostNameToFolderMapping, LPCWSTR)
    // -- ICoreWebView2_4
    HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                               EventRegistrationToken* token) override {
        return m_frameCreated.Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override {
        return m_frameCreated.Remove(token, m_closed);
    }
    UNEXPECTED(add_DownloadStarting, ICoreWebView2DownloadStartingEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_DownloadStarting, EventRegistrationToken)

    // -- what the controller holds
    HRESULT PutVisible(BOOL visible) {
        if (m_closed) return AfterClose("put_IsVisible");
        // The window is then shown with SW_SHOWNA, which does not activate it, so making the page
        // visible does not move the focus.
        m_visible = visible != FALSE;
        Log(m_name + " visible " + (m_visible ? "TRUE" : "FALSE"));
        ::ShowWindow(m_window, m_visible ? SW_SHOWNA : SW_HIDE);
        return S_OK;
    }
    bool Visible() const { return m_visible; }
    HRESULT PutBounds(RECT bounds) {
        if (m_closed) return AfterClose("put_Bounds");
        // The rectangle is in coordinates of the host window and is recorded as size and position:
        // left 10, top 20, right 110, bottom 70 reads 100x50+10+20.
        m_bounds = bounds;
        Log(m_name + " bounds " + std::to_string(bounds.right - bounds.left) + "x" +
            std::to_string(bounds.bottom - bounds.top) + "+" + std::to_string(bounds.left) + "+" +
            std::to_string(bounds.top));
        ::MoveWindow(m_window, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
        return S_OK;
    }
    RECT Bounds() const { return m_bounds; }
    HRESULT MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
        if (m_closed) return AfterClose("MoveFocus");
        static const char* kReasons[] = {"PROGRAMMATIC", "NEXT", "PREVIOUS"};
        // A reason outside the three known ones is recorded as its number. The temporary string
        // behind c_str lives until the end of the whole statement, so the pointer is still good
        // when Log reads it.
        Log(m_name + " MoveFocus " + (reason >= 0 && reason <= 2 ? kReasons[reason] : std::to_string(reason).c_str()));
        // The engine takes the focus into its window once the call has returned.
        Reply([this] {
            // Checked when the step runs, because the client may have closed the view after the
            // call.
            if (!m_closed) ::SetFocus(m_window);
        });
        return S_OK;
    }
    EventList<ICoreWebView2AcceleratorKeyPressedEventHandler>& AcceleratorKeys() { return m_acceleratorKeys; }
    // Keeps a plain pointer without a reference, used as the sender of key events. It stays valid
    // because the environment keeps one reference to the controller for good.
    void SetController(ICoreWebView2Controller* controller) { m_controller = controller; }
    bool Closed() const { return m_closed; }

    // The order matters. Handlers are released first, so the documents and frames that go
    // afterwards reach nobody. Then the view counts as closed, with no navigation in progress,
    // which makes every queued step return early. The documents end without "gone" messages, and
    // the window goes last. A second Close does nothing and is not recorded.
    void Close() {
        if (m_closed) return;
        std::string left;
        for (Frame* frame : m_frames) left += frame->Clear();
        left += m_navigationStarting.Clear() + m_contentLoading.Clear() + m_navigationCompleted.Clear() +
                m_frameNavigationStarting.Clear() + m_webMessages.Clear() + m_processFailed.Clear() +
                m_scriptDialogs.Clear() + m_newWindows.Clear() + m_frameCreated.Clear() + m_acceleratorKeys.Clear();
        Log(m_name + " Close, handlers still added:" + (left.empty() ? std::string(" none") : left));
        m_closed = true;
        // Steps still in the queue hold the old id and find themselves out of date.
        m_navigation = 0;
        EndDocuments(false);
        ::DestroyWindow(m_window);
        m_window = nullptr;
    }

    void OnPageFocus() { Log(m_name + " focus in"); }

private:
    // One text from AddScriptToExecuteOnDocumentCreated, reduced to what matters here: its kind,
    // the words for the record and, for the external script, the names it offers.
    struct AddedScript {
        std::string id;
        std::string description;
        enum class Kind { Bridge, PageCall, External, Input, Other } kind = Kind::Other;
        std::vector<std::string> names;
    };

    HRESULT AfterClose(const char* method) {
        // Calls after Close are recorded before they fail, since the fact that the client still
        // makes them is what a test wants to see.
        Log(m_name + " " + method + " after Close");
        return kInvalidState;
    }

    // Three bytes make four digits of six bits. A rest of one byte gives two digits and "==", a
    // rest of two gives three digits and "=": "M" becomes "TQ==" and "Ma" becomes "TWE=".
    static std::string Base64(const std::string& bytes) {
        static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t at = 0; at < bytes.size(); at += 3) {
            // The cast to unsigned char keeps bytes of 0x80 and above, common in UTF-8, from being
            // sign-extended over the other bits of the chunk.
            unsigned chunk = static_cast<unsigned char>(bytes[at]) << 16;
            if (at + 1 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[at + 1]) << 8;
            if (at + 2 < bytes.size()) chunk |= static_cast<unsigned char>(bytes[at + 2]);
            out += kDigits[(chunk >> 18) & 63];
            out += kDigits[(chunk >> 12) & 63];
            out += at + 1 < bytes.size() ? kDigits[(chunk >> 6) & 63] : '=';
            out += at + 2 < bytes.size() ? kDigits[chunk & 63] : '=';
        }
        return out;
    }

    // Which of the client's document scripts a text is, by its markers.
    static AddedScript Classify(const std::string& text) {
        AddedScript script;
        using Kind = AddedScript::Kind;
        // The tests are made in a fixed order and the first marker found decides, so a text that
        // contains several of them counts as the earliest kind in this chain.
        if (text.find("qvBridgeTopCall") != std::string::npos) {
            script.kind = Kind::Bridge;
            script.description = "bridge";
        } else if (text.find("kind: 'input'") != std::string::npos) {
            script.kind = Kind::Input;
            script.description = "input";
        } else if (text.find("qvbridge-external") != std::string::npos) {
            script.kind = Kind::External;
            // The names: the JSON array the script is applied to, at its end.
            const size_t open = text.rfind("([");
            // The text ends like (["a","b"]). open is at the "(" and close at the "]", so the
            // piece from open + 1 with length close - open is the array with both brackets: for 10
            // and 20 it is the characters 11 to 20.
            const size_t close = text.rfind("])");
            Json::Value names;
            if (open != std::string::npos && close != std::string::npos && close > open &&
                ParseJson(text.substr(open + 1, close - open), names) && names.isArray()) {
                for (const Json::Value& name : names) {
                    if (name.isString()) script.names.push_back(name.asString());
                }
            }
            script.description = "external";
            for (const std::string& name : script.names) script.description += " " + name;
        } else if (text.find("qvbridge-call") != std::string::npos) {
            script.kind = Kind::PageCall;
            script.description = "page call";
        } else if (text.find(kStyleMarker) != std::string::npos) {
            // The kind stays Other: documents are not marked as having the style sheet, it only
            // shows in the record.
            script.description = "style sheet";
        } else {
            script.description = "other " + text.substr(0, 60);
        }
        return script;
    }

    // What runs in a document created now.
    Scripts ScriptsNow() const {
        Scripts scripts;
        using Kind = AddedScript::Kind;
        for (const AddedScript& added : m_scripts) {
            if (added.kind == Kind::Bridge) scripts.bridge = true;
            if (added.kind == Kind::PageCall) scripts.pageCall = true;
            if (added.kind == Kind::Input) scripts.input = true;
            // window.external cannot be defined twice: the first one stays.
            if (added.kind == Kind::External && !scripts.external) {
                scripts.external = true;
                scripts.names = added.names;
            }
        }
        // With scripts disabled none of the added scripts run either, so such a document has no
        // bridge, greets nobody and answers no calls.
        if (!m_settings->m_IsScriptEnabled) scripts = Scripts{};
        return scripts;
    }

    // Takes a snapshot of the scripts and a fresh key. The same address loaded twice therefore has
    // two keys, and a call the host addressed to the earlier document can be told from one for the
    // later.
    std::shared_ptr<Document> NewDocument(const std::string& url, const std::string& origin) const {
        auto document = std::make_shared<Document>();
        document->url = url;
        document->origin = origin;
        document->key = NewKey();
        document->scripts = ScriptsNow();
        return document;
    }

    // -- messages of the documents to the host

    // chrome.webview.postMessage(text) in a document: the top's through the
    // view's event, a frame's through the frame's; the source is the engine's.
    void Post(const Document& document, Frame* frame, const std::string& text) {
        // A document that has been replaced has nothing more to say, even if a step queued earlier
        // still holds it.
        if (m_closed || !document.live) return;
        if (!m_settings->m_IsWebMessageEnabled) {
            Log(m_name + " message from " + document.url + " dropped: web messages are off");
            return;
        }
        // The arguments start with the reference held here, dropped below once the event has
        // fired. A handler that wants to keep them has to add its own.
        auto* args = new WebMessageArgs(document.url, text);
        // No frame means the top document, whose messages go through the view's event. A frame's
        // message is raised on the frame alone; if the host put no handler there it is recorded as
        // unheard and not passed to the view.
        if (!frame) {
            m_webMessages.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args));
        } else if (frame->destroyed || frame->webMessages.Empty()) {
            Log(m_name + " message from the frame " + document.url + " unheard: no handler on the frame");
        } else {
            frame->webMessages.Fire(static_cast<ICoreWebView2Frame*>(frame),
                                    static_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args));
        }
        args->Release();
    }

    void Send(const Document& document, Frame* frame, Json::Value message) {
        // Without the bridge script nobody in the page would post this message. The key is added
        // here, so callers leave it out, and it goes into a copy, since the message is taken by
        // value.
        if (!document.scripts.bridge) return;
        message["key"] = document.key;
        Post(document, frame, JsonText(message));
    }

    // The greeting tells the host the document's address, origin and key. The host needs that key
    // later: TopCall and Route run a call only in the document whose key it carries.
    void Hello(const Document& document, Frame* frame) {
        Json::Value hello(Json::objectValue);
        hello["kind"] = "hello";
        hello["url"] = document.url;
        hello["top"] = frame == nullptr;
        hello["origin"] = document.origin;
        Send(document, frame, hello);
    }

    // For the messages "load" and "gone", which need little more than their kind; "load" also
    // repeats the address.
    void Simple(const Document& document, Frame* frame, const char* kind) {
        Json::Value message(Json::objectValue);
        message["kind"] = kind;
        if (std::strcmp(kind, "load") == 0) message["url"] = document.url;
        Send(document, frame, message);
    }

    // For the record only. Strings are quoted once; other values are written as JSON and then
    // quoted, so the number 5 and the string "5" both read "5". Arguments that are not an array
    // give empty brackets.
    static std::string Signature(const std::string& name, const Json::Value& arguments) {
        std::string text = name + "(";
        for (Json::ArrayIndex n = 0; arguments.isArray() && n < arguments.size(); ++n) {
            text += (n ? ", " : "") + JsonText(arguments[n].isString() ? arguments[n] : Json::Value(JsonText(arguments[n])));
        }
        return text + ")";
    }

    // A page function run by the bridge: it returns undefined, and exists
    // unless the page is of the host's own HTML that does not declare it.
    Json::Value CallPage(const Document& document, const std::string& name, const Json::Value& arguments) {
        // The answer has a status: "failed" without the page-call script, "unknown" for a function
        // that the host's own HTML does not declare, "ok" otherwise. TopCall returns it directly,
        // while Route sends it as a message.
        Json::Value answer(Json::objectValue);
        if (!document.scripts.pageCall) {
            Log(m_name + " call " + document.url + " " + Signature(name, arguments) + ": no page-call script, no answer");
            answer["status"] = "failed";
            answer["message"] = "no answer";
            return answer;
        }
        Log(m_name + " call " + document.url + " " + Signature(name, arguments));
        if (document.ownHtml && !document.functions.count(name)) {
            answer["status"] = "unknown";
            return answer;
        }
        answer["status"] = "ok";
        // The tag "u" stands for undefined and goes without a v, unlike the "i" and "s" values of
        // Tagged.
        answer["value"]["t"] = "u";
        return answer;
    }

    // ExecuteScript of "(function (call) {BODY})(CALL);": the top call or the
    // router; its resultAsJson.
    std::string RunScript(const std::string& text) {
        static const std::string kStart = "(function (call) {";
        if (text.find(kStyleMarker) != std::string::npos) {
            // The host's style sheet, for a document that was there before its script.
            Log(m_name + " style sheet added to " + (m_top ? m_top->url : std::string("no document")));
            return "null";
        }
        // split is at the brace that ends the body, end at the last bracket. What lies between
        // split + 3 and end is the argument: for (function (call) {B})("{}"); it is the literal
        // "{}" with its quotes.
        const size_t split = text.rfind("})(");
        const size_t end = text.rfind(");");
        Json::Value literal, call;
        // The argument is a string literal that itself holds JSON, so it is parsed twice: first to
        // the string, then to the call object. Text of another shape is recorded as unexpected,
        // which makes a change in the client's script wrapper visible.
        if (text.compare(0, kStart.size(), kStart) != 0 || split == std::string::npos || end == std::string::npos ||
            end < split + 3 || !ParseJson(text.substr(split + 3, end - split - 3), literal) || !literal.isString() ||
            !ParseJson(literal.asString(), call) || !call.isObject()) {
            Log("unexpected call " + m_name + " ExecuteScript " + text.substr(0, 120));
            return "null";
        }
        const std::string body = text.substr(kStart.size(), split - kStart.size());
        if (body.find("qvBridgeTopCall") != std::string::npos) return TopCall(call);
        if (body.find("qvBridgeCall") != std::string::npos) return Route(call);
        Log("unexpected call " + m_name + " ExecuteScript of another function " + body.substr(0, 80));
        return "null";
    }

    std::string TopCall(const Json::Value& call) {
        const std::string name = call["name"].isString() ? call["name"].asString() : std::string();
        // A shared copy, so the document outlives the call whatever happens to m_top.
        const std::shared_ptr<Document> document = m_top;
        if (!document || !document->live || !document->scripts.bridge) {
            // window.qvBridgeTopCall is not defined: the script throws.
            Log(m_name + " top call " + name + ": no bridge in " + (document ? document->url : std::string("no document")));
            return "null";
        }
        Json::Value answer(Json::objectValue);
        // The page may have been replaced between the host's call and this turn of the loop. The
        // new document has another key, and "gone" tells the host that the call was not run, where
        // running it would reach a page it was not meant for.
        if (!call["key"].isString() || call["key"].asString() != document->key) {
            Log(m_name + " top call " + name + " with another document's key: gone");
            answer["status"] = "gone";
        } else {
            answer = CallPage(*document, name, call["args"]);
        }
        // Encoded twice. The script returns its answer as a string, and ExecuteScript hands every
        // result over as JSON, so {"status":"gone"} arrives as "{\"status\":\"gone\"}" and the
        // host has to decode it twice.
        return JsonText(Json::Value(JsonText(answer)));
    }

    // The router posts the call to every window, addressed to the call's origin;
    // the document holding the key runs it and posts the result.
    std::string Route(const Json::Value& call) {
        const std::shared_ptr<Document> top = m_top;
        if (!top || !top->live || !top->scripts.bridge) {
            Log(m_name + " routed call: no bridge in the top document");
            return "null";
        }
        const std::string origin = call["origin"].isString() ? call["origin"].asString() : std::string();
        const std::string key = call["key"].isString() ? call["key"].asString() : std::string();
        // An opaque origin cannot be named as the target of a message. Such a call is posted to
        // the top window only, and the frames are passed over in the loop below.
        const bool opaque = origin == "null" || origin.empty();
        std::vector<std::pair<std::shared_ptr<Document>, Frame*>> windows = {{top, nullptr}};
        for (Frame* frame : m_frames) {
            if (!frame->destroyed) windows.push_back({frame->document, frame});
        }
        int sent = 0;
        for (const auto& window : windows) {
            if (opaque && window.second) continue;
            // Counts the windows posted to, not the documents that ran the call. A top document
            // with two frames gives "3" for a normal origin and "1" for an opaque one, even if no
            // key matches.
            ++sent;
            const std::shared_ptr<Document>& document = window.first;
            if (!document || !document->live || !document->scripts.bridge || document->key != key) continue;
            if (!opaque && document->origin != origin) continue;  // postMessage to another origin: not delivered
            Json::Value result = CallPage(*document, call["name"].isString() ? call["name"].asString() : "", call["args"]);
            result["kind"] = "result";
            result["id"] = call["id"];
            Frame* frame = window.second;
            // The result comes in a later turn, as a posted message would. If the document has
            // gone by then, Post drops it and the host gets no result.
            Reply([this, document, frame, result] { Send(*document, frame, result); });
        }
        return std::to_string(sent);
    }

    // -- navigations

    void Begin(Navigation navigation) {
        // Shared start of navigations by the host, by a page and by Reload. The new id becomes
        // current at once, so steps still queued for the previous load stop at their next check.
        navigation.id = ++g_lastNavigation;
        if (m_navigation) {
            // The one in progress is replaced.
            const std::uint64_t old = m_navigation;
            const std::string uri = m_navigationUri;
            // Queued before the start of the new navigation, so the host hears that the old one
            // was cancelled before NavigationStarting comes for the new one.
            Later([this, old, uri] { Completed(old, uri, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0); });
        }
        m_navigation = navigation.id;
        m_navigationUri = navigation.uri;
        Later([this, navigation] { Starting(navigation); });
    }

    // Each stage asks this first, and again after firing an event, because a handler may have
    // navigated elsewhere or closed the view in the meantime.
    bool Current(const Navigation& navigation) const { return !m_closed && navigation.id == m_navigation; }

    // The pattern for the host's own HTML is fixed, since its real address is Base64 text in which
    // a script pattern could turn up by accident.
    static std::string MatchKey(const Navigation& navigation) {
        return navigation.fromString ? std::string("(string)") : navigation.uri;
    }

    void Starting(Navigation navigation) {
        if (!Current(navigation)) return;
        auto* args = new NavigationStartingArgs(navigation.uri, navigation.pageInitiated, navigation.redirected,
                                                navigation.id);
        m_navigationStarting.Fire(static_cast<ICoreWebView2*>(this),
                                  static_cast<ICoreWebView2NavigationStartingEventArgs*>(args));
        // Read before the release, which may delete the arguments.
        const bool cancelled = args->Cancelled();
        args->Release();
        if (cancelled) {
            Log(m_name + " cancelled " + navigation.uri);
            // If the handler cancelled and also started another navigation, Begin has already
            // queued the cancelled completion for this one. Reporting it again here would complete
            // the same id twice.
            if (Current(navigation)) {
                m_navigation = 0;
                Later([this, navigation] {
                    Completed(navigation.id, navigation.uri, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);
                });
            }
            return;
        }
        if (!Current(navigation)) return;  // replaced from inside the event
        if (!navigation.fromString) {
            const std::vector<const ScriptLine*> redirects = LinesFor(navigation.uri, "redirect");
            // Only the first redirect line for an address counts. A target equal to the current
            // address is ignored, so the page then loads as if the line were not there.
            if (!redirects.empty() && redirects.front()->words.size() >= 2 &&
                redirects.front()->words[1] != navigation.uri && navigation.redirects < 10) {
                Log(m_name + " redirected " + navigation.uri + " to " + redirects.front()->words[1]);
                Navigation next = navigation;
                next.uri = redirects.front()->words[1];
                next.redirected = true;
                ++next.redirects;
                // Keeps the address in step, so that a load replaced after its redirect is
                // recorded under the address it had reached.
                m_navigationUri = next.uri;
                Later([this, next] { Starting(next); });
                return;
            }
            // Counted per script line for the whole process, over all views and reloads. With
            // "fail TIMEOUT 2" the first two navigations to the page fail and the third loads,
            // which lets a test watch a retry succeed. A second fail line for the same page takes
            // over once the first is used up.
            static std::map<const ScriptLine*, int> failures;
            for (const ScriptLine* line : LinesFor(navigation.uri, "fail")) {
                if (line->words.size() < 3 || failures[line] >= std::atoi(line->words[2].c_str())) continue;
                ++failures[line];
                const std::string status = line->words[1];
                Later([this, navigation, status] { Fail(navigation, status); });
                return;
            }
        }
        Later([this, navigation] { Commit(navigation, 200); });
    }

    void Fail(const Navigation& navigation, const std::string& status) {
        if (!Current(navigation)) return;
        // A status name has no leading digits and reads as 0, so it falls through to the
        // connection failures. A number from 500 to 599 means that a server did answer, and its
        // page is loaded like any other, with Finish reporting the failure.
        const int http = std::atoi(status.c_str());
        if (http >= 500 && http <= 599) {
            Log(m_name + " failed " + navigation.uri + " HTTP " + status + ": the server's page loads");
            Commit(navigation, http);
            return;
        }
        const bool enginePage = m_settings->m_IsBuiltInErrorPageEnabled;
        Log(m_name + " failed " + navigation.uri + " " + status + ": engine page " + (enginePage ? "shown" : "none"));
        // The engine's error page replaces the old documents. It gets no scripts, so it neither
        // greets nor answers calls. With built-in error pages off, the previous page stays on top
        // and goes on working.
        if (enginePage) {
            EndDocuments(true);
            m_top = std::make_shared<Document>();
            m_top->url = m_source = navigation.uri;
            m_top->origin = "null";
            auto* args = new ContentLoadingArgs(true, navigation.id);
            m_contentLoading.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2ContentLoadingEventArgs*>(args));
            args->Release();
        }
        // Cleared before the completion is queued. If the client navigates again before it is
        // played, Begin finds nothing in progress and does not report this load as cancelled as
        // well.
        m_navigation = 0;
        Later([this, navigation, status] { Completed(navigation.id, navigation.uri, false, ErrorStatusOf(status), 0); });
    }

    // The old documents go (the bridge says "gone" where it can), the new top
    // document is committed, then its frames load, then it completes.
    void Commit(const Navigation& navigation, int http) {
        if (!Current(navigation)) return;
        // The old documents go before the new one exists, and their "gone" messages are sent while
        // they can still post. The host hears them before ContentLoading and the new greeting.
        EndDocuments(true);
        const std::string url = navigation.fromString ? std::string("about:blank") : navigation.uri;
        m_top = NewDocument(url, OriginOf(url));
        if (navigation.fromString) {
            m_top->ownHtml = true;
            m_top->functions = DeclaredFunctions(navigation.html);
        }
        m_source = url;
        // Remembered for Reload, with the address reached after redirects and, for the host's own
        // pages, their HTML.
        m_committed = navigation;
        Log(m_name + " navigated " + url);
        auto* args = new ContentLoadingArgs(false, navigation.id);
        m_contentLoading.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2ContentLoadingEventArgs*>(args));
        args->Release();
        // The ContentLoading handler may have closed the view or started another load; then this
        // document does not greet and its frames are not added.
        if (!Current(navigation)) return;
        Hello(*m_top, nullptr);
        // The frames, the load messages and the completion are queued in this order, and the queue
        // keeps it. So all frames have been added before Loaded runs, and NavigationCompleted
        // comes after the load messages.
        for (const ScriptLine* line : LinesFor(MatchKey(navigation), "frame")) {
            if (line->words.size() < 2) continue;
            Later([this, navigation, line] { AddFrame(navigation, *line); });
        }
        Later([this, navigation] { Loaded(navigation); });
        Later([this, navigation, http] { Finish(navigation, http); });
    }

    void AddFrame(const Navigation& navigation, const ScriptLine& line) {
        if (!Current(navigation)) return;
        const std::string& url = line.words[1];
        // The third field is "sandbox" or "sandbox=TOKENS". The plain word leaves the tokens
        // empty, which is the strictest sandbox; "sandbox=allow-scripts" gives the single token
        // "allow-scripts".
        const bool sandboxed = line.words.size() >= 3 && line.words[2].compare(0, 7, "sandbox") == 0;
        const size_t equals = sandboxed ? line.words[2].find('=') : std::string::npos;
        const std::string tokens = equals == std::string::npos ? std::string() : line.words[2].substr(equals + 1);
        Frame* frame = new Frame(m_name, url, sandboxed, tokens);  // held by the engine for the process's life
        m_frames.push_back(frame);
        auto* created = new FrameCreatedArgs(frame);
        // Fired before the frame starts to load, so the host can add its message handler in time.
        // A handler added after the greeting would miss it, and with it the key of the frame's
        // document.
        m_frameCreated.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2FrameCreatedEventArgs*>(created));
        created->Release();
        if (!Current(navigation) || frame->destroyed) return;
        // From the same counter as the top navigations, but not stored as the navigation in
        // progress: loading a frame does not replace the load of the page.
        const std::uint64_t id = ++g_lastNavigation;
        auto* starting = new NavigationStartingArgs(url, false, false, id);
        m_frameNavigationStarting.Fire(static_cast<ICoreWebView2*>(this),
                                       static_cast<ICoreWebView2NavigationStartingEventArgs*>(starting));
        const bool cancelled = starting->Cancelled();
        starting->Release();
        // The frame stays in the page's list without a document. It gets no load message, and a
        // scripted action in it is recorded as having no document.
        if (cancelled) {
            Log(m_name + " cancelled the frame " + url);
            return;
        }
        if (!Current(navigation) || frame->destroyed) return;
        // Without allow-same-origin a sandboxed document loses the origin of its address and
        // counts as "null", in its greeting and when Route compares origins.
        const bool opaque = sandboxed && !HasToken(tokens, "allow-same-origin");
        frame->document = NewDocument(url, opaque ? std::string("null") : OriginOf(url));
        Log(m_name + " frame " + url + (sandboxed ? " sandbox=" + tokens : std::string()));
        auto* loading = new ContentLoadingArgs(false, id);
        frame->contentLoading.Fire(static_cast<ICoreWebView2Frame*>(frame),
                                   static_cast<ICoreWebView2ContentLoadingEventArgs*>(loading));
        loading->Release();
        // The ContentLoading handler may have ended the page, and with it this frame.
        if (frame->document->live) Hello(*frame->document, frame);
    }

    void Loaded(const Navigation& navigation) {
        if (!Current(navigation)) return;
        // A copy, because a handler of these messages may close the view, which clears m_frames
        // during the loop. The frames report their load before the top document does, as in a real
        // page.
        const std::vector<Frame*> frames = m_frames;
        for (Frame* frame : frames) {
            if (frame->document && !frame->destroyed) Simple(*frame->document, frame, "load");
        }
        if (Current(navigation) && m_top) Simple(*m_top, nullptr, "load");
    }

    void Finish(const Navigation& navigation, int http) {
        if (!Current(navigation)) return;
        // Cleared before the event, so a client that navigates from its completion handler is not
        // told that this finished load was cancelled.
        m_navigation = 0;
        const std::shared_ptr<Document> document = m_top;
        // Statuses below 400 are a success: 200 is, a scripted 503 is not, although its document
        // was committed and stays on top.
        Completed(navigation.id, navigation.uri, http < 400, COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, http);
        if (m_closed) return;
        Log(m_name + " after " + document->url + ": page " + (Shown() ? "shown" : "hidden"));
        std::vector<const ScriptLine*> actions;
        // Everything that is not part of loading becomes an action, in file order. Unknown words
        // are kept too, so that RunAction can record them.
        for (const ScriptLine* line : LinesFor(MatchKey(navigation), nullptr)) {
            const std::string& verb = line->words[0];
            if (verb != "frame" && verb != "fail" && verb != "redirect") actions.push_back(line);
        }
        if (!actions.empty()) Later([this, document, actions] { Act(document, actions, 0); });
    }

    // The last word on a navigation, whether it loaded, failed or was cancelled. Only failures are
    // recorded here; a load that succeeded already has its "navigated" line from Commit.
    void Completed(std::uint64_t id, const std::string& uri, bool success, COREWEBVIEW2_WEB_ERROR_STATUS status, int http) {
        if (m_closed) return;
        if (!success) {
            Log(m_name + " completed " + uri + ": " +
                (status == COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED ? std::string("cancelled")
                                                                            : "failed, status " + std::to_string(status) +
                                                                                  ", HTTP " + std::to_string(http)));
        }
        auto* args = new NavigationCompletedArgs(success, status, id, http);
        m_navigationCompleted.Fire(static_cast<ICoreWebView2*>(this),
                                   static_cast<ICoreWebView2NavigationCompletedEventArgs*>(args));
        args->Release();
    }

    // Shown: the controller visible, with bounds, in a visible host window.
    bool Shown() const {
        // Looks at the host window's own style bit and not at IsWindowVisible, so a hidden window
        // further up does not make the page count as hidden.
        return m_visible && m_bounds.right > m_bounds.left && m_bounds.bottom > m_bounds.top && m_parent &&
               (::GetWindowLongPtrW(m_parent, GWL_STYLE) & WS_VISIBLE);
    }

    void EndDocuments(bool goneMessages) {
        // The list is emptied before the messages are sent, so a handler that runs during them no
        // longer finds these frames. They are still live at that point, since a dead document
        // could not post its "gone".
        const std::vector<Frame*> frames = m_frames;
        m_frames.clear();
        if (goneMessages) {
            for (Frame* frame : frames) {
                if (frame->document && !frame->destroyed) Simple(*frame->document, frame, "gone");
            }
            if (m_top) Simple(*m_top, nullptr, "gone");
        }
        // m_top stays set but dead. What looks at the top document later has to test live as well
        // as the pointer.
        if (m_top) m_top->live = false;
        for (Frame* frame : frames) frame->Destroy();
    }

    // -- the pages' actions, one in each turn of the loop, while their document lives

    void Act(const std::shared_ptr<Document>& document, const std::vector<const ScriptLine*>& actions, size_t next) {
        // A page that was replaced, crashed or closed plays no further actions; the record names
        // the first one dropped.
        if (m_closed || document != m_top || !document->live) {
            Log(m_name + " actions of " + document->url + " dropped from \"" + actions[next]->words[0] +
                "\": the document is gone");
            return;
        }
        RunAction(document, actions[next]->words, *actions[next]);
        // Queued only after the current action has run, so what that action queued comes first.
        // After a "goto" without a redirect, the queue holds the start of the new load, then the
        // next action; the commit comes behind that action. So one more action still plays on the
        // old page, and the one after it is dropped.
        if (next + 1 < actions.size()) Later([this, document, actions, next] { Act(document, actions, next + 1); });
    }

    // The first matching frame in the order of the script. The text is compared with the address
    // the frame was created for, as a substring.
    Frame* FrameOf(const std::string& part) const {
        for (Frame* frame : m_frames) {
            if (!frame->destroyed && frame->url.find(part) != std::string::npos) return frame;
        }
        return nullptr;
    }

    // window.external.NAME(ARG..) in a document: the external script hands it to the bridge.
    void External(const Document& document, Frame* frame, const std::vector<std::string>& words, size_t first) {
        // first is the place of the name, and the arguments follow it: 1 for "external NAME ARG",
        // 2 for "fromframe PART NAME ARG".
        const std::string& name = words[first];
        const std::vector<std::string>& names = document.scripts.names;
        // A name that the script was not given is undefined in the page, so no message is sent and
        // only the record shows the attempt.
        if (!document.scripts.external || std::find(names.begin(), names.end(), name) == names.end()) {
            Log(m_name + " external " + name + " from " + document.url + ": window.external has no such name");
            return;
        }
        Json::Value message(Json::objectValue);
        message["kind"] = "external";
        message["name"] = name;
        message["args"] = Json::Value(Json::arrayValue);
        for (size_t n = first + 1; n < words.size(); ++n) message["args"].append(Tagged(words[n]));
        message["url"] = document.url;
        Log(m_name + " external " + name + " from " + document.url);
        Send(document, frame, message);
    }

    void RunAction(const std::shared_ptr<Document>& document, const std::vector<std::string>& words,
                   const ScriptLine& line) {
        const std::string& verb = words[0];
        if (verb == "goto" && words.size() >= 2) {
            Log(m_name + " page goes to " + words[1]);
            Navigation navigation;
            navigation.uri = words[1];
            // NavigationStarting then reports the load as initiated by the user, which it does not
            // for the host's own Navigate.
            navigation.pageInitiated = true;
            Begin(navigation);
        } else if (verb == "external" && words.size() >= 2) {
            External(*document, nullptr, words, 1);
        } else if ((verb == "fromframe" || verb == "forge") && words.size() >= 3) {
            Frame* frame = FrameOf(words[1]);
            if (!frame || !frame->document) {
                Log(m_name + " " + verb + ": no frame " + words[1] + " with a document");
            } else if (verb == "fromframe") {
                External(*frame->document, frame, words, 2);
            } else {
                Forge(*document, *frame, words);
            }
        } else if (verb == "rightclick" && words.size() >= 3) {
            RightClick(*document, std::atoi(words[1].c_str()), std::atoi(words[2].c_str()));
        } else if ((verb == "key" || verb == "syskey") && words.size() >= 2) {
            const bool system = verb == "syskey";
            const bool alt = system && words.size() >= 3 && words[2] == "alt";
            // Virtual key codes are written in decimal in the script: 121 is F10.
            const UINT key = static_cast<UINT>(std::atoi(words[1].c_str()));
            Key(system ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, key, alt);
            // The release follows in a later turn. It is queued before the next action, so the
            // client has seen both halves of the key by the time that action runs.
            Later([this, system, key, alt] {
                if (!m_closed) Key(system ? COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP : COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, key, alt);
            });
        } else if (verb == "reactivate") {
            Reactivate();
        } else if (verb == "focus?") {
            Log(m_name + " focus-check " + FocusOwner());
        } else if (verb == "click") {
            // A click on the page: the engine's window takes the focus.
            ::SetFocus(m_window);
            // SetFocus sends its messages before it returns, so a "focus in" record of the page's
            // window comes before this line.
            Log(m_name + " click: focus " + FocusOwner());
        } else if (verb == "title?" && words.size() >= 5) {
            const int x = std::atoi(words[1].c_str()), y = std::atoi(words[2].c_str());
            const int width = std::atoi(words[3].c_str()), height = std::atoi(words[4].c_str());
            Log(m_name + " title area " + PictureHash(x, y, width, height));
        } else if (verb == "dialog" && words.size() >= 2) {
            Dialog(*document, words[1], words.size() >= 3 ? words[2] : std::string());
        } else if (verb == "popup" && words.size() >= 2) {
            auto* args = new NewWindowArgs(words[1]);
            m_newWindows.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args));
            // Recorded after the event, when the handler's answer is known. No window is opened in
            // either case.
            Log(m_name + " new window " + words[1] + (args->Handled() ? ": handled" : ": opened by the engine"));
            args->Release();
        } else if (verb == "crash") {
            static std::set<const ScriptLine*> crashed;
            // The address of the script line serves as its identity. Without this set a client
            // that reloads a crashed page would make it crash again each time.
            if (!crashed.insert(&line).second) return;
            Crash();
        } else {
            // Also reached by a known verb with too few arguments, because the conditions above
            // test the count together with the word.
            Log(m_name + " action " + verb + ": not played by this runtime");
        }
    }

    // A page of a frame greets again, with a key of its own and the game page's
    // claims, and calls with that key: the engine still names the frame as sender.
    void Forge(const Document& top, Frame& frame, const std::vector<std::string>& words) {
        Log(m_name + " forge from the frame " + frame.url + ": a hello claiming " + top.origin + ", then " + words[2]);
        Json::Value hello(Json::objectValue);
        hello["kind"] = "hello";
        hello["url"] = top.url;
        hello["top"] = false;  // where the engine says it is: only its greeting once is left to check
        hello["origin"] = top.origin;
        // A key that differs from the document's own. Both messages therefore go through Post
        // directly; Send would overwrite the key with the real one.
        const std::string key = NewKey();
        hello["key"] = key;
        Post(*frame.document, &frame, JsonText(hello));
        // The handler of the greeting may have ended the page, in which case the call is left out.
        if (!frame.document || !frame.document->live) return;
        Json::Value call(Json::objectValue);
        call["kind"] = "external";
        call["name"] = words[2];
        call["args"] = Json::Value(Json::arrayValue);
        // The words are "forge", the part of the address, the name and then the arguments, hence
        // the start at 3.
        for (size_t n = 3; n < words.size(); ++n) call["args"].append(Tagged(words[n]));
        call["url"] = top.url;
        call["key"] = key;
        Post(*frame.document, &frame, JsonText(call));
    }

    void RightClick(const Document& document, int x, int y) {
        Log(m_name + " rightclick " + std::to_string(x) + "," + std::to_string(y) + ": engine menu " +
            (m_settings->m_AreDefaultContextMenusEnabled ? "shown" : "suppressed") +
            (document.scripts.input ? "" : ", no input script in the page"));
        // The position reaches the host only through the page's input script, so without it the
        // click ends at the record above.
        if (!document.scripts.input) return;
        for (const char* event : {"mousedown", "mouseup"}) {
            Json::Value input(Json::objectValue);
            input["kind"] = "input";
            input["event"] = event;
            // In DOM mouse events button 2 is the right one.
            input["button"] = 2;
            input["x"] = x;
            input["y"] = y;
            input["shift"] = false;
            // Posted without a key, unlike the messages of the bridge, because the input script is
            // a separate one and has none. The press may already have made the client leave the
            // page, hence the check of live before the release is sent.
            Post(document, nullptr, JsonText(input));
            if (!document.live) return;
        }
    }

    void Key(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, bool alt) {
        // The order follows the values of the event kind, which is used as the index further down.
        static const char* kKinds[] = {"down", "up", "system down", "system up"};
        auto* args = new AcceleratorKeyArgs(kind, key, alt);
        m_acceleratorKeys.Fire(m_controller, static_cast<ICoreWebView2AcceleratorKeyPressedEventArgs*>(args));
        // Written after the handlers have run, so the line shows whether the client took the key
        // or left it to the page.
        Log(m_name + " key " + std::to_string(key) + (alt ? " alt" : "") + " " + kKinds[kind] + " " +
            (args->Handled() ? "handled" : "passed to the page"));
        args->Release();
    }

    void Dialog(const Document& document, const std::string& kindName, const std::string& message) {
        static const char* kKinds[] = {"alert", "confirm", "prompt", "beforeunload"};
        int kind = 0;
        while (kind < 4 && kindName != kKinds[kind]) ++kind;
        // An unknown kind is raised as an alert, while the record keeps the word from the script.
        if (kind == 4) kind = 0;
        // With the default dialogs on, the engine would show its own box and not ask the host.
        // Nothing is shown here and no event fires; the record line is all there is.
        if (m_settings->m_AreDefaultScriptDialogsEnabled) {
            Log(m_name + " dialog " + kindName + " shown by the engine");
            return;
        }
        auto* args = new ScriptDialogArgs(document.url, static_cast<COREWEBVIEW2_SCRIPT_DIALOG_KIND>(kind), message);
        m_scriptDialogs.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2ScriptDialogOpeningEventArgs*>(args));
        Log(m_name + " dialog " + kindName + (args->Accepted() ? " accepted" : " left unanswered"));
        args->Release();
    }

    // The renderer ends: its documents vanish without a word, then the host is told.
    void Crash() {
        Log(m_name + " render process exited");
        // A renderer that has ended cannot send "gone", so the host learns about it through
        // ProcessFailed alone. By then the documents are already dead and the frames' Destroyed
        // events have fired.
        EndDocuments(false);
        auto* args = new ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
        m_processFailed.Fire(static_cast<ICoreWebView2*>(this), static_cast<ICoreWebView2ProcessFailedEventArgs*>(args));
        args->Release();
    }

    std::string FocusOwner() const {
        // GetFocus answers for the calling thread only. If a window of another thread or program
        // has the focus, this reads "none".
        const HWND focus = ::GetFocus();
        if (focus && focus == m_window) return "page";
        if (focus && focus == m_parent) return "host";
        if (!focus) return "none";
        wchar_t name[64] = {};
        ::GetClassNameW(focus, name, 64);
        return "other (" + Utf8(name) + ")";
    }

    void Reactivate() {
        // The host window may be a child; activation belongs to its top-level ancestor.
        const HWND top = ::GetAncestor(m_parent, GA_ROOT);
        static const wchar_t* kOtherClass = L"ScriptedWebView2Other";
        WNDCLASSW other{};
        other.lpfnWndProc = ::DefWindowProcW;
        other.hInstance = ::GetModuleHandleW(nullptr);
        other.lpszClassName = kOtherClass;
        ::RegisterClassW(&other);
        // A small visible popup of the same thread takes the activation. The top window is
        // activated again before the popup is destroyed, so it is not left to the system which
        // window comes next.
        HWND elsewhere = ::CreateWindowExW(0, kOtherClass, L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                                           nullptr, other.hInstance, nullptr);
        ::SetActiveWindow(elsewhere);
        Log(m_name + " deactivated, focus " + FocusOwner());
        ::SetActiveWindow(top);
        ::DestroyWindow(elsewhere);
    }

    // FNV-1a of a rectangle of the top window's picture as shown, once what
    // the window has invalidated is painted.
    std::string PictureHash(int x, int y, int width, int height) const {
        // x and y are relative to the client area of the top-level window, not to the page or the
        // host window.
        const HWND top = ::GetAncestor(m_parent, GA_ROOT);
        if (!top || width <= 0 || height <= 0) return "none";
        ::UpdateWindow(top);
        HDC screen = ::GetDC(top);
        HDC memory = ::CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the first row in memory the top one. At 32 bits a pixel the rows
        // have no padding, so the pixels can be read as one run of width * height * 4 bytes.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The previous bitmap is kept so that it can be put back, since a bitmap should not be
        // deleted while it is selected into a device context.
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
        ::GdiFlush();
        std::uint32_t hash = 2166136261u;
        const auto* bytes = static_cast<const unsigned char*>(bits);
        // If the bitmap could not be made, bits is null and the result is the hash of nothing,
        // 0x811C9DC5. Otherwise 10x4 pixels are 160 bytes, of which the 120 colour bytes count.
        for (size_t n = 0; bytes && n < static_cast<size_t>(width) * height * 4; ++n) {
            if (n % 4 == 3) continue;  // no alpha in a window's picture
            hash = (hash ^ bytes[n]) * 16777619u;
        }
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(top, screen);
        return Hex(hash);
    }

    const std::string m_name;
    HWND m_parent;
    HWND m_window = nullptr;
    ICoreWebView2Controller* m_controller = nullptr;
    Settings* m_settings;
    bool m_closed = false;
    bool m_visible = true;
    RECT m_bounds{};
    std::string m_source = "about:blank";
    // The current top document, or the last one when it is no longer live; null until a first page
    // has been committed or has failed with an engine page.
    std::shared_ptr<Document> m_top;
    std::vector<Frame*> m_frames;  // the top document's, each held for the process's life
    std::vector<AddedScript> m_scripts;
    unsigned m_lastScript = 0;
    // 0 when nothing is loading. Begin sets it; it is cleared when a load finishes, fails or is
    // cancelled, and at Close.
    std::uint64_t m_navigation = 0;  // the one in progress
    std::string m_navigationUri;
    Navigation m_committed;  // what Reload loads again
    EventList<ICoreWebView2NavigationStartingEventHandler> m_navigationStarting;
    EventList<ICoreWebView2ContentLoadingEventHandler> m_contentLoading;
    EventList<ICoreWebView2NavigationCompletedEventHandler> m_navigationCompleted;
    EventList<ICoreWebView2NavigationStartingEventHandler> m_frameNavigationStarting;
    EventList<ICoreWebView2WebMessageReceivedEventHandler> m_webMessages;
    EventList<ICoreWebView2ProcessFailedEventHandler> m_processFailed;
    EventList<ICoreWebView2ScriptDialogOpeningEventHandler> m_scriptDialogs;
    EventList<ICoreWebView2NewWindowRequestedEventHandler> m_newWindows;
    EventList<ICoreWebView2FrameCreatedEventHandler> m_frameCreated;
    EventList<ICoreWebView2AcceleratorKeyPressedEventHandler> m_acceleratorKeys;

protected:
    // One object answers for the base interface and its three successors, so a client may ask for
    // whichever version it needs.
    bool Offers(REFIID iid) const override {
        return ::IsEqualGUID(iid, ICoreWebView2::kIid) || ::IsEqualGUID(iid, ICoreWebView2_2::kIid) ||
               ::IsEqualGUID(iid, ICoreWebView2_3::kIid) || ::IsEqualGUID(iid, ICoreWebView2_4::kIid);
    }
};

LRESULT CALLBACK PageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored only after the window has been created, so it is still null for the
    // messages sent during creation.
    auto* view = reinterpret_cast<WebView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_SETFOCUS && view) view->OnPageFocus();
    if (message == WM_LBUTTONDOWN) ::SetFocus(window);
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// ---- the controller, the environment -------------------------------------------------------

class Controller final : public Scripted<ICoreWebView2Controller> {
public:
    // A thin front for the view: visibility, bounds, focus and key handlers are all kept there. It
    // makes itself known as the sender of key events.
    explicit Controller(WebView* view) : Scripted(view->Name() + " controller"), m_view(view) {
        view->SetController(this);
    }
    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
        if (!visible) return E_POINTER;
        *visible = m_view->Visible() ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override { return m_view->PutVisible(visible); }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
        if (!bounds) return E_POINTER;
        *bounds = m_view->Bounds();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override { return m_view->PutBounds(bounds); }
    UNEXPECTED(get_ZoomFactor, double*)
    UNEXPECTED(put_ZoomFactor, double)
    UNEXPECTED(add_ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_ZoomFactorChanged, EventRegistrationToken)
    UNEXPECTED(SetBoundsAndZoomFactor, RECT, double)
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
        return m_view->MoveFocus(reason);
    }
    UNEXPECTED(add_MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_MoveFocusRequested, EventRegistrationToken)
    UNEXPECTED(add_GotFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_GotFocus, EventRegistrationToken)
    UNEXPECTED(add_LostFocus, ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*)
    UNEXPECTED(remove_LostFocus, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                        EventRegistrationToken* token) override {
        return m_view->AcceleratorKeys().Add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) override {
        // The closed state comes from the view, so that removing the handler after Close is
        // recorded as such.
        return m_view->AcceleratorKeys().Remove(token, m_view->Closed());
    }
    UNEXPECTED(get_ParentWindow, HWND*)
    UNEXPECTED(put_ParentWindow, HWND)
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
        return Unexpected("NotifyParentWindowPositionChanged");
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        // Repeated calls end in the view, which ignores all but the first. The controller object
        // itself lives on and its methods can still be called.
        m_view->Close();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override {
        if (!view) return E_POINTER;
        *view = m_view;
        m_view->AddRef();
        return S_OK;
    }

private:
    WebView* m_view;  // held by the engine for the process's life
};

class Environment2 final : public Scripted<ICoreWebView2Environment> {
public:
    Environment2() : Scripted("environment") {}
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
        // The record tells whether the handle was a real window when the client asked; it is not
        // refused here if it was not.
        Log("environment CreateCoreWebView2Controller " + std::string(::IsWindow(parent) ? "window" : "no window"));
        if (!handler) return E_POINTER;
        handler->AddRef();
        Reply([handler, parent] {
            static int views = 0;
            const HRESULT failure = ScriptedFailure("controller");
            Controller* controller = nullptr;
            if (SUCCEEDED(failure)) {
                // Views are named w1, w2 and so on, in the order of their creation over all
                // environments. A scripted failure does not use up a number.
                WebView* view = new WebView("w" + std::to_string(++views), parent);  // never released: the engine's
                controller = new Controller(view);
                controller->AddRef();  // the engine's own, for the process's life
                Log(view->Name() + " created");
            } else {
                Log("controller failed " + Hex(static_cast<unsigned long>(failure)));
            }
            // On a scripted failure the controller is null. On success the reference from new is
            // dropped right after the call, so the client has to add its own if it wants to keep
            // the controller.
            handler->Invoke(failure, controller);
            if (controller) controller->Release();
            handler->Release();
        });
        return S_OK;
    }
    UNEXPECTED(CreateWebResourceResponse, IStream*, int, LPCWSTR, LPCWSTR, ICoreWebView2WebResourceResponse**)
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
        Log("environment get_BrowserVersionString");
        return GiveText("120.0.2210.91", version);
    }
    UNEXPECTED(add_NewBrowserVersionAvailable, ICoreWebView2NewBrowserVersionAvailableEventHandler*,
               EventRegistrationToken*)
    UNEXPECTED(remove_NewBrowserVersionAvailable, EventRegistrationToken)
};

// Describes one startup option for the record; which one is chosen by the member function passed
// in. A present value comes back in single quotes, a missing options object or a failing getter in
// round brackets, so the cases can be told apart.
std::string Option(IUnknown* options, HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*)) {
    ICoreWebView2EnvironmentOptions* typed = nullptr;
    if (!options || FAILED(options->QueryInterface(ICoreWebView2EnvironmentOptions::kIid,
                                                   reinterpret_cast<void**>(&typed)))) {
        return "(no options)";
    }
    LPWSTR value = nullptr;
    const HRESULT hr = (typed->*get)(&value);
    // The options object is done with here. The text was handed over to this caller and is freed
    // separately below.
    typed->Release();
    if (FAILED(hr)) return "(failed " + Hex(static_cast<unsigned long>(hr)) + ")";
    const std::string text = value ? Utf8(value) : std::string("(null)");
    ::CoTaskMemFree(value);
    return "'" + text + "'";
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, LPCWSTR userDataFolder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
    Log("entry checkRunningInstance " + std::to_string(checkRunningInstance ? 1 : 0) + " runtimeType " +
        std::to_string(runtimeType) + " userDataFolder " + (userDataFolder ? Utf8(userDataFolder) : "(null)") +
        " target " + Option(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion) +
        " arguments " + Option(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments));
    // Refuses the call itself: the handler is not touched, as if the runtime could not start at
    // all.
    const HRESULT refused = ScriptedFailure("entry");
    if (FAILED(refused)) {
        Log("entry failed " + Hex(static_cast<unsigned long>(refused)));
        return refused;
    }
    if (!handler) return E_POINTER;
    // Here the client hears of the failure twice, first through the handler from inside this call
    // and then through the returned value, so it must be able to cope with both.
    const HRESULT answered = ScriptedFailure("answered");
    if (FAILED(answered)) {
        Log("entry answered and failed " + Hex(static_cast<unsigned long>(answered)));
        handler->Invoke(answered, nullptr);
        return answered;
    }
    // The normal way: the call returns S_OK at once and the outcome follows from the message loop.
    // The handler is held until then.
    handler->AddRef();
    Reply([handler] {
        const HRESULT failure = ScriptedFailure("environment");
        // Created with one reference, which is dropped once the handler has been told, so the
        // client must add its own to keep the environment. A scripted failure passes null instead.
        Environment2* environment = FAILED(failure) ? nullptr : new Environment2();
        Log(environment ? "environment created" : "environment failed " + Hex(static_cast<unsigned long>(failure)));
        handler->Invoke(failure, environment);
        if (environment) environment->Release();
        handler->Release();
    });
    return S_OK;
}
