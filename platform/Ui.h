#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/WebView.h"
#include "platform/Window.h"

namespace platform {

// Message box flags and answers, with their Windows values.
namespace MessageBoxFlag {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kDefaultButton2 = 0x100;
inline constexpr unsigned kSystemModal = 0x1000;
inline constexpr unsigned kTaskModal = 0x2000;
// The confirmation boxes: OK and Cancel, Cancel the default, no icon.
inline constexpr unsigned kConfirm = kOkCancel | kDefaultButton2 | kSystemModal | kTaskModal;
}  // namespace MessageBoxFlag

enum class MessageBoxAnswer { Ok = 1, Cancel = 2 };

// How web views draw: Off never uses the engine's accelerated compositing,
// Engine leaves it to the engine, HardwareOnly leaves it to the engine where the
// machine has hardware GL and is Off where the engine would composite in software.
enum class WebCompositing { Off, Engine, HardwareOnly };
// Whether pages are offered WebGL: Off never (engines take their canvas path),
// Engine always, HardwareOnly where the machine has hardware GL.
enum class WebGl { Off, Engine, HardwareOnly };

// Which engine draws web pages where the system has a choice (Windows: the IE
// control, or WebView2 where a runtime is installed).
enum class WebEngine { Ie, Edge };

namespace HotKeyModifier {
inline constexpr unsigned kAlt = 0x1;
}  // namespace HotKeyModifier

struct TopLevelSpec {
    Rect rect;
    WindowId owner = 0;     // owned windows stay above their owner and go with it
    bool visible = true;
};

struct ChildSpec {
    Window* parent = nullptr;
    Rect rect;              // in the parent's client coordinates
    int controlId = 0;
    bool visible = true;
};

// Windows, dialogs and the user-interface thread. UI thread, except
// PostWindowMessage.
class Ui {
public:
    virtual ~Ui() = default;

    virtual Rect WorkArea() = 0;
    // The outer rectangle of a captioned, framed window whose client area is
    // clientRect (what the launcher centres before it drops its caption).
    virtual Rect AdjustForCaptionFrame(const Rect& clientRect) = 0;

    virtual std::unique_ptr<LayeredWindow> CreateLayeredWindow(const TopLevelSpec&, WindowEvents&) = 0;
    // A window whose pixels of exactly keyColor are transparent and let input
    // through to the window below.
    virtual std::unique_ptr<Window> CreateColorKeyedWindow(const TopLevelSpec&, Color keyColor, WindowEvents&) = 0;
    virtual std::unique_ptr<CustomView> CreateCustomView(const ChildSpec&, WindowEvents&) = 0;
    virtual std::unique_ptr<WebView> CreateWebView(const ChildSpec&, WebViewEvents&) = 0;
    // For web views made from now on. An engine without the choice ignores it.
    virtual void SetWebCompositing(WebCompositing /*mode*/) {}
    virtual void SetWebGl(WebGl /*mode*/) {}
    // For web views made from now on. gameFolder: the game's own per-user
    // folder (System::StateFolder), where an engine keeps its data apart from
    // other games'; empty when there is none. A system with one engine ignores it.
    virtual void SetWebEngine(WebEngine /*engine*/, const std::string& /*gameFolder*/) {}
    virtual std::unique_ptr<TopWindow> CreatePopupWindow(const TopLevelSpec&, WindowEvents&) = 0;
    virtual std::unique_ptr<CheckBox> CreateCheckBox(const ChildSpec&) = 0;
    virtual std::unique_ptr<ComboBox> CreateComboBox(const ChildSpec&, bool sorted, const TextStyle&) = 0;
    virtual std::unique_ptr<Window> CreateLabel(const ChildSpec&, const std::string& text, const TextStyle&) = 0;
    virtual std::unique_ptr<Window> CreateStaticPicture(const ChildSpec&, const Picture& picture) = 0;

    virtual Size ScreenSize() = 0;
    // The labels' font as dialog base units: its average character width and
    // its height, so a dialog unit is width/4 by height/8 pixels.
    virtual Size DialogBaseUnits() = 0;
    virtual WindowId FocusedWindow() = 0;

    // The tray icon reports its mouse messages to the owner's OnTrayNotify.
    virtual bool AddTrayIcon(WindowId owner, int iconId, const std::string& tipUtf8) = 0;
    virtual void RemoveTrayIcon(WindowId owner, int iconId) = 0;
    // A system-wide key; the window's OnHotKey gets the id.
    virtual bool RegisterHotKey(WindowId window, int id, unsigned modifiers, int key) = 0;
    virtual void UnregisterHotKey(WindowId window, int id) = 0;
    // A periodic timer whose ticks run on the user-interface thread; 0: none.
    virtual int StartTimer(int intervalMs, std::function<void()> tick) = 0;
    virtual void StopTimer(int timerId) = 0;

    // Runs the window modally until EndModal for it; nested runs are allowed.
    virtual void RunModal(Window& window) = 0;
    virtual void EndModal(Window& window) = 0;

    // text and caption are UTF-8; owner may be 0.
    virtual MessageBoxAnswer ShowMessageBox(WindowId owner, const std::string& text,
                                            const std::string& caption, unsigned flags) = 0;

    // Safe from any thread.
    virtual void PostWindowMessage(WindowId window, unsigned message, std::uintptr_t wParam) = 0;
};

}  // namespace platform
