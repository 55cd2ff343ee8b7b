// For real Windows, where a WebView2 runtime runs: calls every method that
// platform/win32/webview2/WebView2Abi.h declares once, on the runtime the
// client would find, and prints one line per call with its result. A method in
// the wrong slot shows as a crash, a wrong result or a line out of place. The
// Wine tests cannot run the runtime (tests/wine/README.md, real-Windows list).
//   webview2_smoke.exe        (a console program; ends by itself)
#include "platform/win32/Win32Api.h"

#include <cstdio>
#include <string>

#include "platform/win32/WideText.h"
#include "platform/win32/webview2/WebView2Abi.h"
#include "platform/win32/webview2/WebView2Environment.h"
#include "platform/win32/webview2/WebView2SystemSources.h"

#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

using namespace platform::win32;
using namespace platform::win32::webview2;

namespace {

// Counts printed result lines from both report functions. Calls made inside event handlers count
// too, so the total changes with the events that arrive and the interfaces the runtime offers.
int g_calls = 0;

// The call has already returned when its line is printed. After a crash, the last line names the
// last call that came back, and the crash lies after it.
void Report(const char* what, HRESULT hr) {
    ++g_calls;
    std::printf("%-70s %s\n", what, HresultText(hr).c_str());
    // Flushed each time because buffered output would be lost in a crash, and with it the place
    // where the run stopped.
    std::fflush(stdout);
}

// Takes ownership of text, which the runtime allocates with the COM task allocator, and frees it
// after printing. A null text, as after a failed call, prints as '' and is not freed.
void ReportText(const char* what, HRESULT hr, LPWSTR text) {
    ++g_calls;
    std::printf("%-70s %s '%s'\n", what, HresultText(hr).c_str(), text ? WideToUtf8(text).c_str() : "");
    std::fflush(stdout);
    if (text) ::CoTaskMemFree(text);
}

// The stringized expression is the label, so a line shows the call exactly as written here,
// arguments included. Labels longer than 70 characters are not cut; they just push the result to
// the right.
#define CALL(expression) Report(#expression, (expression))
// The call first, then its text: arguments have no order of evaluation.
#define CALL_TEXT(what, expression, text) \
    do {                                    \
        const HRESULT result = (expression); \
        ReportText(what, result, text);     \
        text = nullptr;                     \
    } while (0)

// Chooses what AnyHandler::Invoke does with its second argument. Plain just notes the call, Keep
// holds a reference to the object, ScriptId copies a string, and the rest name the argument type
// that ExerciseArgs casts to. The value must therefore match the add_ method the handler is
// registered with.
enum class Event {
    Plain, Keep, ScriptId, NavigationStarting, ContentLoading, NavigationCompleted, WebMessage, ScriptDialog,
    AcceleratorKey, Frame, NewWindow
};

// Declared early because AnyHandler::Invoke calls it, while its body in turn creates AnyHandler
// objects.
void ExerciseArgs(Event event, IUnknown* args);

// Every event and completion handler has one method after IUnknown's, taking
// two pointer-sized arguments: one object serves as any of them.
class AnyHandler final : public IUnknown {
public:
    explicit AnyHandler(Event event) : m_event(event) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        // The pointer handed out carries its own reference, which the receiver gives back with
        // Release.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied to a local because the member no longer exists once the object has
        // deleted itself.
        const ULONG remaining = --m_refs;
        if (remaining == 0) delete this;
        return remaining;
    }
    // Must stay the first virtual method after IUnknown's three, since the runtime calls it by its
    // place in the vtable. The two arguments matter as well: in 32-bit stdcall the callee pops
    // them, so another count would unbalance the caller's stack.
    virtual HRESULT STDMETHODCALLTYPE Invoke(void* first, void* second) {
        // Set before the arguments are looked at, so a completion that reports failure with a null
        // object still counts as an answer. main uses this to tell "failed" from "no answer".
        m_invoked = true;
        // Completions: first is the HRESULT, second what was made.
        if (m_event == Event::Keep && second && !m_kept) {
            m_kept = static_cast<IUnknown*>(second);
            // The caller's reference covers just the duration of this call, so holding the object
            // longer needs one of our own. The destructor gives it back.
            m_kept->AddRef();
        } else if (m_event == Event::ScriptId && second) {
            // Copies the characters, because the string belongs to the caller and is needed after
            // this call returns.
            m_id = static_cast<const wchar_t*>(second);
        } else if (m_event != Event::Plain && second) {
            ExerciseArgs(m_event, static_cast<IUnknown*>(second));
        }
        (void)first;
        return S_OK;
    }
    // Not virtual, so it adds no entry to the vtable the runtime sees. Deleting through this works
    // without it because the class is final.
    ~AnyHandler() {
        if (m_kept) m_kept->Release();
    }
    // Adds no reference. The runtime takes its own while a handler is registered or a completion
    // is pending, which is why callers can release theirs right after registering.
    template <class Handler>
    Handler* As() { return reinterpret_cast<Handler*>(static_cast<IUnknown*>(this)); }
    bool Invoked() const { return m_invoked; }
    // A borrowed pointer, valid as long as this handler lives unless the caller adds a reference.
    IUnknown* Kept() const { return m_kept; }
    // Empty until the completion has arrived with an id.
    const std::wstring& Id() const { return m_id; }

private:
    Event m_event;
    // Starts at 1 for the code that called new, which must balance it with Release.
    ULONG m_refs = 1;
    bool m_invoked = false;
    IUnknown* m_kept = nullptr;
    std::wstring m_id;
};

