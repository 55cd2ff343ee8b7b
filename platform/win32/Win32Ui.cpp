/*
 * Runs the user interface on Win32: it makes windows and controls, drives modal loops and hands
 * timers, posted messages and input to their receivers. Window objects are looked up by serial id,
 * so an id whose window has gone gives null instead of a stale pointer. Timers and messages posted
 * through the Ui pass a message-only window, which turns them back into callbacks. Input read by
 * RunModal goes through PreTranslate before it is dispatched. SetWebEngine decides which engine
 * CreateWebView tries first, so it has to run before the pages it is meant for.
 */
#include "platform/win32/Win32Ui.h"


#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "platform/win32/BaseWindow.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32CheckBox.h"
#include "platform/win32/Win32ColorKeyedWindow.h"
#include "platform/win32/Win32ComboBox.h"
#include "platform/win32/Win32CustomView.h"
#include "platform/win32/Win32Label.h"
#include "platform/win32/Win32LayeredWindow.h"
#include "platform/win32/Win32PopupWindow.h"
#include "platform/win32/Win32StaticPicture.h"
#include "platform/win32/Win32WebView.h"
#include "platform/win32/webview2/WebView2Environment.h"
#include "platform/win32/webview2/WebView2SystemSources.h"
#include "platform/win32/webview2/WebView2WebView.h"

namespace platform::win32 {

namespace {

// The Ui's own hidden window: posted messages and timers arrive here, on the
// user-interface thread, whatever loop is running.
class UiMessageWindow : public BaseWindow {
public:
    // HWND_MESSAGE as the parent makes a message-only window: it is never shown, has no place in
    // the z-order and gets no broadcasts.
    explicit UiMessageWindow(Win32Ui& ui) : BaseWindow(ui) {
        CreateArgs args;
        args.parent = HWND_MESSAGE;
        CreateNative(args);
    }

protected:
    // m_messageHwnd is assigned only after this object is constructed, so the handler works with
    // the handle passed here.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        return m_ui.OnMessageWindowMessage(Hwnd(), message, wParam, lParam);
    }
};

// The next window a key or a mouse message is offered to: the parent of a
// child, the owner of a top-level window.
HWND NextInChain(HWND hwnd) {
    // The style decides which call is right: GetParent gives a child's parent, while GW_OWNER
    // gives the owner of any top-level window, also of one without WS_POPUP. Null ends the walk.
    if (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) return ::GetParent(hwnd);
    return ::GetWindow(hwnd, GW_OWNER);
}

// The context code of a key message: set while Alt is held.
bool IsAltDown(LPARAM lParam) { return (HIWORD(lParam) & KF_ALTDOWN) != 0; }

// Wheel, middle-button and non-client messages are not in the set, so they go straight to normal
// dispatch.
bool IsPreTranslatedMouse(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MOUSEMOVE:
            return true;
        default:
            return false;
    }
}

// Turns a failed creation into null, so callers of the Ui never hold an object whose Create
// returned false. Window is the interface type; the concrete pointer converts to it on the way in.
template <class Window>
std::unique_ptr<Window> Created(std::unique_ptr<Window> window, bool created) {
    if (!created) window.reset();
    return window;
}

// Yields an empty string for an unset variable and for one that doesn't fit. Up to 259 characters
// come back whole; for a longer value the API returns the size it needs, 261 or more, and the
// length test rejects it, so a path is never cut.
std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

}  // namespace

// Neither handle needs freeing: the font is a stock object, and LR_SHARED leaves the icon to the
// system.
Win32Ui::Win32Ui(HINSTANCE instance)
    : m_instance(instance), m_font(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) {
    m_icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
    BaseWindow::RegisterWindowClass(instance, kWindowClass, m_icon);
    m_messageBoxLog = EnvironmentValue(kMessageBoxLogVariable);
    // Made in the body, when m_windows and m_lastId are already initialized, because window
    // objects register themselves with the Ui.
    m_messageWindow = std::make_unique<UiMessageWindow>(*this);
    m_messageHwnd = m_messageWindow->Hwnd();
}

