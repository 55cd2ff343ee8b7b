#pragma once

#include <functional>
#include <utility>

#include "platform/win32/HandleOwner.h"
#include "platform/win32/webview2/WebView2Abi.h"
#include "platform/win32/webview2/WebView2Object.h"

namespace platform::win32 {

// COM interfaces have no virtual destructor: objects delete themselves in Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A handler the runtime calls back, made from a function. Every handler the
// engine gives the runtime takes two arguments: (sender, event arguments) for
// events, (error code, result) for completions.
template <class Interface, class First, class Second>
class WebView2Handler final : public WebView2Object<Interface> {
public:
    using Function = std::function<HRESULT(First, Second)>;
    explicit WebView2Handler(Function function) : m_function(std::move(function)) {}

    HRESULT STDMETHODCALLTYPE Invoke(First first, Second second) override { return m_function(first, second); }

    static ComPtr<Interface> Make(Function function) {
        return ComPtr<Interface>::Attach(new WebView2Handler(std::move(function)));
    }

private:
    Function m_function;
};

#pragma GCC diagnostic pop

namespace webview2 {

using ControllerCreated =
    WebView2Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using ScriptAdded = WebView2Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using ScriptExecuted = WebView2Handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using DevToolsCalled = WebView2Handler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, HRESULT, LPCWSTR>;
using NavigationStarting = WebView2Handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                                           ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoading =
    WebView2Handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using NavigationCompleted = WebView2Handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                            ICoreWebView2NavigationCompletedEventArgs*>;
using WebMessageReceived = WebView2Handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                           ICoreWebView2WebMessageReceivedEventArgs*>;
using ProcessFailed =
    WebView2Handler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using ScriptDialogOpening = WebView2Handler<ICoreWebView2ScriptDialogOpeningEventHandler, ICoreWebView2*,
                                            ICoreWebView2ScriptDialogOpeningEventArgs*>;
using NewWindowRequested = WebView2Handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                           ICoreWebView2NewWindowRequestedEventArgs*>;
using FrameCreated =
    WebView2Handler<ICoreWebView2FrameCreatedEventHandler, ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs*>;
using FrameMessageReceived = WebView2Handler<ICoreWebView2FrameWebMessageReceivedEventHandler, ICoreWebView2Frame*,
                                             ICoreWebView2WebMessageReceivedEventArgs*>;
using FrameContentLoading = WebView2Handler<ICoreWebView2FrameContentLoadingEventHandler, ICoreWebView2Frame*,
                                            ICoreWebView2ContentLoadingEventArgs*>;
using FrameDestroyed = WebView2Handler<ICoreWebView2FrameDestroyedEventHandler, ICoreWebView2Frame*, IUnknown*>;
using AcceleratorKeyPressed = WebView2Handler<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                                              ICoreWebView2AcceleratorKeyPressedEventArgs*>;

}  // namespace webview2

}  // namespace platform::win32