// Runs the message loop until the flag turns true or the time is up. The runtime delivers events
// and completions through this thread's message queue, so nothing arrives unless something pumps.
// The flag is a reference because a callback dispatched inside the loop changes it; a copy would
// never turn true.
void Pump(const bool& until, DWORD ms) {
    const DWORD start = ::GetTickCount();
    MSG message;
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 0x200, or 512 ms.
    while (!until && ::GetTickCount() - start < ms) {
        // Empties the queue before the flag and the clock are looked at again, so the wait can run
        // somewhat past ms.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::Sleep(10);
    }
}

// The flag stays false, so time alone ends the wait, for steps where several events may come and
// none marks the end.
void PumpFor(DWORD ms) {
    const bool never = false;
    Pump(never, ms);
}

// Runs inside the handler's Invoke, so its lines appear among those of whichever function is
// pumping. args is borrowed from the runtime: it is used during the call and not released here.
// The casts rely on event alone, with no QueryInterface to check them.
void ExerciseArgs(Event event, IUnknown* args) {
    LPWSTR text = nullptr;
    BOOL flag = FALSE;
    UINT64 id = 0;
    switch (event) {
        case Event::NavigationStarting: {
            auto* a = reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(args);
            CALL_TEXT("NavigationStartingEventArgs::get_Uri", a->get_Uri(&text), text);
            CALL(a->get_IsUserInitiated(&flag));
            CALL(a->get_IsRedirected(&flag));
            ICoreWebView2HttpRequestHeaders* headers = nullptr;
            CALL(a->get_RequestHeaders(&headers));
            // Nothing is called on the headers themselves. Their reference is returned through
            // IUnknown, whose three methods come first in every COM interface.
            if (headers) reinterpret_cast<IUnknown*>(headers)->Release();
            CALL(a->get_Cancel(&flag));
            // Writes FALSE so the navigation goes on; cancelling it would keep the page and its
            // later events from coming.
            CALL(a->put_Cancel(FALSE));
            CALL(a->get_NavigationId(&id));
            break;
        }
        case Event::ContentLoading: {
            auto* a = reinterpret_cast<ICoreWebView2ContentLoadingEventArgs*>(args);
            CALL(a->get_IsErrorPage(&flag));
            CALL(a->get_NavigationId(&id));
            break;
        }
        case Event::NavigationCompleted: {
            auto* a = reinterpret_cast<ICoreWebView2NavigationCompletedEventArgs*>(args);
            COREWEBVIEW2_WEB_ERROR_STATUS status{};
            CALL(a->get_IsSuccess(&flag));
            CALL(a->get_WebErrorStatus(&status));
            CALL(a->get_NavigationId(&id));
            ICoreWebView2NavigationCompletedEventArgs2* a2 = nullptr;
            CALL(a->QueryInterface(ICoreWebView2NavigationCompletedEventArgs2::kIid, reinterpret_cast<void**>(&a2)));
            // An older runtime may not know this interface, in which case the pointer stays null
            // and the status code is skipped.
            if (a2) {
                int http = 0;
                CALL(a2->get_HttpStatusCode(&http));
                a2->Release();
            }
            break;
        }
        case Event::NewWindow: {
            auto* a = reinterpret_cast<ICoreWebView2NewWindowRequestedEventArgs*>(args);
            ICoreWebView2* opened = nullptr;
            CALL_TEXT("NewWindowRequestedEventArgs::get_Uri", a->get_Uri(&text), text);
            CALL(a->get_NewWindow(&opened));
            if (opened) opened->Release();
            CALL(a->put_NewWindow(nullptr));
            CALL(a->get_Handled(&flag));
            CALL(a->get_IsUserInitiated(&flag));
            ICoreWebView2Deferral* deferral = nullptr;
            CALL(a->GetDeferral(&deferral));
            ICoreWebView2WindowFeatures* features = nullptr;
            CALL(a->get_WindowFeatures(&features));
            if (features) reinterpret_cast<IUnknown*>(features)->Release();
            // Handled with no window supplied means that the runtime opens no pop-up of its own.
            CALL(a->put_Handled(TRUE));
            // The event stays open until the deferral completes, so this comes after the last use
            // of the arguments.
            if (deferral) {
                CALL(deferral->Complete());
                deferral->Release();
            }
            break;
        }
        case Event::WebMessage: {
            auto* a = reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(args);
            CALL_TEXT("WebMessageReceivedEventArgs::get_Source", a->get_Source(&text), text);
            CALL_TEXT("WebMessageReceivedEventArgs::get_WebMessageAsJson", a->get_WebMessageAsJson(&text), text);
            // The test page posts the object {smoke: 1}, not a string, so a failing result with
            // empty text is the expected outcome here.
            CALL_TEXT("WebMessageReceivedEventArgs::TryGetWebMessageAsString", a->TryGetWebMessageAsString(&text), text);
            break;
        }
        case Event::ScriptDialog: {
            auto* a = reinterpret_cast<ICoreWebView2ScriptDialogOpeningEventArgs*>(args);
            COREWEBVIEW2_SCRIPT_DIALOG_KIND kind{};
            CALL_TEXT("ScriptDialogOpeningEventArgs::get_Uri", a->get_Uri(&text), text);
            CALL(a->get_Kind(&kind));
            CALL_TEXT("ScriptDialogOpeningEventArgs::get_Message", a->get_Message(&text), text);
            CALL_TEXT("ScriptDialogOpeningEventArgs::get_DefaultText", a->get_DefaultText(&text), text);
            CALL_TEXT("ScriptDialogOpeningEventArgs::get_ResultText", a->get_ResultText(&text), text);
            // Result text matters to prompt(). The page uses alert(), so this tests the call
            // without changing what the script sees.
            CALL(a->put_ResultText(L"smoke"));
            ICoreWebView2Deferral* deferral = nullptr;
            CALL(a->GetDeferral(&deferral));
            // Accept answers the dialog as OK, and completing the deferral below lets the script
            // continue. alert() blocks the page until then, so the window.open after it depends on
            // both.
            CALL(a->Accept());
            if (deferral) {
                CALL(deferral->Complete());
                deferral->Release();
            }
            break;
        }
        case Event::AcceleratorKey: {
            auto* a = reinterpret_cast<ICoreWebView2AcceleratorKeyPressedEventArgs*>(args);
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            INT lParam = 0;
            COREWEBVIEW2_PHYSICAL_KEY_STATUS status{};
            CALL(a->get_KeyEventKind(&kind));
            CALL(a->get_VirtualKey(&key));
            CALL(a->get_KeyEventLParam(&lParam));
            CALL(a->get_PhysicalKeyStatus(&status));
            CALL(a->get_Handled(&flag));
            // FALSE leaves the key to the browser's normal handling.
            CALL(a->put_Handled(FALSE));
            break;
        }
        case Event::Frame: {
            auto* a = reinterpret_cast<ICoreWebView2FrameCreatedEventArgs*>(args);
            ICoreWebView2Frame* frame = nullptr;
            CALL(a->get_Frame(&frame));
            // Everything below needs the frame, so without one this event has nothing more to
            // test.
            if (!frame) break;
            EventRegistrationToken token{};
            CALL_TEXT("Frame::get_Name", frame->get_Name(&text), text);
            auto* any = new AnyHandler(Event::Plain);
            CALL(frame->add_NameChanged(any->As<ICoreWebView2FrameNameChangedEventHandler>(), &token));
            CALL(frame->remove_NameChanged(token));
            VARIANT empty;
            ::VariantInit(&empty);
            LPCWSTR origin = L"https://example.invalid";
            // The origins are passed as an array with a count; the address of one pointer serves
            // as an array of length 1, so the two must change together.
            CALL(frame->AddHostObjectToScriptWithOrigins(L"smoke", &empty, 1, &origin));
            CALL(frame->RemoveHostObjectFromScript(L"smoke"));
            CALL(frame->add_Destroyed(any->As<ICoreWebView2FrameDestroyedEventHandler>(), &token));
            CALL(frame->remove_Destroyed(token));
            CALL(frame->IsDestroyed(&flag));
            ICoreWebView2Frame2* frame2 = nullptr;
            CALL(frame->QueryInterface(ICoreWebView2Frame2::kIid, reinterpret_cast<void**>(&frame2)));
            if (frame2) {
                CALL(frame2->add_NavigationStarting(any->As<ICoreWebView2FrameNavigationStartingEventHandler>(), &token));
                CALL(frame2->remove_NavigationStarting(token));
                CALL(frame2->add_ContentLoading(any->As<ICoreWebView2FrameContentLoadingEventHandler>(), &token));
                CALL(frame2->remove_ContentLoading(token));
                CALL(frame2->add_NavigationCompleted(any->As<ICoreWebView2FrameNavigationCompletedEventHandler>(), &token));
                CALL(frame2->remove_NavigationCompleted(token));
                CALL(frame2->add_DOMContentLoaded(any->As<ICoreWebView2FrameDOMContentLoadedEventHandler>(), &token));
                CALL(frame2->remove_DOMContentLoaded(token));
                // The script finishes after this handler has returned. The runtime's own reference
                // keeps the handler alive past the Release below.
                CALL(frame2->ExecuteScript(L"1", any->As<ICoreWebView2ExecuteScriptCompletedHandler>()));
                CALL(frame2->PostWebMessageAsJson(L"{}"));
                CALL(frame2->PostWebMessageAsString(L"smoke"));
                CALL(frame2->add_WebMessageReceived(any->As<ICoreWebView2FrameWebMessageReceivedEventHandler>(), &token));
                CALL(frame2->remove_WebMessageReceived(token));
                frame2->Release();
            }
            any->Release();
            frame->Release();
            break;
        }
        case Event::Plain:
        case Event::Keep:
        case Event::ScriptId:
            break;
    }
}