// The order matters: timers are stopped and the queue is emptied while the message window still
// exists, and only then is the window destroyed. Undelivered posts own heap objects that would
// leak if the window went first.
Win32Ui::~Win32Ui() {
    for (const auto& timer : m_timers) ::KillTimer(m_messageHwnd, static_cast<UINT_PTR>(timer.first));
    DropPostedMessages();
    // Reset by hand because m_endedBeforeRun, which UnregisterWindow touches, is declared after
    // m_messageWindow and would otherwise be destroyed before it.
    m_messageWindow.reset();
}

// The map holds a plain pointer and owns nothing, so a window must unregister before it dies. The
// first id is 1, which leaves 0 free to mean no window.
platform::WindowId Win32Ui::RegisterWindow(BaseWindow& window) {
    m_windows[++m_lastId] = &window;
    return m_lastId;
}

// Also drops a pending early end, so a window that was ended but never run leaves nothing behind.
void Win32Ui::UnregisterWindow(platform::WindowId id) {
    m_windows.erase(id);
    m_endedBeforeRun.erase(id);
}

BaseWindow* Win32Ui::WindowById(platform::WindowId id) const {
    auto found = m_windows.find(id);
    return found == m_windows.end() ? nullptr : found->second;
}

// Null stands for id 0, for an unknown id and for an object without a native window alike; callers
// treat the three the same.
HWND Win32Ui::HwndOf(platform::WindowId id) const {
    BaseWindow* window = id ? WindowById(id) : nullptr;
    return window ? window->Hwnd() : nullptr;
}

LRESULT Win32Ui::OnMessageWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPostedMessage) {
        // Takes ownership before anything else, so the record is freed on each path, also when its
        // target has gone.
        std::unique_ptr<PostedMessage> posted(reinterpret_cast<PostedMessage*>(lParam));
        // The target is looked up on delivery, not when posting. As ids are not reused, a late
        // message cannot reach a newer window by mistake.
        BaseWindow* target = WindowById(posted->window);
        // A window that has gone meanwhile gets nothing.
        if (target && target->Hwnd() && target->Events()) {
            target->Events()->OnPostedMessage(posted->message, posted->wParam);
        }
        return 0;
    }
    if (message == WM_TIMER) {
        // KillTimer does not remove a WM_TIMER already in the queue; a tick of a stopped timer
        // finds no entry here and is dropped.
        auto found = m_timers.find(static_cast<int>(wParam));
        if (found == m_timers.end()) return 0;
        std::function<void()> tick = found->second;  // a tick may stop its own timer
        tick();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Has to run on the thread that made the message window, since PeekMessage sees only the calling
// thread's queue.
void Win32Ui::DropPostedMessages() {
    if (!m_messageHwnd) return;
    MSG message;
    while (::PeekMessageW(&message, m_messageHwnd, kPostedMessage, kPostedMessage, PM_REMOVE)) {
        delete reinterpret_cast<PostedMessage*>(message.lParam);
    }
}

platform::Rect Win32Ui::WorkArea() {
    RECT area{};
    // If the query fails, the whole primary screen serves as the work area, taskbar included.
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }
    return {area.left, area.top, area.right, area.bottom};
}

// A dialog's captioned frame, as the launcher had before it dropped its caption.
platform::Rect Win32Ui::AdjustForCaptionFrame(const platform::Rect& clientRect) {
    // The frame is added around the client area, so a rectangle that starts at 0,0 comes back with
    // negative left and top.
    RECT r{clientRect.left, clientRect.top, clientRect.right, clientRect.bottom};
    ::AdjustWindowRect(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE);
    return {r.left, r.top, r.right, r.bottom};
}

