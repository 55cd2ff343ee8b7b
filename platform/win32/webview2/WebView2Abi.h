/*
 * Gives C++ code the types it needs to drive the WebView2 runtime through COM vtables. The entry
 * point takes a completion handler that receives an environment; the environment creates a
 * controller for a parent window, and the controller hands out the web view. From then on
 * navigation, messages, script dialogs, keys and failures come back through handler interfaces,
 * whose Invoke gets a sender and usually an argument object. Handlers and environment options are
 * implemented on the program's side, the remaining interfaces by the runtime. Creation steps
 * finish asynchronously, so the thread that starts them has to keep pumping window messages.
 */
#pragma once

#include "platform/win32/Win32Api.h"

#include <objbase.h>
#include <unknwn.h>

// The part of the WebView2 COM interface that the engine uses, declared here
// since no header of it comes with the build's tool chain. Interface IDs and the
// order of methods are the runtime's ABI: each interface lists its methods in
// vtable order (the order of the interface definition, properties as their get
// then put), whether the engine calls them or not, so that slots line up.
// Nothing newer than runtime 109 is declared; ICoreWebView2_4, ICoreWebView2Frame2
// and ICoreWebView2Settings2, ICoreWebView2NavigationCompletedEventArgs2 are asked
// for with QueryInterface.
//
// The entry point. Microsoft documents CreateCoreWebView2EnvironmentWithOptions,
// which lives in its loader (WebView2Loader.dll or a static library); the loader
// is not part of the runtime and is not shipped here. What the loader does is
// find the runtime (WebView2Runtime.h) and call the export of the runtime's own
// library, <runtime folder>\EBWebView\<x86|x64|arm64>\EmbeddedBrowserWebView.dll:
// CreateWebViewEnvironmentWithOptionsInternal, with the arguments of the
// documented function but the runtime folder replaced by how it was found.
namespace platform::win32::webview2 {

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct EventRegistrationToken {
    // Filled in by an add_ method and handed back by value to the matching remove_ method. It has
    // to stay eight bytes wide, since on x86 it takes two stack slots in the call.
    __int64 value;
};

enum COREWEBVIEW2_KEY_EVENT_KIND {
    // The numbering runs from 0 in declaration order and is part of the ABI, so a new value may
    // not be put in between. The plain kinds match WM_KEYDOWN and WM_KEYUP.
    COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN,
    COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP,
    // The system kinds match WM_SYSKEYDOWN and WM_SYSKEYUP, which Windows sends for keys pressed
    // while Alt is held. Code looking for a shortcut with Alt has to test for these, not for the
    // plain kinds.
    COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN,
    COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP,
};

struct COREWEBVIEW2_PHYSICAL_KEY_STATUS {
    // The runtime writes this structure through a pointer, so field order and sizes are fixed: two
    // UINT32 and four BOOL of four bytes each, 24 bytes in all. A C++ bool in place of BOOL would
    // shift the fields behind it.
    UINT32 RepeatCount;
    UINT32 ScanCode;
    BOOL IsExtendedKey;
    BOOL IsMenuKeyDown;
    // Tells a first press from auto-repeat: it is already set when the key was down before this
    // event. A command that should run once per press has to ignore key-down events with this flag
    // set.
    BOOL WasKeyDown;
    BOOL IsKeyReleased;
};

enum COREWEBVIEW2_WEB_ERROR_STATUS {
    // Values count up from 0 without gaps, so the position in the list is the value: TIMEOUT is 7
    // and OPERATION_CANCELED is 14. Moving or dropping a line would change the meaning of those
    // after it.
    COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN,
    COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_COMMON_NAME_IS_INCORRECT,
    COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_EXPIRED,
    COREWEBVIEW2_WEB_ERROR_STATUS_CLIENT_CERTIFICATE_CONTAINS_ERRORS,
    COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_REVOKED,
    COREWEBVIEW2_WEB_ERROR_STATUS_CERTIFICATE_IS_INVALID,
    COREWEBVIEW2_WEB_ERROR_STATUS_SERVER_UNREACHABLE,
    COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT,
    COREWEBVIEW2_WEB_ERROR_STATUS_ERROR_HTTP_INVALID_SERVER_RESPONSE,
    COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED,
    COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_RESET,
    COREWEBVIEW2_WEB_ERROR_STATUS_DISCONNECTED,
    COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT,
    COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED,
    // Reported when a navigation was stopped or replaced by another before it finished, so it does
    // not by itself mean that the server or the network failed.
    COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED,
    COREWEBVIEW2_WEB_ERROR_STATUS_REDIRECT_FAILED,
    COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR,
    COREWEBVIEW2_WEB_ERROR_STATUS_VALID_AUTHENTICATION_CREDENTIALS_REQUIRED,
    COREWEBVIEW2_WEB_ERROR_STATUS_VALID_PROXY_AUTHENTICATION_REQUIRED,
};

enum COREWEBVIEW2_PROCESS_FAILED_KIND {
    // The gravest kind: the web views of that browser process are gone with it, so going on takes
    // a new environment and controller, not just a reload.
    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED,
    // Only the page's renderer is lost here. The web view object remains usable, and Reload can
    // start the page in a new renderer.
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED,
    // The process still exists in this case but does not respond. The event may be raised again
    // while that lasts, so a handler should be ready for repeats.
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE,
    // Concerns the renderer of a frame and not of the top document, so the surrounding page may
    // still be working.
    COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
    COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED,
    COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED,
    COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
    COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED,
    COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED,
    COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED,
};

enum COREWEBVIEW2_SCRIPT_DIALOG_KIND {
    // An alert has no answer to give; the kinds after it use Accept for OK and the absence of
    // Accept for Cancel.
    COREWEBVIEW2_SCRIPT_DIALOG_KIND_ALERT,
    COREWEBVIEW2_SCRIPT_DIALOG_KIND_CONFIRM,
    COREWEBVIEW2_SCRIPT_DIALOG_KIND_PROMPT,
    // Raised when a page asks for confirmation before it is left. Accept lets the navigation go
    // on, and without it the page stays.
    COREWEBVIEW2_SCRIPT_DIALOG_KIND_BEFOREUNLOAD,
};

enum COREWEBVIEW2_MOVE_FOCUS_REASON {
    // Puts focus into the web view without a tab direction; the two values below enter at the
    // first or the last element of the page, as Tab and Shift+Tab do.
    COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC,
    COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT,
    COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS,
};

// Runtime types of the entry point: found installed, or in a folder named by
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER.
enum WebView2RuntimeType { kInstalledRuntime = 0, kFolderRuntime = 1 };

// Interfaces the engine never calls, named only as argument types.
struct ICoreWebView2WebResourceResponse;
// An incomplete type is enough for a pointer argument, since the pointer's size does not depend on
// what it points to, and so the vtable slot can be declared. Calling through one of these needs
// its full definition first.
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2ZoomFactorChangedEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2WindowCloseRequestedEventHandler;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2CookieManager;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2HttpRequestHeaders;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2FrameDOMContentLoadedEventHandler;

// These are defined further down. They are named ahead because the interfaces refer to one
// another, as the web view takes handlers whose Invoke in turn takes the web view.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Frame;
struct ICoreWebView2NavigationStartingEventArgs;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2WebMessageReceivedEventArgs;
struct ICoreWebView2FrameCreatedEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2ProcessFailedEventArgs;
struct ICoreWebView2ScriptDialogOpeningEventArgs;
struct ICoreWebView2ContentLoadingEventArgs;
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2Deferral;

// {364471E7-F2BE-4910-BDBA-D72077D51C4B}
struct ICoreWebView2ContentLoadingEventHandler : IUnknown {
    // The first three groups of the ID are stored as numbers, the last two byte by byte in written
    // order. Being static, kIid adds nothing to the object, whose layout stays a single vtable
    // pointer.
    static constexpr GUID kIid = {0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
    // IUnknown fills vtable slots 0 to 2, so Invoke is slot 3 in the handler interfaces. Both
    // pointers are lent for the call; code that keeps one longer has to AddRef it.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

// {0C8A1275-9B6B-4901-87AD-70DF25BAFA6E}
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
    static constexpr GUID kIid = {0x0c8a1275, 0x9b6b, 0x4901, {0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e}};
    // TRUE when the content being loaded is the browser's own error page. A handler that treats
    // the event as the arrival of the requested document has to rule this out.
    virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* isErrorPage) = 0;
    // The same number appears in the starting and completed events of one navigation. Comparing it
    // lets a handler ignore late events of a navigation that has since been replaced.
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

// {0D6156F2-D332-49A7-9E03-7D8F2FEEEE54}
struct ICoreWebView2FrameContentLoadingEventHandler : IUnknown {
    static constexpr GUID kIid = {0x0d6156f2, 0xd332, 0x49a7, {0x9e, 0x03, 0x7d, 0x8f, 0x2f, 0xee, 0xee, 0x54}};
    // Differs from the handler for the web view in its ID and in its sender, which is the frame.
    // The argument interface is shared by both.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender, ICoreWebView2ContentLoadingEventArgs* args) = 0;
};

// {D4C185FE-C81C-4989-97AF-2D3FA7AB5651}
struct ICoreWebView2NewWindowRequestedEventHandler : IUnknown {
    // A handler's QueryInterface has to answer for this ID and for IUnknown, since the runtime may
    // ask the object for either.
    static constexpr GUID kIid = {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// {34ACB11C-FC37-4418-9132-F9C21D1EAFB9}
struct ICoreWebView2NewWindowRequestedEventArgs : IUnknown {
    static constexpr GUID kIid = {0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
    // Text returned through LPWSTR* is allocated by the callee with the COM task allocator, and
    // the caller frees it with CoTaskMemFree. This holds for the string getters throughout these
    // interfaces.
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    // Here put comes before get, for NewWindow and for Handled alike. The two have different
    // argument types, so swapping them would make a call land in the wrong slot and have a pointer
    // read as a value or the reverse.
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
    // TRUE keeps the runtime from opening its own popup window. If no NewWindow was given, the
    // request then ends without a window.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
    // Needed when the decision is not made before Invoke returns, for example while another web
    // view is still being created. The request stays pending until Complete is called on the
    // deferral.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures** features) = 0;
};

// {5C4889F0-5EF6-4C5A-952C-D8F1B92D0574}
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler : IUnknown {
    static constexpr GUID kIid = {0x5c4889f0, 0x5ef6, 0x4c5a, {0x95, 0x2c, 0xd8, 0xf1, 0xb9, 0x2d, 0x05, 0x74}};
    // The protocol's answer is JSON text that is valid only during the call, so it has to be
    // copied to be kept. A failing errorCode has to be tested before the text is used.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR resultAsJson) = 0;
};

// {4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : IUnknown {
    static constexpr GUID kIid = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
    // Called once the entry point's work has ended, well or badly. On failure errorCode says why
    // and there is no environment to use; on success it has to be AddRef'ed to outlive the call.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Environment* environment) = 0;
};

// {6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : IUnknown {
    static constexpr GUID kIid = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
    // By the time this arrives the parent window may have been closed, since creation runs while
    // messages are pumped. As with the environment, errorCode comes first, and keeping the
    // controller takes an AddRef.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, ICoreWebView2Controller* controller) = 0;
};

// {2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}: implemented by the engine, read by the runtime.
struct ICoreWebView2EnvironmentOptions : IUnknown {
    // The entry point takes the options as IUnknown, so the runtime reaches these getters through
    // QueryInterface with this ID. An implementation that does not answer for it leaves its
    // settings unread.
    static constexpr GUID kIid = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
    // The roles are reversed here: the engine allocates the returned text with CoTaskMemAlloc and
    // the runtime frees it. Returning a pointer to a member or a literal would make the runtime
    // free memory that is not its own.
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    // Sets the language of the browser's own interface, such as menus and dialogs, and the default
    // for the language header of its requests.
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    // Names the runtime version the program expects to be compatible with. An installed runtime
    // older than this can make creation of the environment fail.
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    // A BOOL takes four bytes, so an implementation has to store through the BOOL pointer; writing
    // a C++ bool would set only one of them.
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// {B96D755E-0319-4E92-A296-23436F46A1FC}
struct ICoreWebView2Environment : IUnknown {
    static constexpr GUID kIid = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
    // Returns before the controller exists; the HRESULT only says whether the request was
    // accepted, and the result comes through the handler. The parent window has to be there when
    // the call is made, as the browser's window becomes its child.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // Not called, but it holds slot 4. Without this line get_BrowserVersionString would move from
    // slot 5 to slot 4 and calls to it would run this method with the wrong arguments.
    virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                                LPCWSTR headers,
                                                                ICoreWebView2WebResourceResponse** response) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) = 0;
};

// {9F760F8A-FB79-42BE-9990-7B56900FA9C7}
struct ICoreWebView2AcceleratorKeyPressedEventArgs : IUnknown {
    static constexpr GUID kIid = {0x9f760f8a, 0xfb79, 0x42be, {0x99, 0x90, 0x7b, 0x56, 0x90, 0x0f, 0xa9, 0xc7}};
    // Key-up events come through the same handler as key-down events, so the kind has to be read
    // before acting or a shortcut would run twice.
    virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) = 0;
    // A virtual-key code of Windows, without modifiers. Whether Ctrl or Shift is down has to be
    // asked separately, for example with GetKeyState.
    virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* virtualKey) = 0;
    // Laid out like the lParam of WM_KEYDOWN but 32 bits wide on x64 too. A first press of F1
    // gives 0x003B0001: repeat count 1 in the low word and scan code 0x3B in bits 16 to 23.
    virtual HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lParam) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) = 0;
    // TRUE stops the browser from acting on the key itself. It has to be set before Invoke
    // returns, because the runtime goes on with the key afterwards.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// {B29C7E28-FA79-41A8-8E44-65811C76DCB2}