// Reads each setting before writing it, so most getters see the runtime's default. The values
// written last for the test page that ExerciseWebView loads next, so they are part of its setup.
void ExerciseSettings(ICoreWebView2Settings* s) {
    BOOL flag = FALSE;
    CALL(s->get_IsScriptEnabled(&flag));
    CALL(s->put_IsScriptEnabled(TRUE));
    CALL(s->get_IsWebMessageEnabled(&flag));
    // The page reports through chrome.webview.postMessage, which needs both this setting and
    // script to be on.
    CALL(s->put_IsWebMessageEnabled(TRUE));
    CALL(s->get_AreDefaultScriptDialogsEnabled(&flag));
    // With the default dialogs on, the runtime shows alert() itself and raises no
    // ScriptDialogOpening event, so that handler would go untested.
    CALL(s->put_AreDefaultScriptDialogsEnabled(FALSE));
    CALL(s->get_IsStatusBarEnabled(&flag));
    CALL(s->put_IsStatusBarEnabled(FALSE));
    CALL(s->get_AreDevToolsEnabled(&flag));
    CALL(s->put_AreDevToolsEnabled(TRUE));
    CALL(s->get_AreDefaultContextMenusEnabled(&flag));
    CALL(s->put_AreDefaultContextMenusEnabled(FALSE));
    CALL(s->get_AreHostObjectsAllowed(&flag));
    CALL(s->put_AreHostObjectsAllowed(FALSE));
    CALL(s->get_IsZoomControlEnabled(&flag));
    CALL(s->put_IsZoomControlEnabled(FALSE));
    CALL(s->get_IsBuiltInErrorPageEnabled(&flag));
    CALL(s->put_IsBuiltInErrorPageEnabled(FALSE));
    ICoreWebView2Settings2* s2 = nullptr;
    CALL(s->QueryInterface(ICoreWebView2Settings2::kIid, reinterpret_cast<void**>(&s2)));
    if (!s2) return;
    LPWSTR agent = nullptr;
    CALL_TEXT("Settings2::get_UserAgent", s2->get_UserAgent(&agent), agent);
    CALL(s2->put_UserAgent(L"Mozilla/5.0 (compatible; MSIE 10.0; Windows NT 6.1; Trident/7.0)"));
    s2->Release();
}