std::unique_ptr<platform::LayeredWindow> Win32Ui::CreateLayeredWindow(const platform::TopLevelSpec& spec,
                                                                      platform::WindowEvents& events) {
    auto window = std::make_unique<Win32LayeredWindow>(*this, events);
    // The result is kept in a local before the std::move below. With both in one argument list,
    // the pointer could be moved from before Create is called on it. The other factories follow
    // the same pattern.
    const bool created = window->Create(spec);
    return Created<platform::LayeredWindow>(std::move(window), created);
}

std::unique_ptr<platform::Window> Win32Ui::CreateColorKeyedWindow(const platform::TopLevelSpec& spec,
                                                                  platform::Color keyColor,
                                                                  platform::WindowEvents& events) {
    auto window = std::make_unique<Win32ColorKeyedWindow>(*this, events);
    const bool created = window->Create(spec, keyColor);
    return Created<platform::Window>(std::move(window), created);
}

// A null parent, or one that is not a BaseWindow, gives null, and the child factories then return
// null before they construct anything.
HWND Win32Ui::ParentOf(const platform::ChildSpec& spec) const {
    auto* parent = dynamic_cast<BaseWindow*>(spec.parent);
    return parent ? parent->Hwnd() : nullptr;
}

std::unique_ptr<platform::CustomView> Win32Ui::CreateCustomView(const platform::ChildSpec& spec,
                                                                platform::WindowEvents& events) {
    HWND parent = ParentOf(spec);
    if (!parent) return nullptr;
    auto view = std::make_unique<Win32CustomView>(*this, events);
    const bool created = view->Create(spec, parent);
    return Created<platform::CustomView>(std::move(view), created);
}

std::unique_ptr<platform::WebView> Win32Ui::CreateWebView(const platform::ChildSpec& spec,
                                                          platform::WebViewEvents& events) {
    HWND parent = ParentOf(spec);
    if (!parent) return nullptr;
    // The engine is settled for each page: without a ready environment, or when this one view
    // fails to start, the page gets the IE control while later pages still try WebView2.
    if (webview2::ICoreWebView2Environment* environment = m_webView2 ? m_webView2->Get() : nullptr) {
        auto view = std::make_unique<WebView2WebView>(*this, events);
        std::string why;
        // A view that fails is destroyed at the end of this block, before the IE view is made in
        // the same parent.
        if (view->Create(spec, parent, *environment, kWebView2StartTimeoutMs, why)) {
            // Only views that started are listed. ClearWebView2Caches calls through these plain
            // pointers, so a view must be taken out with ForgetWebView2View before it is
            // destroyed.
            m_webView2Views.insert(view.get());
            return view;
        }
        LogLine("page", "this page uses the IE control: WebView2 failed (" + why + ")");
    }
    auto view = std::make_unique<Win32WebView>(*this, events);
    const bool created = view->Create(spec, parent);
    return Created<platform::WebView>(std::move(view), created);
}

void Win32Ui::SetWebEngine(platform::WebEngine engine, const std::string& gameFolder) {
    // Dropped first, so that a WebView2 start that fails leaves the pointer null, which is what
    // selects the IE control.
    m_webView2.reset();
    if (engine == platform::WebEngine::Ie) {
        LogLine("page", "page engine: the IE control");
        return;
    }
    StartWebView2(gameFolder);
}

