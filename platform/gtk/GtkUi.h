#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/System.h"
#include "platform/Ui.h"

namespace platform::gtk {

class GtkPostBox;
class GtkTrayIcon;
class GtkWindowState;

// The user interface on GTK 3 (X11): the window kinds, message boxes, modal
// loops on nested GLib main loops, posting to the user-interface thread, the
// tray icon, the hot key and timers. It also keeps the registry of its
// windows by id and passes every mouse and key event of them through the
// pre-translation of the window chain first, as a Windows message loop does.
// One object per process, made after gtk_init on the user-interface thread.
class GtkUi : public Ui {
public:
    // extensionFolder: where the client's web process extension is written
    // (GtkWebExtension); empty: pages bridge over script messages.
    explicit GtkUi(TextCodec& codec, std::string extensionFolder = {});

    // While a page call waits for its answer the main loop runs, but the player's
    // input must not: on Windows the call returns before the next input message
    // is even read. Input in between is held and replayed, in order, afterwards.
    void BeginInputHold();
    void EndInputHold();
    ~GtkUi() override;
    GtkUi(const GtkUi&) = delete;
    GtkUi& operator=(const GtkUi&) = delete;

    Rect WorkArea() override;
    Rect AdjustForCaptionFrame(const Rect& clientRect) override { return clientRect; }

    std::unique_ptr<LayeredWindow> CreateLayeredWindow(const TopLevelSpec& spec, WindowEvents& events) override;
    std::unique_ptr<Window> CreateColorKeyedWindow(const TopLevelSpec& spec, Color keyColor,
                                                   WindowEvents& events) override;
    std::unique_ptr<CustomView> CreateCustomView(const ChildSpec& spec, WindowEvents& events) override;
    std::unique_ptr<WebView> CreateWebView(const ChildSpec& spec, WebViewEvents& events) override;
    void SetWebCompositing(WebCompositing mode) override;
    void SetWebGl(WebGl mode) override;
    std::unique_ptr<TopWindow> CreatePopupWindow(const TopLevelSpec& spec, WindowEvents& events) override;
    std::unique_ptr<CheckBox> CreateCheckBox(const ChildSpec& spec) override;
    std::unique_ptr<ComboBox> CreateComboBox(const ChildSpec& spec, bool sorted, const TextStyle& style) override;
    std::unique_ptr<Window> CreateLabel(const ChildSpec& spec, const std::string& text,
                                        const TextStyle& style) override;
    std::unique_ptr<Window> CreateStaticPicture(const ChildSpec& spec, const Picture& picture) override;

    Size ScreenSize() override;
    Size DialogBaseUnits() override;
    WindowId FocusedWindow() override;

    bool AddTrayIcon(WindowId owner, int iconId, const std::string& tipUtf8) override;
    void RemoveTrayIcon(WindowId owner, int iconId) override;
    bool RegisterHotKey(WindowId window, int id, unsigned modifiers, int key) override;
    void UnregisterHotKey(WindowId window, int id) override;
    int StartTimer(int intervalMs, std::function<void()> tick) override;
    void StopTimer(int timerId) override;

    void RunModal(Window& window) override;
    void EndModal(Window& window) override;
    MessageBoxAnswer ShowMessageBox(WindowId owner, const std::string& text, const std::string& caption,
                                    unsigned flags) override;
    void PostWindowMessage(WindowId window, unsigned message, std::uintptr_t wParam) override;

    // What the window kinds of this backend use.
    WindowId Register(GtkWindowState& window);
    void Unregister(GtkWindowState& window);
    GtkWindowState* Find(WindowId id) const;
    TextCodec& Text() { return m_codec; }
    // Keeps owned windows above their owner (the window manager does it too;
    // without one, the last window mapped would be on top).
    void RaiseOwnedWindows(WindowId owner);
    // The window whose deactivation is being reported: the focus it had
    // still counts as the focus, as it does on Windows at that moment.
    void SetDeactivating(GtkWindowState* window) { m_deactivating = window; }
    // Whether the event GTK is dispatching went through pre-translation
    // already (a widget asking again gets "not swallowed").
    bool IsPreTranslated() const;

    // The accelerator text keybinder takes for a Windows modifier set and
    // virtual key ("<Alt>d"); empty when the key has none.
    static std::string Accelerator(unsigned modifiers, int key);
    // The native tray icon of (owner, iconId), null if none: tests click it.
    GObject* TrayIconObject(WindowId owner, int iconId) const;

private:
    void InstallWebExtension();
    struct ModalRun {
        WindowId window;
        GMainLoop* loop;
    };
    struct HotKey {
        WindowId window;
        int id;
        std::string accelerator;
    };
    struct Tray {
        WindowId owner;
        int id;
        std::unique_ptr<GtkTrayIcon> icon;
    };
    // The event GTK is dispatching after pre-translation let it through.
    struct Dispatching {
        bool active = false;
        GdkEventType type = GDK_NOTHING;
        guint32 time = 0;
        double x = 0;
        double y = 0;
    };

    static void HandleEvent(GdkEvent* event, gpointer self);
    static gboolean ReplayHeldInput(gpointer self);
    static void ForgetEngineView(GtkWidget* view, gpointer self);
    static void OnHotKeyPressed(const char* accelerator, void* self);
    bool PreTranslate(GdkEvent* event);
    void DeliverPosted(WindowId window, unsigned message, std::uintptr_t wParam);
    void TrayNotify(WindowId owner, int iconId, unsigned message);
    void ForgetWindow(WindowId id);
    GdkMonitor* PrimaryMonitor() const;

    TextCodec& m_codec;
    WindowId m_lastId = 0x1000;
    std::map<WindowId, GtkWindowState*> m_windows;
    std::shared_ptr<GtkPostBox> m_postBox;
    std::vector<ModalRun> m_modalRuns;
    // EndModal for a window whose run has not started: it ends at once.
    std::set<WindowId> m_endedBeforeRun;
    std::vector<HotKey> m_hotKeys;
    bool m_keybinderReady = false;
    std::vector<Tray> m_trayIcons;
    std::set<guint> m_timers;
    GtkWindowState* m_deactivating = nullptr;
    Dispatching m_dispatching;
    // The live engine views (WebKitWebView): a new one shares their web process.
    std::vector<GtkWidget*> m_engineViews;
    WebCompositing m_webCompositing = WebCompositing::Engine;
    WebGl m_webGl = WebGl::Engine;
    std::string m_extensionFolder;
    bool m_extensionTried = false;
    // Input that arrived while a synchronous page call was waiting.
    int m_inputHolds = 0;
    std::deque<GdkEvent*> m_heldInput;
    guint m_replaySource = 0;
};

}  // namespace platform::gtk