// Leaves the controller visible, at 640 by 480 and zoom 1.0, with the same parent window, so the
// web view has a normal surface for the page that follows.
void ExerciseController(ICoreWebView2Controller* c, HWND window) {
    BOOL flag = FALSE;
    RECT bounds{0, 0, 640, 480};
    double zoom = 1.0;
    HWND parent = nullptr;
    EventRegistrationToken token{};
    auto* any = new AnyHandler(Event::Plain);
    auto* keys = new AnyHandler(Event::AcceleratorKey);
    CALL(c->get_IsVisible(&flag));
    CALL(c->put_IsVisible(TRUE));
    CALL(c->get_Bounds(&bounds));
    CALL(c->put_Bounds(RECT{0, 0, 640, 480}));
    CALL(c->get_ZoomFactor(&zoom));
    CALL(c->put_ZoomFactor(1.0));
    // The pattern for most events here: register, then remove at once with the token just
    // received. The token variable can then be reused for the next pair.
    CALL(c->add_ZoomFactorChanged(any->As<ICoreWebView2ZoomFactorChangedEventHandler>(), &token));
    CALL(c->remove_ZoomFactorChanged(token));
    CALL(c->SetBoundsAndZoomFactor(RECT{0, 0, 640, 480}, 1.0));
    CALL(c->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
    CALL(c->add_MoveFocusRequested(any->As<ICoreWebView2MoveFocusRequestedEventHandler>(), &token));
    CALL(c->remove_MoveFocusRequested(token));
    CALL(c->add_GotFocus(any->As<ICoreWebView2FocusChangedEventHandler>(), &token));
    CALL(c->remove_GotFocus(token));
    CALL(c->add_LostFocus(any->As<ICoreWebView2FocusChangedEventHandler>(), &token));
    CALL(c->remove_LostFocus(token));
    EventRegistrationToken keyToken{};
    CALL(c->add_AcceleratorKeyPressed(keys->As<ICoreWebView2AcceleratorKeyPressedEventHandler>(), &keyToken));
    CALL(c->get_ParentWindow(&parent));
    CALL(c->put_ParentWindow(window));
    CALL(c->NotifyParentWindowPositionChanged());
    // The key press comes while the page runs; the handler stays until Close.
    any->Release();
    // The registration holds its own reference, so the key handler lives on after this.
    keys->Release();
}

// Registers the handlers that inspect arguments, loads a page that triggers them, then goes
// through the remaining methods. The pumps between steps give asynchronous work time to finish.
void ExerciseWebView(ICoreWebView2* w) {
    LPWSTR text = nullptr;
    BOOL flag = FALSE;
    UINT32 process = 0;
    EventRegistrationToken token{};
    auto* any = new AnyHandler(Event::Plain);
    ICoreWebView2Settings* settings = nullptr;
    CALL(w->get_Settings(&settings));
    if (settings) {
        ExerciseSettings(settings);
        settings->Release();
    }
    // Handlers that look into their arguments stay for the page below.
    EventRegistrationToken kept{};
    CALL(w->add_NavigationStarting((new AnyHandler(Event::NavigationStarting))->As<ICoreWebView2NavigationStartingEventHandler>(), &kept));
    CALL(w->add_NavigationCompleted((new AnyHandler(Event::NavigationCompleted))->As<ICoreWebView2NavigationCompletedEventHandler>(), &kept));
    CALL(w->add_WebMessageReceived((new AnyHandler(Event::WebMessage))->As<ICoreWebView2WebMessageReceivedEventHandler>(), &kept));
    CALL(w->add_ScriptDialogOpening((new AnyHandler(Event::ScriptDialog))->As<ICoreWebView2ScriptDialogOpeningEventHandler>(), &kept));
    CALL(w->add_ProcessFailed(any->As<ICoreWebView2ProcessFailedEventHandler>(), &kept));
    CALL(w->add_ContentLoading((new AnyHandler(Event::ContentLoading))->As<ICoreWebView2ContentLoadingEventHandler>(), &kept));
    CALL(w->add_NewWindowRequested((new AnyHandler(Event::NewWindow))->As<ICoreWebView2NewWindowRequestedEventHandler>(), &kept));
    // Loading the page raises the navigation and content events, and its script then posts a
    // message, opens a dialog and asks for a new window. The settings and handlers above must be
    // in place before this.
    CALL(w->NavigateToString(L"<iframe src='about:blank'></iframe><script>"
                             L"chrome.webview.postMessage({smoke: 1}); alert('smoke'); window.open('about:blank')</script>"));
    PumpFor(3000);
    CALL_TEXT("ICoreWebView2::get_Source", w->get_Source(&text), text);
    CALL(w->Navigate(L"about:blank"));
    CALL(w->add_ContentLoading(any->As<ICoreWebView2ContentLoadingEventHandler>(), &token));
    CALL(w->remove_ContentLoading(token));
    CALL(w->add_SourceChanged(any->As<ICoreWebView2SourceChangedEventHandler>(), &token));
    CALL(w->remove_SourceChanged(token));
    CALL(w->add_HistoryChanged(any->As<ICoreWebView2HistoryChangedEventHandler>(), &token));
    CALL(w->remove_HistoryChanged(token));
    CALL(w->add_FrameNavigationStarting(any->As<ICoreWebView2NavigationStartingEventHandler>(), &token));
    CALL(w->remove_FrameNavigationStarting(token));
    CALL(w->add_FrameNavigationCompleted(any->As<ICoreWebView2NavigationCompletedEventHandler>(), &token));
    CALL(w->remove_FrameNavigationCompleted(token));
    CALL(w->add_PermissionRequested(any->As<ICoreWebView2PermissionRequestedEventHandler>(), &token));
    CALL(w->remove_PermissionRequested(token));
    CALL(w->remove_NavigationStarting(EventRegistrationToken{}));
    CALL(w->remove_NavigationCompleted(EventRegistrationToken{}));
    CALL(w->remove_ScriptDialogOpening(EventRegistrationToken{}));
    CALL(w->remove_ProcessFailed(EventRegistrationToken{}));
    // The id needed for removal comes back through the completion, not the call, hence the pump
    // before it is used. With no answer in that second, an empty id is passed.
    auto* added = new AnyHandler(Event::ScriptId);
    CALL(w->AddScriptToExecuteOnDocumentCreated(L"void 0", added->As<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>()));
    PumpFor(1000);
    CALL(w->RemoveScriptToExecuteOnDocumentCreated(added->Id().c_str()));
    added->Release();
    // The printed result says whether the script was accepted for running. The value 2 goes to the
    // Plain handler, which ignores it.
    CALL(w->ExecuteScript(L"1 + 1", any->As<ICoreWebView2ExecuteScriptCompletedHandler>()));
    IStream* stream = nullptr;
    ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    CALL(w->CapturePreview(0, stream, any->As<ICoreWebView2CapturePreviewCompletedHandler>()));
    PumpFor(1000);
    // Released after the pump because the capture writes to the stream asynchronously. Created
    // with TRUE, the stream frees its memory with the last reference.
    if (stream) stream->Release();
    CALL(w->Reload());
    CALL(w->PostWebMessageAsJson(L"{}"));
    CALL(w->PostWebMessageAsString(L"smoke"));
    CALL(w->remove_WebMessageReceived(EventRegistrationToken{}));
    CALL(w->CallDevToolsProtocolMethod(L"Browser.getVersion", L"{}",
                                       any->As<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>()));
    CALL(w->get_BrowserProcessId(&process));
    CALL(w->get_CanGoBack(&flag));
    CALL(w->get_CanGoForward(&flag));
    CALL(w->GoBack());
    CALL(w->GoForward());
    ICoreWebView2DevToolsProtocolEventReceiver* receiver = nullptr;
    CALL(w->GetDevToolsProtocolEventReceiver(L"Page.loadEventFired", &receiver));
    if (receiver) reinterpret_cast<IUnknown*>(receiver)->Release();
    CALL(w->Stop());
    CALL(w->add_NewWindowRequested(any->As<ICoreWebView2NewWindowRequestedEventHandler>(), &token));
    CALL(w->remove_NewWindowRequested(token));
    CALL(w->add_DocumentTitleChanged(any->As<ICoreWebView2DocumentTitleChangedEventHandler>(), &token));
    CALL(w->remove_DocumentTitleChanged(token));
    CALL_TEXT("ICoreWebView2::get_DocumentTitle", w->get_DocumentTitle(&text), text);
    VARIANT empty;
    ::VariantInit(&empty);
    CALL(w->AddHostObjectToScript(L"smoke", &empty));
    CALL(w->RemoveHostObjectFromScript(L"smoke"));
    // Works because ExerciseSettings left the developer tools enabled.
    CALL(w->OpenDevToolsWindow());
    CALL(w->add_ContainsFullScreenElementChanged(
        any->As<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(), &token));
    CALL(w->remove_ContainsFullScreenElementChanged(token));
    CALL(w->get_ContainsFullScreenElement(&flag));
    CALL(w->add_WebResourceRequested(any->As<ICoreWebView2WebResourceRequestedEventHandler>(), &token));
    CALL(w->remove_WebResourceRequested(token));
    CALL(w->AddWebResourceRequestedFilter(L"https://smoke.invalid/*", 0));
    // Removal needs the same pattern and context value as the filter added above.
    CALL(w->RemoveWebResourceRequestedFilter(L"https://smoke.invalid/*", 0));
    CALL(w->add_WindowCloseRequested(any->As<ICoreWebView2WindowCloseRequestedEventHandler>(), &token));
    CALL(w->remove_WindowCloseRequested(token));

    // This interface extends the earlier versions, so one pointer also reaches the methods that
    // those added.
    ICoreWebView2_4* w4 = nullptr;
    CALL(w->QueryInterface(ICoreWebView2_4::kIid, reinterpret_cast<void**>(&w4)));
    if (w4) {
        CALL(w4->add_WebResourceResponseReceived(any->As<ICoreWebView2WebResourceResponseReceivedEventHandler>(), &token));
        CALL(w4->remove_WebResourceResponseReceived(token));
        CALL(w4->NavigateWithWebResourceRequest(nullptr));
        CALL(w4->add_DOMContentLoaded(any->As<ICoreWebView2DOMContentLoadedEventHandler>(), &token));
        CALL(w4->remove_DOMContentLoaded(token));
        ICoreWebView2CookieManager* cookies = nullptr;
        CALL(w4->get_CookieManager(&cookies));
        if (cookies) reinterpret_cast<IUnknown*>(cookies)->Release();
        ICoreWebView2Environment* environment = nullptr;
        CALL(w4->get_Environment(&environment));
        if (environment) environment->Release();
        // The runtime suspends a web view only while its controller is invisible.
        // ExerciseController made it visible, so an error result is expected here.
        CALL(w4->TrySuspend(any->As<ICoreWebView2TrySuspendCompletedHandler>()));
        CALL(w4->Resume());
        CALL(w4->get_IsSuspended(&flag));
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        CALL(w4->SetVirtualHostNameToFolderMapping(L"smoke.invalid", temp, 0));
        CALL(w4->ClearVirtualHostNameToFolderMapping(L"smoke.invalid"));
        // Overwrites kept, which from here on holds the token of this handler, the one removed
        // below.
        CALL(w4->add_FrameCreated((new AnyHandler(Event::Frame))->As<ICoreWebView2FrameCreatedEventHandler>(), &kept));
        CALL(w4->add_DownloadStarting(any->As<ICoreWebView2DownloadStartingEventHandler>(), &token));
        CALL(w4->remove_DownloadStarting(token));
        // Loads a page with an iframe again, because the frame handler was not yet registered when
        // the first page created its own.
        CALL(w->NavigateToString(L"<iframe src='about:blank'></iframe>"));
        PumpFor(2000);
        CALL(w4->remove_FrameCreated(kept));
        w4->Release();
    }
    any->Release();
}

}  // namespace