struct ICoreWebView2AcceleratorKeyPressedEventHandler : IUnknown {
    static constexpr GUID kIid = {0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};
    // The sender is the controller, not the web view, because keys are reported by the object that
    // ties the browser to its window.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender,
                                             ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};

// {4D00C0D1-9434-4EB6-8078-8697A560334F}
struct ICoreWebView2Controller : IUnknown {
    static constexpr GUID kIid = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
    // Hiding the parent window does not tell the browser that it is hidden. Setting this along
    // with the parent's visibility lets it stop drawing.
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // The rectangle is passed by value and is relative to the parent's client area. The browser
    // does not follow the parent's size on its own, so this has to be set again whenever the
    // parent is resized.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler* handler,
                                                            EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
    // Sets both values in one step, so the page is not laid out once for the new size with the old
    // zoom and then again.
    virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
    // Moves keyboard focus from the host window into the page. Giving focus to the parent window
    // alone does not do that, since the page has a window of its own.
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                   EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* handler,
                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
    // Only the controller raises this. Keys pressed inside the page go to the browser's process
    // and do not pass through the host's message loop, so shortcuts of the host have to be caught
    // here.
    virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                                EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
    // The browser cannot see its parent being moved on the screen. Without this call after a move,
    // things it places in screen coordinates, such as drop-down lists, could appear at the old
    // position.
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Ends the browser behind the controller; releasing references alone leaves the moment of that
    // to the last one. Afterwards calls on the controller and its web view fail, so what is still
    // needed has to be read before.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // Returns a counted reference that the caller releases. It stands in the last slot, 25, so
    // every line above has to be in place for this call to reach the web view.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

// {E562E4F0-D7FA-43AC-8D71-C05150499F00}
struct ICoreWebView2Settings : IUnknown {
    static constexpr GUID kIid = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
    // Takes effect with the next navigation, not for the document already shown, so it belongs
    // before the first Navigate.
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
    // When FALSE, messages posted by a page raise no WebMessageReceived event, and the two
    // PostWebMessage methods fail. Code that talks to pages by messages depends on this being on.
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
    // FALSE is what makes the runtime raise ScriptDialogOpening instead of showing its own alert,
    // confirm and prompt boxes. With TRUE a handler for that event is not called for them.
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
    // Covers only zooming by the user, with Ctrl and the wheel or keys. put_ZoomFactor on the
    // controller still works when this is FALSE.
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) = 0;
    // With FALSE a failed navigation leaves the page blank instead of showing the browser's error
    // text, so the host has to show something of its own.
    virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) = 0;
};