// The environment is awaited here, before any page exists, so that each page
// knows its engine when it is made; the log tells which, and why not WebView2.
void Win32Ui::StartWebView2(const std::string& gameFolder) {
    // Only writes the reason to the log. The fallback itself is that m_webView2 stays null when
    // the function returns early.
    const auto fallBack = [](const std::string& why) {
        LogLine("page", "page engine: the IE control (webEngine edge: " + why + ")");
    };
    const WebView2Runtime runtime = FindWebView2Runtime(WebView2SystemSources(), WebView2Architecture());
    if (!runtime.Found()) return fallBack(runtime.why);
    LogLine("page", "WebView2 runtime " + (runtime.version.empty() ? std::string("of unknown version") : runtime.version) +
                        " (" + runtime.channel + ") in " + runtime.folder);
    // The engine's profile is the game's own: never beside the program, never shared.
    if (gameFolder.empty()) return fallBack("the game has no folder of its own for the engine's data");
    WebView2Environment::Options options;
    options.userDataFolder = AnsiToWide(gameFolder) + L"\\WebView2";
    // The compositing mode is read here once, so SetWebCompositing has to be called before
    // SetWebEngine to affect this environment.
    options.gpu = m_webCompositing != platform::WebCompositing::Off;
    auto environment = std::make_unique<WebView2Environment>();
    // Holds whether the callback has come, and its failure text, empty on success. It is shared
    // because the callback may still fire after the wait has timed out and this function has
    // returned; its own reference keeps the pair alive.
    auto answer = std::make_shared<std::pair<bool, std::string>>(false, std::string());
    std::string why;
    const bool started = environment->Start(runtime, options, [answer](bool ok, const std::string& failure) {
        answer->first = true;
        answer->second = ok ? std::string() : failure;
    }, why);
    if (!started) return fallBack(why);
    // Waits by pumping messages, since WebView2 delivers its callbacks through this thread's
    // message loop and a blocking wait would hold them back. Other handlers can therefore run
    // before this returns.
    if (!PumpMessagesUntil([answer] { return answer->first; }, kWebView2StartTimeoutMs)) {
        return fallBack("the runtime gave no environment within " + std::to_string(kWebView2StartTimeoutMs / 1000) + " s");
    }
    if (!answer->second.empty()) return fallBack(answer->second);
    LogLine("page", "page engine: WebView2 " + environment->BrowserVersion());
    // Stored as the last step, so a non-null m_webView2 means a ready environment. On the early
    // returns the local pointer destroys it.
    m_webView2 = std::move(environment);
}

// Erasing a view that was never listed does nothing, so one whose start failed may call this too.
void Win32Ui::ForgetWebView2View(WebView2WebView* view) { m_webView2Views.erase(view); }

void Win32Ui::ClearWebView2Caches() {
    for (WebView2WebView* view : m_webView2Views) view->ClearCache();
}

std::unique_ptr<platform::TopWindow> Win32Ui::CreatePopupWindow(const platform::TopLevelSpec& spec,
                                                                platform::WindowEvents& events) {
    auto window = std::make_unique<Win32PopupWindow>(*this, events);
    const bool created = window->Create(spec);
    return Created<platform::TopWindow>(std::move(window), created);
}

std::unique_ptr<platform::CheckBox> Win32Ui::CreateCheckBox(const platform::ChildSpec& spec) {
    HWND parent = ParentOf(spec);
    if (!parent) return nullptr;
    auto box = std::make_unique<Win32CheckBox>(*this);
    const bool created = box->Create(spec, parent);
    return Created<platform::CheckBox>(std::move(box), created);
}

std::unique_ptr<platform::ComboBox> Win32Ui::CreateComboBox(const platform::ChildSpec& spec, bool sorted,
                                                            const platform::TextStyle& style) {
    HWND parent = ParentOf(spec);
    if (!parent) return nullptr;
    auto box = std::make_unique<Win32ComboBox>(*this);
    const bool created = box->Create(spec, parent, sorted, style);
    return Created<platform::ComboBox>(std::move(box), created);
}

std::unique_ptr<platform::Window> Win32Ui::CreateLabel(const platform::ChildSpec& spec, const std::string& text,
                                                       const platform::TextStyle& style) {
    HWND parent = ParentOf(spec);
    if (!parent) return nullptr;
    auto label = std::make_unique<Win32Label>(*this);
    const bool created = label->Create(spec, parent, text, style);
    return Created<platform::Window>(std::move(label), created);
}