// Returns 1 when the runtime, the environment or the controller cannot be had. Once the calls
// start, their failures are printed but do not change the exit code, so 0 means the run reached
// its end, not that each call succeeded.
int main() {
    ::OleInitialize(nullptr);
    const WebView2Runtime runtime = FindWebView2Runtime(WebView2SystemSources(), WebView2Architecture());
    if (!runtime.Found()) {
        std::printf("no runtime: %s\n", runtime.why.c_str());
        return 1;
    }
    std::printf("runtime %s (%s) %s\n", runtime.version.c_str(), runtime.channel.c_str(), runtime.library.c_str());
    // STATIC is a system window class, so the host window needs no class registration or window
    // procedure.
    const HWND window = ::CreateWindowExW(0, L"STATIC", L"webview2 smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660,
                                          520, nullptr, nullptr, nullptr, nullptr);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    WebView2Environment environment;
    WebView2Environment::Options options;
    options.userDataFolder = std::wstring(temp) + L"webview2-smoke";
    bool done = false, ok = false;
    std::string why;
    // A false return means that the start itself failed, with the reason in why. Otherwise the
    // outcome comes later through the callback, which writes to main's locals by reference, so
    // they must outlive the wait.
    if (!environment.Start(runtime, options, [&](bool success, const std::string& failure) {
            done = true;
            ok = success;
            why = failure;
        }, why)) {
        std::printf("entry point: %s\n", why.c_str());
        return 1;
    }
    Pump(done, 30000);
    if (!ok) {
        // done and ok are separate so that a reported failure, which has a reason, can be told
        // from a timeout, which has none.
        std::printf("environment: %s\n", done ? why.c_str() : "no answer in 30 s");
        return 1;
    }
    // Borrowed from environment, which must outlive its use; it is not released here.
    ICoreWebView2Environment* env = environment.Get();
    LPWSTR version = nullptr;
    CALL_TEXT("Environment::get_BrowserVersionString", env->get_BrowserVersionString(&version), version);
    EventRegistrationToken token{};
    auto* any = new AnyHandler(Event::Plain);
    CALL(env->add_NewBrowserVersionAvailable(any->As<ICoreWebView2NewBrowserVersionAvailableEventHandler>(), &token));
    CALL(env->remove_NewBrowserVersionAvailable(token));
    ICoreWebView2WebResourceResponse* response = nullptr;
    CALL(env->CreateWebResourceResponse(nullptr, 200, L"OK", L"", &response));
    if (response) reinterpret_cast<IUnknown*>(response)->Release();
    auto* created = new AnyHandler(Event::Keep);
    CALL(env->CreateCoreWebView2Controller(window, created->As<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>()));
    // Invoked returns a copy, not a flag Pump could watch by reference, so the wait goes in
    // slices: up to 300 of 100 ms, or 30 s.
    for (DWORD waited = 0; !created->Invoked() && waited < 30000; waited += 100) PumpFor(100);
    // The completion handed over a controller pointer that was stored as IUnknown, so the cast
    // restores its type. The reference belongs to created, which must live until the controller is
    // finished with.
    auto* controller = reinterpret_cast<ICoreWebView2Controller*>(created->Kept());
    if (!controller) {
        std::printf("controller: %s\n", created->Invoked() ? "failed" : "no answer in 30 s");
        return 1;
    }
    ExerciseController(controller, window);
    ICoreWebView2* webView = nullptr;
    CALL(controller->get_CoreWebView2(&webView));
    if (webView) {
        ExerciseWebView(webView);
        // Gives events and completions still on their way a last chance to be delivered before the
        // web view is let go.
        PumpFor(2000);
        webView->Release();
    }
    CALL(controller->remove_AcceleratorKeyPressed(EventRegistrationToken{}));
    CALL(controller->Close());
    any->Release();
    // Drops the last use of created, whose destructor releases the controller, so it comes after
    // Close.
    created->Release();
    std::printf("%d calls\n", g_calls);
    return 0;
}