// {EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}
struct ICoreWebView2Settings2 : ICoreWebView2Settings {
    // Hides the kIid of the base, so the ID has to be taken from the type being asked for. Using
    // the base's ID would yield a pointer whose vtable is not promised to have the two slots
    // below.
    static constexpr GUID kIid = {0xee9a0f68, 0xf46c, 0x4e32, {0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a}};
    // The base fills slots 0 to 20 with IUnknown's three methods and eighteen of its own, so this
    // is slot 21. It may be called only on a pointer gained with this interface's ID.
    virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* userAgent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR userAgent) = 0;
};

// {5B495469-E119-438A-9B18-7604F25F2E49}
struct ICoreWebView2NavigationStartingEventArgs : IUnknown {
    static constexpr GUID kIid = {0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* userInitiated) = 0;
    // A redirect raises the starting event again with this set and the same navigation ID. Code
    // that counts navigations should not count it as a new one.
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* redirected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    // TRUE stops the navigation before its content is loaded. The choice has to be made before
    // Invoke returns, as these arguments offer no deferral.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};

// {9ADBE429-F36D-432B-9DDC-F8881FBD76E3}: NavigationStarting and FrameNavigationStarting.
struct ICoreWebView2NavigationStartingEventHandler : IUnknown {
    static constexpr GUID kIid = {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
    // The sender is the web view for both events, so it does not tell which frame is navigating. A
    // handler that has to know needs the events of ICoreWebView2Frame2.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// {30D68B7D-20D9-4752-A9CA-EC8448FBB5C1}
struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
    static constexpr GUID kIid = {0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
    // FALSE also for a navigation that was stopped, so the error status should be read before a
    // failure is shown to the user.
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
    // Describes failures of connection, certificate or login. An HTTP answer such as 404 is not
    // told apart here; that number comes from the derived interface below.
    virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* navigationId) = 0;
};


// {FDF8B738-EE1E-4DB2-A329-8D7D7B74D792}; runtime 104 and later.
struct ICoreWebView2NavigationCompletedEventArgs2 : ICoreWebView2NavigationCompletedEventArgs {
    static constexpr GUID kIid = {0xfdf8b738, 0xee1e, 0x4db2, {0xa3, 0x29, 0x8d, 0x7d, 0x7b, 0x74, 0xd7, 0x92}};
    // Slot 6, after the base's last one. It gives 0 when no HTTP answer was received, for instance
    // when the host name could not be resolved, so 0 must not be taken for a status of the server.
    virtual HRESULT STDMETHODCALLTYPE get_HttpStatusCode(int* statusCode) = 0;
};

// {D33A35BF-1C49-4F98-93AB-006E0533FE1C}
struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
    static constexpr GUID kIid = {0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
    // Comes last in a navigation, after starting and content loading, and for failed ones too.
    // That makes it the place to end a waiting state whatever the outcome.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

// {0F99A40C-E962-4207-9E92-E3D542EFF849}
struct ICoreWebView2WebMessageReceivedEventArgs : IUnknown {
    static constexpr GUID kIid = {0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
    // The address of the sending document, as the engine knows it.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    // Works for any message, since the value is turned into JSON. A posted text abc therefore
    // arrives in quotation marks, as "abc".
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) = 0;
    // Gives the text itself, without quotation marks, but fails when the page posted something
    // other than a string. The HRESULT has to be tested before the pointer is used.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) = 0;
};

// {57213F19-00E6-49FA-8E07-898EA01ECBD2}
struct ICoreWebView2WebMessageReceivedEventHandler : IUnknown {
    static constexpr GUID kIid = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
    // Messages of the top document come here, with the web view as sender. Those from a frame
    // whose own handler is registered arrive through the frame's handler type instead.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// {8155A9A4-1474-4A86-8CAE-151B0FA6B8CA}
struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
    static constexpr GUID kIid = {0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
    // The value decides how much can be saved, from reloading a page to building a new
    // environment, so a handler has to read it before choosing.
    virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};

// {79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}
struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
    static constexpr GUID kIid = {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// {C10E7F7B-B585-46F0-A623-8BEFBF3E4EE0}
struct ICoreWebView2Deferral : IUnknown {
    static constexpr GUID kIid = {0xc10e7f7b, 0xb585, 0x46f0, {0xa6, 0x23, 0x8b, 0xef, 0xbf, 0x3e, 0x4e, 0xe0}};
    // Releases the event that was held back by GetDeferral. If it is never called the event stays
    // open, and for a script dialog the page's script stays stopped with it.
    virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

// {7390BB70-ABE0-4843-9529-F143B31B03D6}
struct ICoreWebView2ScriptDialogOpeningEventArgs : IUnknown {
    static constexpr GUID kIid = {0x7390bb70, 0xabe0, 0x4843, {0x95, 0x29, 0xf1, 0x43, 0xb3, 0x1b, 0x03, 0xd6}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_SCRIPT_DIALOG_KIND* kind) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Message(LPWSTR* message) = 0;
    // Stands for pressing OK. Nothing has to be called for Cancel: an event that ends without
    // Accept is taken as refused, and confirm returns false to the page.
    virtual HRESULT STDMETHODCALLTYPE Accept() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DefaultText(LPWSTR* defaultText) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ResultText(LPWSTR* resultText) = 0;
    // The text a prompt returns to the page. It counts only together with Accept; a refused prompt
    // returns null whatever was put here.
    virtual HRESULT STDMETHODCALLTYPE put_ResultText(LPCWSTR resultText) = 0;
    // Lets the host show its dialog after Invoke has returned, which keeps a nested message loop
    // out of the runtime's callback. The argument object has to be AddRef'ed until Complete has
    // been called.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// {EF381BF9-AFA8-4E37-91C4-8AC48524BDFB}
struct ICoreWebView2ScriptDialogOpeningEventHandler : IUnknown {
    static constexpr GUID kIid = {0xef381bf9, 0xafa8, 0x4e37, {0x91, 0xc4, 0x8a, 0xc4, 0x85, 0x24, 0xbd, 0xfb}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ScriptDialogOpeningEventArgs* args) = 0;
};

// {49511172-CC67-4BCA-9923-137112F4C4CC}
struct ICoreWebView2ExecuteScriptCompletedHandler : IUnknown {
    static constexpr GUID kIid = {0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
    // The script's value comes as JSON: a number 5 as 5, a string in quotation marks, and
    // undefined as null. errorCode reports whether the script could be run, so an exception within
    // it is not seen there.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR resultAsJson) = 0;
};

// {B99369F3-9B11-47B5-BC6F-8E7895FCEA17}
struct ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler : IUnknown {
    static constexpr GUID kIid = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
    // The ID is the only handle for taking the script out again, and the pointer is lent for the
    // call, so a copy is needed for a later removal.
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode, LPCWSTR id) = 0;
};

// {76ECEACB-0462-4D94-AC83-423A6793775E}
struct ICoreWebView2 : IUnknown {
    static constexpr GUID kIid = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
    // The settings belong to this web view and are returned as a counted reference. QueryInterface
    // on it leads to ICoreWebView2Settings2 where the runtime has it.
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    // Returns once the navigation has been requested, not when the page is there;
    // NavigationCompleted reports the end. The address needs its scheme, as text without one is
    // refused as invalid.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    // The document has no address of its own, so relative links in the HTML have nothing to be
    // resolved against. The runtime also limits the size of the text, so the HRESULT matters for
    // large pages.
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) = 0;
    // The pattern for every event: the runtime takes its own reference to the handler, so the
    // caller may release its one after this call. The token is written only when the call
    // succeeds.
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler,
                                                         EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler* handler,
                                                         EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                                  EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
    // Runs the script in documents created from then on, before their own scripts, and in frames
    // too. The document now shown is not affected, so the first Navigate should wait until the
    // handler has reported completion.
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
    // Runs in the top document as it is at that time; for a frame, ICoreWebView2Frame2 has its own
    // method. The result comes later through the handler.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                    ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
    // The image format is an enum in the runtime's interface. An int has the same 32 bits, so the
    // argument is passed correctly without the enum being declared here.
    virtual HRESULT STDMETHODCALLTYPE CapturePreview(int imageFormat, IStream* imageStream,
                                                     ICoreWebView2CapturePreviewCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    // The page receives the text as a string, where PostWebMessageAsJson makes it receive the
    // parsed value. Text that is not valid JSON can only be sent this way.
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
    // Parameters are a JSON object and have to be given as an empty one, {}, when the method has
    // none.
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR methodName, LPCWSTR parametersAsJson, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* processId) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
        LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    // Without a handler the runtime opens popups in windows of its own, outside the host's
    // control.
    virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler* handler,
                                                               EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
    // The object is offered to scripts under the given name and is kept by the runtime until it is
    // removed. It takes effect only if the settings allow host objects.
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                               EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
    // Registering the event alone yields no calls: only requests matching a filter added here
    // raise it. The context is again an enum passed as an int.
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int resourceContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(LPCWSTR uri, int resourceContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                               EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) = 0;
};

// {9E8F0CF8-E670-4B5E-B2BC-73E061E3184C}
struct ICoreWebView2_2 : ICoreWebView2 {
    static constexpr GUID kIid = {0x9e8f0cf8, 0xe670, 0x4b5e, {0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c}};
    // Slot 61, since the base ends at slot 60 with 58 methods of its own after IUnknown's three.
    // This interface is declared to keep the later ones in the right place as they derive from it.
    virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
        ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** cookieManager) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) = 0;
};

// {A0D6DF20-3B92-416D-AA0C-437A9C727857}
struct ICoreWebView2_3 : ICoreWebView2_2 {
    static constexpr GUID kIid = {0xa0d6df20, 0x3b92, 0x416d, {0xaa, 0x0c, 0x43, 0x7a, 0x9c, 0x72, 0x78, 0x57}};
    // Continues at slot 68, after the seven methods of ICoreWebView2_2. Each version derives from
    // the one before, so a pointer to a later one can be used for all earlier methods.
    virtual HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* suspended) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath,
                                                                        int accessKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) = 0;
};

// {38059770-9BAA-11EB-A8B3-0242AC130003}
struct ICoreWebView2FrameCreatedEventHandler : IUnknown {
    static constexpr GUID kIid = {0x38059770, 0x9baa, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
    // The event comes while the frame is new, which is the time to add handlers to it. Added
    // later, they could miss its first navigation.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2FrameCreatedEventArgs* args) = 0;
};

// {20D02D59-6DF2-42DC-BD06-F98A694B1302}: frames.
struct ICoreWebView2_4 : ICoreWebView2_3 {
    static constexpr GUID kIid = {0x20d02d59, 0x6df2, 0x42dc, {0xbd, 0x06, 0xf9, 0x8a, 0x69, 0x4b, 0x13, 0x02}};
    // Slot 73, reached after the five methods of ICoreWebView2_3. A runtime without this interface
    // refuses QueryInterface, and then frames cannot be followed one by one.
    virtual HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* handler,
                                                       EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken token) = 0;
};

// {4D6E7B5E-9BAA-11EB-A8B3-0242AC130003}
struct ICoreWebView2FrameCreatedEventArgs : IUnknown {
    static constexpr GUID kIid = {0x4d6e7b5e, 0x9baa, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
    // Gives the basic frame interface as a counted reference. Navigation, script and message
    // methods need a further QueryInterface for ICoreWebView2Frame2.
    virtual HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) = 0;
};

// {435C7DC8-9BAA-11EB-A8B3-0242AC130003}
struct ICoreWebView2FrameNameChangedEventHandler : IUnknown {
    static constexpr GUID kIid = {0x435c7dc8, 0x9baa, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
    // The event carries no data, which is why args is a bare IUnknown; it should not be read. The
    // new name is asked from the sender.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender, IUnknown* args) = 0;
};

// {59DD7B4C-9BAA-11EB-A8B3-0242AC130003}
struct ICoreWebView2FrameDestroyedEventHandler : IUnknown {
    static constexpr GUID kIid = {0x59dd7b4c, 0x9baa, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
    // After this event the frame can no longer be used, so references and data kept for it can be
    // dropped here. args has no content, as with the name change.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender, IUnknown* args) = 0;
};

// {F1131A5E-9BA9-11EB-A8B3-0242AC130003}
struct ICoreWebView2Frame : IUnknown {
    static constexpr GUID kIid = {0xf1131a5e, 0x9ba9, 0x11eb, {0xa8, 0xb3, 0x02, 0x42, 0xac, 0x13, 0x00, 0x03}};
    virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NameChanged(ICoreWebView2FrameNameChangedEventHandler* handler,
                                                      EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NameChanged(EventRegistrationToken token) = 0;
    // Unlike the web view's method, this one takes a list of origins, and only documents from
    // those may use the object. originsCount has to match the array, as it carries no end mark.
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScriptWithOrigins(LPCWSTR name, VARIANT* object,
                                                                       UINT32 originsCount, LPCWSTR* origins) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Destroyed(ICoreWebView2FrameDestroyedEventHandler* handler,
                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Destroyed(EventRegistrationToken token) = 0;
    // For code that holds a frame across calls: the COM object outlives the frame in the page for
    // as long as it is referenced, so a valid pointer does not mean a living frame.
    virtual HRESULT STDMETHODCALLTYPE IsDestroyed(BOOL* destroyed) = 0;
};

// {E79908BF-2D5D-4968-83DB-263FEA2C1DA3}
struct ICoreWebView2FrameNavigationStartingEventHandler : IUnknown {
    static constexpr GUID kIid = {0xe79908bf, 0x2d5d, 0x4968, {0x83, 0xdb, 0x26, 0x3f, 0xea, 0x2c, 0x1d, 0xa3}};
    // Shares its arguments with the web view's handler but has the frame as sender, so what is
    // known about a frame can be looked up by it.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender, ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// {609302AD-0E36-4F9A-A210-6A45272842A9}
struct ICoreWebView2FrameNavigationCompletedEventHandler : IUnknown {
    static constexpr GUID kIid = {0x609302ad, 0x0e36, 0x4f9a, {0xa2, 0x10, 0x6a, 0x45, 0x27, 0x28, 0x42, 0xa9}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender,
                                             ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

// {E371E005-6D1D-4517-934B-A8F1629C62A5}
struct ICoreWebView2FrameWebMessageReceivedEventHandler : IUnknown {
    static constexpr GUID kIid = {0xe371e005, 0x6d1d, 0x4517, {0x93, 0x4b, 0xa8, 0xf1, 0x62, 0x9c, 0x62, 0xa5}};
    // The source in the arguments is the address of the frame's document, not that of the top
    // page, so a check of the sender's origin has to use it.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// {7A6A5834-D185-4DBF-B63F-4A9BC43107D4}: a frame's own navigations and messages.
struct ICoreWebView2Frame2 : ICoreWebView2Frame {
    // To be requested from the frame that FrameCreated delivers. As elsewhere, this ID hides that
    // of the base and has to be named through this type.
    static constexpr GUID kIid = {0x7a6a5834, 0xd185, 0x4dbf, {0xb6, 0x3f, 0x4a, 0x9b, 0xc4, 0x31, 0x07, 0xd4}};
    // Slot 11, after the eight methods of ICoreWebView2Frame. The names repeat those of the web
    // view, but the handler types differ, and one cannot be passed for the other.
    virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2FrameNavigationStartingEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2FrameContentLoadingEventHandler* handler,
                                                         EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2FrameNavigationCompletedEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2FrameDOMContentLoadedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) = 0;
    // Runs in the frame's current document, and the answer comes through the same handler type as
    // for the web view. The frame may be gone by then, so errorCode has to be tested.
    virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                    ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) = 0;
    // Needed for each frame whose messages are wanted, since a registration belongs to this one
    // frame and ends with it.
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
};

// The runtime library's export (see the top of this file). checkRunningInstance:
// true, as the loader passes it.
using CreateWebViewEnvironmentWithOptionsInternal = HRESULT(STDMETHODCALLTYPE*)(
    bool checkRunningInstance, int runtimeType, LPCWSTR userDataFolder, IUnknown* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
// Narrow text because GetProcAddress takes export names only in that form. The spelling has to
// match the export exactly, including case, or the lookup returns null; inline lets several
// sources include the header and share one definition.
inline constexpr const char* kEntryPointName = "CreateWebViewEnvironmentWithOptionsInternal";

#pragma GCC diagnostic pop

}  // namespace platform::win32::webview2