std::unique_ptr<platform::Window> Win32Ui::CreateStaticPicture(const platform::ChildSpec& spec,
                                                               const Picture& picture) {
    HWND parent = ParentOf(spec);
    if (!parent) return nullptr;
    auto window = std::make_unique<Win32StaticPicture>(*this, picture);
    const bool created = window->Create(spec, parent);
    return Created<platform::Window>(std::move(window), created);
}

// The primary monitor in full, unlike WorkArea, which leaves out the taskbar.
platform::Size Win32Ui::ScreenSize() { return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

// GetFocus knows only windows of the calling thread's queue, so the answer is 0, an id no window
// has, while another program holds the focus.
platform::WindowId Win32Ui::FocusedWindow() {
    // Focus inside a web view sits on the engine's own windows: the nearest of ours counts.
    for (HWND hwnd = ::GetFocus(); hwnd; hwnd = ::GetParent(hwnd)) {
        if (BaseWindow* window = BaseWindow::FromHwnd(hwnd)) return window->Serial();
    }
    return 0;
}

// The skin gives the tip up to 64 bytes, that is at most 64 UTF-16 units: the
// record of version 2 and later holds 127 and a terminator, so none is cut here.
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(WCHAR) > 64, "the tray tip holds 64 bytes of text whole");

bool Win32Ui::AddTrayIcon(platform::WindowId owner, int iconId, const std::string& tipUtf8) {
    HWND hwnd = HwndOf(owner);
    if (!hwnd) return false;
    NOTIFYICONDATAW data{};
    // The size tells the shell which version of the record it gets; in this one szTip has 128
    // units.
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    // Window and uID together identify the icon: RemoveTrayIcon must be given the same pair. The
    // shell sends the icon's mouse events to this window as kTrayCallbackMessage.
    data.hWnd = hwnd;
    data.uID = static_cast<UINT>(iconId);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = m_icon;
    const std::wstring tip = Utf8ToWide(tipUtf8);
    // The count includes the terminator, so at most 127 units are copied and the text always ends
    // in a null.
    lstrcpynW(data.szTip, tip.c_str(), static_cast<int>(sizeof data.szTip / sizeof data.szTip[0]));
    return ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

// Needs the owner's native window, so it has to be called before that window is destroyed;
// afterwards it returns without telling the shell.
void Win32Ui::RemoveTrayIcon(platform::WindowId owner, int iconId) {
    HWND hwnd = HwndOf(owner);
    if (!hwnd) return;
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = hwnd;
    data.uID = static_cast<UINT>(iconId);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}

// Alt is the one modifier carried over; other bits are ignored, and 0 registers the bare key. The
// key is passed on as a virtual-key code. Registration fails when the combination is already
// taken.
bool Win32Ui::RegisterHotKey(platform::WindowId window, int id, unsigned modifiers, int key) {
    HWND hwnd = HwndOf(window);
    UINT native = 0;
    if (modifiers & platform::HotKeyModifier::kAlt) native |= MOD_ALT;
    return hwnd && ::RegisterHotKey(hwnd, id, native, static_cast<UINT>(key));
}

void Win32Ui::UnregisterHotKey(platform::WindowId window, int id) {
    if (HWND hwnd = HwndOf(window)) ::UnregisterHotKey(hwnd, id);
}

// A SetTimer of the Ui's message window: ticks come with the user-interface
// thread's messages, in modal loops and message boxes too.
int Win32Ui::StartTimer(int intervalMs, std::function<void()> tick) {
    // 0 means no timer was started; real ids count up from 1.
    if (!m_messageHwnd || intervalMs <= 0 || !tick) return 0;
    const int id = ++m_lastTimer;
    // Stored before SetTimer under the id that WM_TIMER will carry in wParam, and taken out again
    // if SetTimer fails. The map has no lock, so timers belong to the user-interface thread.
    m_timers[id] = std::move(tick);
    if (!::SetTimer(m_messageHwnd, static_cast<UINT_PTR>(id), static_cast<UINT>(intervalMs), nullptr)) {
        m_timers.erase(id);
        return 0;
    }
    return id;
}

// The erase count guards KillTimer: id 0, an unknown id or a second stop does nothing.
void Win32Ui::StopTimer(int timerId) {
    if (m_timers.erase(timerId)) ::KillTimer(m_messageHwnd, static_cast<UINT_PTR>(timerId));
}

// Returns when EndModal marks this run, when the native window is gone, on WM_QUIT or on a
// GetMessage error. It does not disable other windows; a caller that wants them blocked must see
// to that.
void Win32Ui::RunModal(platform::Window& window) {
    auto* base = dynamic_cast<BaseWindow*>(&window);
    if (!base || !base->Hwnd()) return;
    const platform::WindowId id = base->Serial();
    // Uses up the early end, so the next run of the same window is a normal one.
    if (m_endedBeforeRun.erase(id)) return;
    m_modalRuns.push_back({id, false});
    const std::size_t run = m_modalRuns.size() - 1;  // runs nest: an index survives reallocation
    // The flag is tested between messages only. With runs 0 and 1 nested, ending 0 sets its flag
    // at once, but its loop returns only after run 1 has finished.
    while (!m_modalRuns[run].ended && HwndOf(id)) {
        MSG message;
        // The result has three cases: 0 for WM_QUIT, negative for an error, positive for a
        // message. The null window filter takes messages for all windows of this thread.
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // for the loops outside this one
            break;
        }
        if (got < 0) break;
        // A message taken here is neither translated nor dispatched, so a swallowed key produces
        // no WM_CHAR.
        if (PreTranslate(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // Inner runs have popped their entries by now, so the last one is this run's own.
    m_modalRuns.pop_back();
}

// Marks each run of this window, not just the innermost. With none running, the end is remembered
// for the next RunModal.
void Win32Ui::EndModal(platform::Window& window) {
    bool running = false;
    for (ModalRun& run : m_modalRuns) {
        if (run.window != window.Id()) continue;
        run.ended = true;
        running = true;
    }
    if (!running) m_endedBeforeRun.insert(window.Id());
    if (m_messageHwnd) ::PostMessageW(m_messageHwnd, WM_NULL, 0, 0);  // wakes the loop
}

// Keys and mouse input are offered to the window they are for, then its
// parents and owners; the first that takes one ends the walk. System keys
// pressed with Alt (Alt+F4, Alt+Space) are not offered: they keep their default
// handling, so Alt+F4 reaches the window's close path. F10 alone also comes as
// a system key, and is a function key like the others.
bool Win32Ui::PreTranslate(MSG& message) {
    // Only key presses are offered; WM_KEYUP and WM_CHAR skip this walk.
    if (message.message == WM_KEYDOWN || (message.message == WM_SYSKEYDOWN && !IsAltDown(message.lParam))) {
        const platform::KeyEvent key = ToKeyEvent(message.wParam);
        for (HWND hwnd = message.hwnd; hwnd;) {
            // Read before the handler is called, because the handler may destroy this window. The
            // mouse walk below does the same.
            HWND next = NextInChain(hwnd);
            BaseWindow* window = BaseWindow::FromHwnd(hwnd);
            // Windows that are not ours, such as an engine's inner ones, and windows without
            // events count as PassOn, so the walk goes through them.
            const platform::KeyRoute route =
                window && window->Events() ? window->Events()->OnPreTranslateKey(key) : platform::KeyRoute::PassOn;
            if (route == platform::KeyRoute::Discard) return true;
            // Deliver stops the offers but not the message: it still goes to the accelerators
            // below and then to dispatch.
            if (route == platform::KeyRoute::Deliver) break;
            hwnd = next;
        }
    }
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
        // The web engine's own keys (Tab, Delete, clipboard) inside a page.
        for (HWND hwnd = message.hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
            BaseWindow* window = BaseWindow::FromHwnd(hwnd);
            if (window && window->TranslateAccelerator(message)) return true;
            // This walk ends at the first window that is not a child, after asking it. GetParent
            // would otherwise go on from a popup to its owner, and a page there could take the
            // key.
            if (!(::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) break;
        }
        return false;
    }
    if (IsPreTranslatedMouse(message.message)) {
        platform::MouseEvent event;
        if (!ToMouseEvent(message.message, message.wParam, message.lParam, event)) return false;
        // The point is relative to the window hit, and is made a screen point so that each window
        // on the walk reads the same position. With that client area at 100,200, a click at 5,7 is
        // offered as 105,207.
        POINT screen{event.point.x, event.point.y};
        ::ClientToScreen(message.hwnd, &screen);
        event.point = {screen.x, screen.y};
        for (HWND hwnd = message.hwnd; hwnd;) {
            HWND next = NextInChain(hwnd);
            BaseWindow* window = BaseWindow::FromHwnd(hwnd);
            if (window && window->Events() && window->Events()->OnPreTranslateMouse(event)) return true;
            hwnd = next;
        }
    }
    return false;
}

// The test picks the answer at run time: a file "<log>.answer" that starts with
// "Cancel" makes every logged box answer Cancel; otherwise OK.
platform::MessageBoxAnswer Win32Ui::LoggedAnswer() const {
    // Exactly the six letters, with no terminator, hence memcmp. "Cancelled" also counts as
    // Cancel; a missing file, or a shorter one such as "Can", leaves zeros and gives OK. The file
    // is read again for each box, so the answer can change between boxes.
    char answer[6] = {};
    if (FILE* file = ::_wfopen((m_messageBoxLog + L".answer").c_str(), L"rb")) {
        std::fread(answer, 1, sizeof answer, file);
        std::fclose(file);
    }
    return std::memcmp(answer, "Cancel", sizeof answer) == 0 ? platform::MessageBoxAnswer::Cancel
                                                              : platform::MessageBoxAnswer::Ok;
}

platform::MessageBoxAnswer Win32Ui::ShowMessageBox(platform::WindowId owner, const std::string& text,
                                                   const std::string& caption, unsigned flags) {
    if (!m_messageBoxLog.empty()) {
        // Binary append keeps the line end a single LF and the UTF-8 bytes as they are. If the log
        // can't be opened the box still stays hidden and is answered.
        if (FILE* log = ::_wfopen(m_messageBoxLog.c_str(), L"ab")) {
            const std::string line = caption + "\t" + text + "\n";
            std::fwrite(line.data(), 1, line.size(), log);
            std::fclose(log);
        }
        return LoggedAnswer();
    }
    // MessageBoxW runs its own loop, so PreTranslate sees no input meanwhile, but timers and
    // posted messages still arrive. The flags are passed on unchanged as MB_ bits.
    const int answer =
        ::MessageBoxW(HwndOf(owner), Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), static_cast<UINT>(flags));
    // Any result but IDOK counts as Cancel: Yes, No, and the 0 of a box that could not be shown.
    return answer == IDOK ? platform::MessageBoxAnswer::Ok : platform::MessageBoxAnswer::Cancel;
}

// Touches no map, only m_messageHwnd, so another thread may call it. When the post fails, the
// record is freed here and the message is dropped without notice.
void Win32Ui::PostWindowMessage(platform::WindowId window, unsigned message, std::uintptr_t wParam) {
    auto posted = std::make_unique<PostedMessage>(PostedMessage{window, message, wParam});
    // From another thread, the record may be handled and deleted before release runs. That is
    // fine, because release only gives up the pointer and never reads the record.
    if (m_messageHwnd && ::PostMessageW(m_messageHwnd, kPostedMessage, 0, reinterpret_cast<LPARAM>(posted.get()))) {
        posted.release();  // the message window owns it now
    }
}

}  // namespace platform::win32
