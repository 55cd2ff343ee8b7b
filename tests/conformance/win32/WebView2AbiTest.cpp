/*
 * Checks the hand-declared WebView2 interfaces against the binary layout the runtime uses, without
 * starting a runtime. SlotOf reads a method's vtable position out of a pointer to member,
 * WEBVIEW2_SLOT pairs it with the expected position, and the first test compares the whole table.
 * The second test compares the sizes of types passed by value. Only positions and sizes are
 * compared: a wrong parameter type in a declaration would not show up here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/win32/webview2/WebView2Abi.h"

namespace {

using namespace platform::win32::webview2;

// The vtable slot a virtual method occupies. The tool chain's C++ ABI (the
// Itanium one, which mingw-w64 uses) writes a pointer to a virtual member as
// 1 + the slot's byte offset, so the declarations can be held against the
// runtime's order without a runtime.
template <class Method>
std::ptrdiff_t SlotOf(Method method) {
    // Stops the build where pointers to members are laid out differently, for instance as a single
    // word, since the copy below would then read past the end of method.
    static_assert(sizeof(Method) == 2 * sizeof(std::intptr_t), "a pointer to member with an adjustment");
    std::intptr_t raw[2];
    // A pointer to member cannot be cast to an integer, so its bytes are copied. The first word
    // holds the encoded slot, the second the this adjustment, which is not used here.
    std::memcpy(raw, &method, sizeof raw);
    // With 8-byte pointers slot 3 is stored as 1 + 24 = 25, and (25 - 1) / 8 = 3; with 4-byte
    // pointers it is 13, and 12 / 4 = 3. This holds for virtual methods only: for others the word
    // is a plain code address.
    return (raw[0] - 1) / static_cast<std::intptr_t>(sizeof(void*));
}

// One row of the table: the method's name for the failure message, the slot our declaration gives
// it and the slot the runtime has it in.
struct SlotCase {
    const char* method;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
};

// The name is built from the macro's own arguments, so a failure reads like
// ICoreWebView2::Navigate and cannot drift from the method measured. An overloaded method would
// not work here, as &Interface::Method would be ambiguous.
#define WEBVIEW2_SLOT(Interface, Method, expected) SlotCase{#Interface "::" #Method, SlotOf(&Interface::Method), expected}

// IUnknown takes slots 0-2; each interface's own methods follow its base's. The
// expected numbers are the runtime's: every method the engine calls, and each
// interface's last, so that no slot is missing or extra before it.
TEST(WebView2Abi, EachMethodSitsInTheRuntimesSlot) {
    // A method left out of a declaration moves every later one down: without one of those before
    // Stop, Stop would be found in slot 42, not 43. Derived interfaces show the same across their
    // base: ICoreWebView2 ends at 60, so the first method of ICoreWebView2_2 has to sit at 61.
    // When an interface gains methods, add a row for its new last one.
    const SlotCase cases[] = {
        WEBVIEW2_SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
        WEBVIEW2_SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3),
        WEBVIEW2_SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7),
        WEBVIEW2_SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10),
        WEBVIEW2_SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
        WEBVIEW2_SLOT(ICoreWebView2Environment, get_BrowserVersionString, 5),
        WEBVIEW2_SLOT(ICoreWebView2Environment, remove_NewBrowserVersionAvailable, 7),
        WEBVIEW2_SLOT(ICoreWebView2Controller, put_IsVisible, 4),
        WEBVIEW2_SLOT(ICoreWebView2Controller, put_Bounds, 6),
        WEBVIEW2_SLOT(ICoreWebView2Controller, MoveFocus, 12),
        WEBVIEW2_SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19),
        WEBVIEW2_SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23),
        WEBVIEW2_SLOT(ICoreWebView2Controller, Close, 24),
        WEBVIEW2_SLOT(ICoreWebView2Controller, get_CoreWebView2, 25),
        WEBVIEW2_SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 4),
        WEBVIEW2_SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled, 8),
        WEBVIEW2_SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12),
        WEBVIEW2_SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14),
        WEBVIEW2_SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled, 20),
        WEBVIEW2_SLOT(ICoreWebView2Settings2, put_UserAgent, 22),
        WEBVIEW2_SLOT(ICoreWebView2, get_Settings, 3),
        WEBVIEW2_SLOT(ICoreWebView2, Navigate, 5),
        WEBVIEW2_SLOT(ICoreWebView2, add_NavigationStarting, 7),
        WEBVIEW2_SLOT(ICoreWebView2, add_NavigationCompleted, 15),
        WEBVIEW2_SLOT(ICoreWebView2, add_FrameNavigationStarting, 17),
        WEBVIEW2_SLOT(ICoreWebView2, add_ScriptDialogOpening, 21),
        WEBVIEW2_SLOT(ICoreWebView2, add_ProcessFailed, 25),
        WEBVIEW2_SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
        WEBVIEW2_SLOT(ICoreWebView2, ExecuteScript, 29),
        WEBVIEW2_SLOT(ICoreWebView2, Reload, 31),
        WEBVIEW2_SLOT(ICoreWebView2, PostWebMessageAsJson, 32),
        WEBVIEW2_SLOT(ICoreWebView2, add_WebMessageReceived, 34),
        WEBVIEW2_SLOT(ICoreWebView2, Stop, 43),
        WEBVIEW2_SLOT(ICoreWebView2, remove_WindowCloseRequested, 60),
        WEBVIEW2_SLOT(ICoreWebView2_2, add_WebResourceResponseReceived, 61),
        WEBVIEW2_SLOT(ICoreWebView2_2, get_Environment, 67),
        WEBVIEW2_SLOT(ICoreWebView2_3, ClearVirtualHostNameToFolderMapping, 72),
        WEBVIEW2_SLOT(ICoreWebView2_4, add_FrameCreated, 73),
        WEBVIEW2_SLOT(ICoreWebView2_4, remove_DownloadStarting, 76),
        WEBVIEW2_SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3),
        WEBVIEW2_SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 5),
        WEBVIEW2_SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8),
        WEBVIEW2_SLOT(ICoreWebView2NavigationStartingEventArgs, get_NavigationId, 9),
        WEBVIEW2_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_WebErrorStatus, 4),
        WEBVIEW2_SLOT(ICoreWebView2NavigationCompletedEventArgs, get_NavigationId, 5),
        WEBVIEW2_SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3),
        WEBVIEW2_SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5),
        WEBVIEW2_SLOT(ICoreWebView2FrameCreatedEventArgs, get_Frame, 3),
        WEBVIEW2_SLOT(ICoreWebView2Frame, get_Name, 3),
        WEBVIEW2_SLOT(ICoreWebView2Frame, add_Destroyed, 8),
        WEBVIEW2_SLOT(ICoreWebView2Frame, IsDestroyed, 10),
        WEBVIEW2_SLOT(ICoreWebView2Frame2, add_NavigationStarting, 11),
        WEBVIEW2_SLOT(ICoreWebView2Frame2, add_NavigationCompleted, 15),
        WEBVIEW2_SLOT(ICoreWebView2Frame2, ExecuteScript, 19),
        WEBVIEW2_SLOT(ICoreWebView2Frame2, add_WebMessageReceived, 22),
        WEBVIEW2_SLOT(ICoreWebView2Frame2, remove_WebMessageReceived, 23),
        WEBVIEW2_SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_VirtualKey, 4),
        WEBVIEW2_SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, get_KeyEventLParam, 5),
        WEBVIEW2_SLOT(ICoreWebView2AcceleratorKeyPressedEventArgs, put_Handled, 8),
        WEBVIEW2_SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3),
        WEBVIEW2_SLOT(ICoreWebView2ScriptDialogOpeningEventArgs, Accept, 6),
        WEBVIEW2_SLOT(ICoreWebView2ScriptDialogOpeningEventArgs, GetDeferral, 10),
        WEBVIEW2_SLOT(ICoreWebView2Deferral, Complete, 3),
        WEBVIEW2_SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3),
        WEBVIEW2_SLOT(ICoreWebView2FrameWebMessageReceivedEventHandler, Invoke, 3),
        WEBVIEW2_SLOT(ICoreWebView2ExecuteScriptCompletedHandler, Invoke, 3),
        WEBVIEW2_SLOT(ICoreWebView2ContentLoadingEventArgs, get_NavigationId, 4),
        WEBVIEW2_SLOT(ICoreWebView2NavigationCompletedEventArgs2, get_HttpStatusCode, 6),
        WEBVIEW2_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3),
        WEBVIEW2_SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6),
        WEBVIEW2_SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_WindowFeatures, 10),
        WEBVIEW2_SLOT(ICoreWebView2FrameContentLoadingEventHandler, Invoke, 3),
        WEBVIEW2_SLOT(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, Invoke, 3),
    };
    // EXPECT rather than ASSERT, so one run lists every slot that is off; the first wrong row in
    // an interface points to where its declaration goes astray.
    for (const SlotCase& c : cases) EXPECT_EQ(c.slot, c.expected) << c.method;
}

#undef WEBVIEW2_SLOT

// The event and completion arguments cross the ABI by value: their sizes are
// the runtime's.
TEST(WebView2Abi, ValueTypesHaveTheRuntimesSize) {
    // The token is a single 64-bit value, so it stays 8 bytes in 32-bit builds too.
    EXPECT_EQ(sizeof(EventRegistrationToken), 8u);
    // Six 4-byte fields, 6 * 4 = 24. A C++ bool in place of a Win32 BOOL would shrink the struct
    // and shift the fields after it.
    EXPECT_EQ(sizeof(COREWEBVIEW2_PHYSICAL_KEY_STATUS), 24u);
    // The enum has to stay as wide as a 32-bit integer, because the runtime writes it through a
    // pointer to our variable.
    EXPECT_EQ(sizeof(COREWEBVIEW2_KEY_EVENT_KIND), 4u);
}

}  // namespace
