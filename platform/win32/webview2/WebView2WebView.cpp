#include "platform/win32/webview2/WebView2WebView.h"

#include <shellapi.h>

#include "base/Log.h"
#include "platform/bridge/BridgeScripts.h"
#include "platform/win32/MessagePump.h"
#include "platform/win32/PageArea.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Ui.h"
#include "platform/win32/webview2/WebView2Environment.h"
#include "platform/win32/webview2/WebView2Handler.h"

namespace platform::win32 {

using namespace webview2;

namespace {

// A page's own bound on its navigations that the host cancelled and not yet
// saw end; past it the oldest are forgotten.
constexpr std::size_t kMaxCancelled = 64;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsWebAddress(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    for (char& c : scheme) c = static_cast<char>(::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

// The failure a completed top navigation stands for; false: none (it
// loaded, or was replaced, or the server sent a page of its own).
bool FailureOf(BOOL success, COREWEBVIEW2_WEB_ERROR_STATUS status, int httpStatus, NavigateFailure& failure) {
    using Kind = NavigateFailure::Kind;
    if (httpStatus >= 500 && httpStatus <= 599) {
        failure = {Kind::ServerError, httpStatus};
        return true;
    }
    if (success) return false;
    switch (status) {
        case COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT:
        case COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE:
        case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED:
        case COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET:
        case COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED:
            failure = {Kind::NoConnection, 0};
            return true;
        case COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED:
            failure = {Kind::NameNotFound, 0};
            return true;
        case COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT:
            failure = {Kind::TimedOut, 0};
            return true;
        case COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED:
        case COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN:
            return false;
        default:
            failure = {Kind::Other, 0};
            return true;
    }
}

const char* ProcessName(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
        case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED: return "browser process ended";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED: return "page process ended";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE: return "page process stopped answering";
        case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED: return "frame's process ended";
        default: return "helper process ended";
    }
}

}  // namespace

WebView2WebView::WebView2WebView(Win32Ui& ui, platform::WebViewEvents& events)
    : NativeWindow(ui), m_events(events), m_bridge(m_channel, events, m_codec) {}

WebView2WebView::~WebView2WebView() {
    *m_alive = false;
    m_ui.ForgetWebView2View(this);
    m_channel.Detach();
    m_registrations.RemoveAll();
    // Gone before our window: the focus that falls back to it finds no page to move into.
    if (m_controller) m_controller->Close();
    m_controller.Reset();
}

bool WebView2WebView::Create(const platform::ChildSpec& spec, HWND parent, ICoreWebView2Environment& environment,
                             int timeoutMs, std::string& why) {
    CreateArgs args;
    args.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP | (spec.visible ? WS_VISIBLE : 0);
    args.rect = spec.rect;
    args.parent = parent;
    args.controlId = spec.controlId;
    if (!CreateNative(args)) {
        why = "its window could not be made";
        return false;
    }
    return StartController(environment, timeoutMs, why) && Configure(why);
}

bool WebView2WebView::StartController(ICoreWebView2Environment& environment, int timeoutMs, std::string& why) {
    struct Answer {
        bool given = false;
        HRESULT error = E_FAIL;
        ComPtr<ICoreWebView2Controller> controller;
    };
    auto answer = std::make_shared<Answer>();
    auto handler = ControllerCreated::Make([answer](HRESULT error, ICoreWebView2Controller* controller) {
        answer->given = true;
        answer->error = error;
        answer->controller = ComPtr<ICoreWebView2Controller>::Retain(controller);
        return S_OK;
    });
    const HRESULT started = environment.CreateCoreWebView2Controller(Hwnd(), handler.Get());
    if (FAILED(started) && !answer->given) {
        why = "the engine could not start a page: " + HresultText(started);
        return false;
    }
    if (!PumpMessagesUntil([answer] { return answer->given; }, timeoutMs)) {
        why = "the engine gave no page within " + std::to_string(timeoutMs / 1000) + " s";
        return false;
    }
    if (FAILED(answer->error) || !answer->controller) {
        why = "the engine could not make a page: " + HresultText(FAILED(answer->error) ? answer->error : E_POINTER);
        return false;
    }
    m_controller = answer->controller;
    return true;
}

bool WebView2WebView::Configure(std::string& why) {
    if (FAILED(m_controller->get_CoreWebView2(m_webview.Out())) || !m_webview ||
        FAILED(m_webview->get_Settings(m_settings.Out())) || !m_settings) {
        why = "the engine's page has no settings";
        return false;
    }
    // The host's page is a game: no browser furniture, and no engine error page
    // (the host shows its own retry page).
    m_settings->put_IsStatusBarEnabled(FALSE);
    m_settings->put_AreDevToolsEnabled(FALSE);
    m_settings->put_AreDefaultContextMenusEnabled(FALSE);
    m_settings->put_IsZoomControlEnabled(FALSE);
    m_settings->put_IsBuiltInErrorPageEnabled(FALSE);
    m_settings->put_AreHostObjectsAllowed(FALSE);
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_channel.Attach(m_webview.Get(), m_bridge,
                          [this, alive](const WebView2BridgeChannel::PageInput& input) {
                              if (*alive) OnPageInput(input);
                          })) {
        why = "the engine refused the page's messages";
        return false;
    }
    RegisterEvents();
    if (!m_channel.AddDocumentScripts(kWebView2StartTimeoutMs)) {
        why = "the engine refused the page bridge's scripts";
        return false;
    }
    UpdateBounds();
    m_controller->put_IsVisible(m_redraw ? TRUE : FALSE);
    return true;
}

// A handler that hands the event's arguments to on while the view lives.
template <class Handler, class On>
auto WhileAlive(const std::shared_ptr<bool>& alive, On on) {
    return Handler::Make([alive, on](auto, auto* args) {
        if (*alive && args) on(args);
        return S_OK;
    });
}

void WebView2WebView::RegisterEvents() {
    const std::shared_ptr<bool> alive = m_alive;
    ComPtr<ICoreWebView2> view = m_webview;
    ComPtr<ICoreWebView2Controller> controller = m_controller;
    auto onStarting = WhileAlive<NavigationStarting>(alive, [this](auto* args) { OnNavigationStarting(args, false); });
    auto onFrameStarting = WhileAlive<NavigationStarting>(alive, [this](auto* args) { OnNavigationStarting(args, true); });
    auto onLoading = WhileAlive<ContentLoading>(alive, [this](auto* args) { OnContentLoading(args); });
    auto onCompleted = WhileAlive<NavigationCompleted>(alive, [this](auto* args) { OnNavigationCompleted(args); });
    auto onFailed = WhileAlive<ProcessFailed>(alive, [this](auto* args) { OnProcessFailed(args); });
    auto onNewWindow = WhileAlive<NewWindowRequested>(alive, [this](auto* args) { OnNewWindowRequested(args); });
    auto onKey = WhileAlive<AcceleratorKeyPressed>(alive, [this](auto* args) { OnAcceleratorKey(args); });
    // Seen only while the engine's own dialogs are off (silent): a page that
    // asks before it is left is left; others get no answer.
    auto onDialog = WhileAlive<ScriptDialogOpening>(alive, [](ICoreWebView2ScriptDialogOpeningEventArgs* args) {
        COREWEBVIEW2_SCRIPT_DIALOG_KIND kind = COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT;
        if (SUCCEEDED(args->get_Kind(&kind)) && kind == COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD) args->Accept();
    });
    WebView2EventRegistrations& r = m_registrations;
    r.Register([&](EventRegistrationToken* t) { return view->add_NavigationStarting(onStarting.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_NavigationStarting(t); });
    r.Register([&](EventRegistrationToken* t) { return view->add_FrameNavigationStarting(onFrameStarting.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_FrameNavigationStarting(t); });
    r.Register([&](EventRegistrationToken* t) { return view->add_ContentLoading(onLoading.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_ContentLoading(t); });
    r.Register([&](EventRegistrationToken* t) { return view->add_NavigationCompleted(onCompleted.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_NavigationCompleted(t); });
    r.Register([&](EventRegistrationToken* t) { return view->add_ProcessFailed(onFailed.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_ProcessFailed(t); });
    r.Register([&](EventRegistrationToken* t) { return view->add_ScriptDialogOpening(onDialog.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_ScriptDialogOpening(t); });
    r.Register([&](EventRegistrationToken* t) { return view->add_NewWindowRequested(onNewWindow.Get(), t); },
               [view](EventRegistrationToken t) { view->remove_NewWindowRequested(t); });
    r.Register([&](EventRegistrationToken* t) { return controller->add_AcceleratorKeyPressed(onKey.Get(), t); },
               [controller](EventRegistrationToken t) { controller->remove_AcceleratorKeyPressed(t); });
}

// ---- Navigation ----

void WebView2WebView::Navigate(const std::string& url) {
    if (!m_webview) return;
    SyncExternalScript();
    const HRESULT hr = m_webview->Navigate(AnsiToWide(url).c_str());
    if (FAILED(hr)) LogLine("page", "the engine refused the address " + LoggableAddress(m_codec.AnsiToUtf8(url)) + ": " + HresultText(hr));
}

void WebView2WebView::LoadHtml(const std::string& html) {
    if (!m_webview) return;
    SyncExternalScript();
    m_ownPageStarting = true;
    m_webview->NavigateToString(Utf8ToWide(html).c_str());
}

void WebView2WebView::OnNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args, bool frame) {
    LPWSTR rawUri = nullptr;
    UINT64 id = 0;
    args->get_NavigationId(&id);
    const std::string url = SUCCEEDED(args->get_Uri(&rawUri)) ? TakeCoTaskText(rawUri) : std::string();
    // The host's own page starts as a data: address (about:blank on some runtimes).
    if (!frame && m_ownPageStarting && (StartsWith(url, "data:") || url == "about:blank")) {
        m_ownPageStarting = false;
        m_ownPage = id;
        m_startedUrl = "about:blank";
        m_bridge.TopStarted();
        return;
    }
    bool cancel = false;
    const std::shared_ptr<bool> alive = m_alive;
    m_events.OnBeforeNavigate(m_bridge.TopDocument(), url, cancel);
    if (cancel || !*alive) args->put_Cancel(TRUE);
    if (!*alive || frame) return;
    if (cancel) {
        if (m_cancelled.size() >= kMaxCancelled) m_cancelled.erase(m_cancelled.begin());
        m_cancelled.insert(id);
        return;
    }
    m_startedUrl = url;
    m_bridge.TopStarted();
}

void WebView2WebView::OnContentLoading(ICoreWebView2ContentLoadingEventArgs* args) {
    BOOL errorPage = FALSE;
    UINT64 id = 0;
    args->get_IsErrorPage(&errorPage);
    args->get_NavigationId(&id);
    if (errorPage) return;  // the view keeps what it showed; the failure is reported on completion
    const std::string url = id == m_ownPage && m_ownPage != 0 ? std::string("about:blank") : SourceOf();
    const std::shared_ptr<bool> alive = m_alive;
    m_bridge.TopCommitted(url);
    if (*alive) m_bridge.ChannelStarted(WebView2BridgeChannel::kTopChannel);
}

void WebView2WebView::OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
    UINT64 id = 0;
    BOOL success = FALSE;
    COREWEBVIEW2_WEB_ERROR_STATUS status = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN;
    args->get_NavigationId(&id);
    args->get_IsSuccess(&success);
    args->get_WebErrorStatus(&status);
    if (m_cancelled.erase(id)) return;  // the host's own cancel: no failure
    int httpStatus = 0;
    const auto held = ComPtr<ICoreWebView2NavigationCompletedEventArgs>::Retain(args);
    if (auto withStatus = held.As<ICoreWebView2NavigationCompletedEventArgs2>(ICoreWebView2NavigationCompletedEventArgs2::kIid)) {
        withStatus->get_HttpStatusCode(&httpStatus);
    }
    const bool ownPage = id == m_ownPage && m_ownPage != 0;
    if (ownPage) m_ownPage = 0;
    NavigateFailure failure;
    if (!ownPage && FailureOf(success, status, httpStatus, failure)) {
        m_events.OnNavigateError(m_bridge.TopDocument(), m_startedUrl, failure);
        return;
    }
    if (success || ownPage) m_bridge.TopFinished(ownPage ? std::string("about:blank") : SourceOf());
}

void WebView2WebView::OnProcessFailed(ICoreWebView2ProcessFailedEventArgs* args) {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind = COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED;
    args->get_ProcessFailedKind(&kind);
    const bool pageGone = kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
    LogLine("page", std::string("the engine's ") + ProcessName(kind) + (pageGone ? ": the page is loaded again" : ""));
    if (pageGone || kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) m_bridge.EngineGone();
    // A game that stops for a crashed page starts again rather than stay blank.
    if (pageGone) m_webview->Reload();
}

// Windows the page opens go to the desktop's browser, as on every engine.
void WebView2WebView::OnNewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    LPWSTR rawUri = nullptr;
    const std::string url = SUCCEEDED(args->get_Uri(&rawUri)) ? TakeCoTaskText(rawUri) : std::string();
    args->put_Handled(TRUE);
    if (IsWebAddress(url)) ::ShellExecuteW(nullptr, L"open", Utf8ToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string WebView2WebView::SourceOf() const {
    LPWSTR source = nullptr;
    return m_webview && SUCCEEDED(m_webview->get_Source(&source)) ? TakeCoTaskText(source) : std::string();
}

// ---- Input and focus ----

// The engine's windows take keys before our loop sees them: function keys
// and Alt+F4 come back here and are posted, so they act from the loop, after
// the engine's event, along the same road as the IE control's keys.
void WebView2WebView::OnAcceleratorKey(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    COREWEBVIEW2_KEY_EVENT_KIND kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
    UINT key = 0;
    INT lParam = 0;
    if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&key))) return;
    args->get_KeyEventLParam(&lParam);
    const bool alt = (static_cast<unsigned>(lParam) & (1u << 29)) != 0;
    const bool system = kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;
    const bool down = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
    if (system && alt) {
        if (key != VK_F4) return;
        args->put_Handled(TRUE);
        if (down) ::PostMessageW(::GetAncestor(Hwnd(), GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    if (key < VK_F1 || key > VK_F12) return;
    args->put_Handled(TRUE);
    if (down) ::PostMessageW(Hwnd(), system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, static_cast<LPARAM>(lParam));
}

void WebView2WebView::OnPageInput(const WebView2BridgeChannel::PageInput& input) {
    const WPARAM buttons = (input.pressed ? MK_RBUTTON : 0) | (input.shift ? MK_SHIFT : 0);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(input.x), static_cast<WORD>(input.y));
    ::PostMessageW(Hwnd(), input.pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP, buttons, at);
}

LRESULT WebView2WebView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            UpdateBounds();
            return 0;
        case WM_SETFOCUS:
            // Focus given back to the view (window reactivated, a question
            // answered) belongs inside the page.
            if (m_controller) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            PaintUncovered(Hwnd());
            return 0;
        default:
            return DefaultProc(message, wParam, lParam);
    }
}

// ---- Page area ----

void WebView2WebView::UpdateBounds() {
    if (!m_controller || !Hwnd()) return;
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    m_controller->put_Bounds(client);
}

void WebView2WebView::SetPageWidth(int width) { SetPageAreaWidth(Hwnd(), width); }

void WebView2WebView::SetPageHeight(int height) { SetPageAreaHeight(Hwnd(), height); }

// The engine draws in windows of its own, which a switched-off redraw of ours
// does not hold back: the page is shown and hidden instead.
void WebView2WebView::SetRedraw(bool on) {
    NativeWindow::SetRedraw(on);
    m_redraw = on;
    if (m_controller) m_controller->put_IsVisible(on ? TRUE : FALSE);
}

void WebView2WebView::SetSilent(bool silent) {
    if (m_settings) m_settings->put_AreDefaultScriptDialogsEnabled(silent ? FALSE : TRUE);
}

// ---- The page bridge ----

bool WebView2WebView::InstallUiHandler(DocumentId document, DocHostUiHandler& handler) {
    if (!m_bridge.InstallUiHandler(document, handler)) return false;
    if (document == m_bridge.TopDocument()) ApplyHostFlags(handler);
    SyncExternalScript();
    return true;
}

void WebView2WebView::ApplyHostFlags(DocHostUiHandler& handler) {
    if ((handler.GetHostFlags() & HostFlag::kScrollNo) == 0 || m_noScrollBars) return;
    m_noScrollBars = true;
    m_channel.AddStyleSheet(bridge::kNoScrollBarsStyle);
}

void WebView2WebView::SetDefaultUiHandler(DocHostUiHandler* handler) {
    m_defaultHandler = handler;
    SyncExternalScript();
}

void WebView2WebView::SyncExternalScript() { m_channel.OfferExternal(m_bridge.OfferedNames(m_defaultHandler)); }

platform::ScriptCallResult WebView2WebView::CallFunction(DocumentId document, const std::string& name,
                                                         const std::vector<std::string>& arguments) {
    return m_bridge.Call(document, name, arguments);
}

platform::ScriptCallResult WebView2WebView::PostFunction(DocumentId document, const std::string& name,
                                                         const std::vector<std::string>& arguments) {
    return m_bridge.Post(document, name, arguments);
}

void WebView2WebView::ClearCache() {
    if (!m_webview) return;
    auto ignored = DevToolsCalled::Make([](HRESULT, LPCWSTR) { return S_OK; });
    m_webview->CallDevToolsProtocolMethod(L"Network.clearBrowserCache", L"{}", ignored.Get());
}

}  // namespace platform::win32
