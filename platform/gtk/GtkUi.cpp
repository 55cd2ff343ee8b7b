/*
 * Takes over GDK's event handler for the process and sends each event through the windows'
 * pre-translation before GTK may dispatch it, holding player input back while a page call waits.
 * Windows are kept in a registry by id, and tray clicks, hot keys and posted messages carry that
 * id, not a pointer, so each is looked up on arrival and dropped when its window is gone. Modal
 * runs are nested GLib loops, so code here can be re-entered while an outer call is still on the
 * stack. A window has to register before it can own hot keys, tray icons or a modal run, and
 * unregistering it takes these away.
 */
#include "platform/gtk/GtkUi.h"

#include <keybinder.h>

#include <algorithm>
#include <string>

#include "base/Log.h"

#include "platform/gtk/GtkCheckBox.h"
#include "platform/gtk/GtkChildEnvironment.h"
#include "platform/gtk/GtkWebExtension.h"
#include "platform/gtk/GtkColorKeyedWindow.h"
#include "platform/gtk/GtkCustomView.h"
#include "platform/gtk/GtkDropDownList.h"
#include "platform/gtk/GtkGlProbe.h"
#include "platform/gtk/GtkHost.h"
#include "platform/gtk/GtkInput.h"
#include "platform/gtk/GtkLayeredWindow.h"
#include "platform/gtk/GtkPopupWindow.h"
#include "platform/gtk/GtkPostBox.h"
#include "platform/gtk/GtkStaticLabel.h"
#include "platform/gtk/GtkStaticPicture.h"
#include "platform/gtk/GtkTrayIcon.h"
#include "platform/gtk/GtkWebView.h"
#include "platform/gtk/GtkWindowState.h"
#include "platform/gtk/GObjectOwner.h"

namespace platform::gtk {

namespace {

// Compositing and WebGL in software GL cost several times the CPU of drawing
// without them, so a skin that leaves them to the machine gets them with
// hardware GL only.
bool UsesCompositing(WebCompositing mode) {
    // The hardware probe is asked only for HardwareOnly; the other modes are settled without it.
    return mode == WebCompositing::Engine || (mode == WebCompositing::HardwareOnly && HasHardwareGl());
}

bool OffersWebGl(WebGl mode) { return mode == WebGl::Engine || (mode == WebGl::HardwareOnly && HasHardwareGl()); }

// The callers pass true for HardwareOnly alone, so the log tells a choice made by the skin from
// one made by the GL found here.
std::string DecisionReason(bool byMachine) {
    if (!byMachine) return "the skin says so";
    return HasHardwareGl() ? "hardware GL" : "software GL";
}

// Bits of the Windows modifier set: 0x3 is Alt with Ctrl. Accelerator ignores bits outside these
// three.
constexpr unsigned kModAlt = 0x1;
constexpr unsigned kModControl = 0x2;
constexpr unsigned kModShift = 0x4;

// GTK's normal dispatch in the shape GDK wants for a handler; the destructor puts it back in place
// of HandleEvent.
void DefaultEventHandler(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

// Child controls go only into windows of ours that hold children.
bool CanHoldChildren(Window* parent) {
    GtkWindowState* state = GtkWindowState::FromWindow(parent);
    return state && state->Alive() && state->ChildContainer();
}

// Shows a window only once it is fully constructed. Whatever Show reports reaches the window's
// events before the caller has received the returned pointer.
template <class T>
std::unique_ptr<T> Shown(std::unique_ptr<T> window, bool visible) {
    if (visible) window->Show(ShowCommand::Show);
    return window;
}

// The tick may stop its own timer: GLib keeps the callback until it returns.
gboolean TimerTick(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    // The timer goes on until its source is removed. If the tick has just stopped its own timer,
    // the source is already destroyed and this value does not revive it.
    return G_SOURCE_CONTINUE;
}

// GLib calls this when it lets go of the source's callback. It is the one place the heap copy of
// the tick is freed, so stopping a timer only has to remove its source.
void DeleteTick(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

GtkUi::GtkUi(TextCodec& codec, std::string extensionFolder)
    : m_codec(codec),
      m_postBox(std::make_shared<GtkPostBox>(
          [this](WindowId window, unsigned message, std::uintptr_t wParam) { DeliverPosted(window, message, wParam); })),
      m_extensionFolder(std::move(extensionFolder)) {
    // GDK has a single event handler, so this displaces GTK's own. From here on, widgets get an
    // event only if HandleEvent passes it to gtk_main_do_event.
    gdk_event_handler_set(HandleEvent, this, nullptr);
}

GtkUi::~GtkUi() {
    // Comes first, so that no further event is handed to an object being torn down.
    gdk_event_handler_set(DefaultEventHandler, nullptr, nullptr);
    if (m_replaySource) g_source_remove(m_replaySource);
    // Held events are copies owned by this object. They are discarded here, not replayed.
    for (GdkEvent* event : m_heldInput) gdk_event_free(event);
    m_postBox->Close();
    // Removing the source also frees its tick through DeleteTick.
    for (guint timer : m_timers) g_source_remove(timer);
    for (const HotKey& hotKey : m_hotKeys) keybinder_unbind(hotKey.accelerator.c_str(), OnHotKeyPressed);
    // The icons' callbacks capture this object, so they go while the window registry they look
    // into still exists.
    m_trayIcons.clear();
    for (const ModalRun& run : m_modalRuns) g_main_loop_quit(run.loop);
    // A view may outlive this object; its destroy signal must then no longer call ForgetEngineView
    // with a dead pointer.
    for (GtkWidget* view : m_engineViews) g_signal_handlers_disconnect_by_data(view, this);
}

GdkMonitor* GtkUi::PrimaryMonitor() const {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return nullptr;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // A display need not name a primary monitor; the first one then stands in. The result is still
    // null when there is no monitor, and callers answer with an empty size or rectangle.
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

Rect GtkUi::WorkArea() {
    GdkMonitor* monitor = PrimaryMonitor();
    if (!monitor) return {};
    GdkRectangle area;
    // The work area leaves out panels and docks and keeps its offset: with a 30 pixel panel on top
    // of a 1920x1080 monitor it starts at y 30 and is 1050 high.
    gdk_monitor_get_workarea(monitor, &area);
    return Rect::FromSize(area.x, area.y, area.width, area.height);
}

Size GtkUi::ScreenSize() {
    GdkMonitor* monitor = PrimaryMonitor();
    if (!monitor) return {};
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return {geometry.width, geometry.height};
}

// Measured as Windows measures a dialog font: the mean width of the 52 Latin
// letters, rounded, and the line height, in the font labels are drawn with.
Size GtkUi::DialogBaseUnits() {
    static constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The label is never put into a window. It exists to supply the font, and as a new widget it
    // has a floating reference that must be taken over to be released here.
    const GObjectOwner<GtkWidget> label = SinkOwned(gtk_label_new(nullptr));
    const GObjectOwner<PangoLayout> layout(gtk_widget_create_pango_layout(label.get(), kLetters));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    // Without a usable measurement a fixed, non-zero unit is returned, so that sizes computed from
    // it do not collapse to nothing.
    if (width <= 0 || height <= 0) return {6, 13};
    // Adding half of 52 before dividing rounds to the nearest pixel: a width of 380 gives 406 / 52
    // = 7, a width of 390 gives 416 / 52 = 8.
    return {(width + 26) / 52, height};
}

std::unique_ptr<LayeredWindow> GtkUi::CreateLayeredWindow(const TopLevelSpec& spec, WindowEvents& events) {
    return Shown(std::make_unique<GtkLayeredWindow>(*this, spec, events), spec.visible);
}

std::unique_ptr<Window> GtkUi::CreateColorKeyedWindow(const TopLevelSpec& spec, Color keyColor,
                                                      WindowEvents& events) {
    return Shown(std::make_unique<GtkColorKeyedWindow>(*this, spec, keyColor, events), spec.visible);
}

std::unique_ptr<TopWindow> GtkUi::CreatePopupWindow(const TopLevelSpec& spec, WindowEvents& events) {
    return Shown(std::make_unique<GtkPopupWindow>(*this, spec, events), spec.visible);
}

std::unique_ptr<CustomView> GtkUi::CreateCustomView(const ChildSpec& spec, WindowEvents& events) {
    if (!CanHoldChildren(spec.parent)) return nullptr;
    return Shown(std::make_unique<GtkCustomView>(*this, spec, events), spec.visible);
}

// Every page of the client runs in one web process: the game page and the GM
// chat page, each in a process of its own, would pay a second engine's start
// and memory at session start. They come from the same platform and take the
// same risks; one crash ends both, as one process ends both on Windows.
std::unique_ptr<WebView> GtkUi::CreateWebView(const ChildSpec& spec, WebViewEvents& events) {
    if (!CanHoldChildren(spec.parent)) return nullptr;
    // Has to precede the creation of the view, because the first view may start the web process
    // that loads the extension.
    if (!m_extensionTried) InstallWebExtension();
    GtkWebViewOptions options;
    // The oldest live view lends its web process. With no view alive there is nothing to share,
    // and the new view starts afresh.
    options.related = m_engineViews.empty() ? nullptr : WEBKIT_WEB_VIEW(m_engineViews.front());
    options.compositing = UsesCompositing(m_webCompositing);
    options.webGl = OffersWebGl(m_webGl);
    // The view calls this with true and false around a wait; the calls are counted, so holds of
    // several views may overlap.
    options.inputHold = [this](bool on) { on ? BeginInputHold() : EndInputHold(); };
    auto view = CreateGtkWebView(spec, events, options);
    // Nothing has been recorded yet, so a failed creation needs no undoing.
    if (!view) return nullptr;
    GtkWidget* engine = GTK_WIDGET(view->EngineView());
    m_engineViews.push_back(engine);
    // The list holds plain pointers. This signal takes a view out as it is destroyed, so a later
    // view is never related to a dead one.
    g_signal_connect(engine, "destroy", G_CALLBACK(ForgetEngineView), this);
    return view;
}

// Before the first page: the engine's web processes load it as they start.
void GtkUi::InstallWebExtension() {
    // Set before the attempt and whatever its outcome: a failed installation is not tried again
    // for the next view.
    m_extensionTried = true;
    std::string why;
    if (GtkWebExtension::Install(webkit_web_context_get_default(), m_extensionFolder, why)) {
        LogLine("start", "page bridge: web process extension");
    } else {
        // Not fatal: pages then use script messages, and the reason for the fallback goes to the
        // log.
        LogLine("start", "page bridge: script messages (" + why + ")");
    }
}

void GtkUi::SetWebCompositing(WebCompositing mode) {
    // Read when a view is created, so views that already exist keep the options they were made
    // with.
    m_webCompositing = mode;
    // Off for the whole process: the engine then skips the GL it would load for this process.
    if (!UsesCompositing(mode) && m_engineViews.empty()) GtkChildEnvironment::DisableWebCompositing();
    LogLine("start", std::string("web pages: compositing ") + (UsesCompositing(mode) ? "on" : "off") + " (" +
                         DecisionReason(mode == WebCompositing::HardwareOnly) + ")");
}

void GtkUi::SetWebGl(WebGl mode) {
    m_webGl = mode;
    LogLine("start", std::string("web pages: WebGL ") + (OffersWebGl(mode) ? "on" : "off") + " (" +
                         DecisionReason(mode == WebGl::HardwareOnly) + ")");
}

void GtkUi::ForgetEngineView(GtkWidget* view, gpointer self) {
    auto& views = static_cast<GtkUi*>(self)->m_engineViews;
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
    // Destroy can be emitted more than once for a widget; after this the view has no handler left
    // that points to this object.
    g_signal_handlers_disconnect_by_data(view, self);
}

std::unique_ptr<CheckBox> GtkUi::CreateCheckBox(const ChildSpec& spec) {
    if (!CanHoldChildren(spec.parent)) return nullptr;
    return Shown(std::make_unique<GtkCheckBox>(*this, spec), spec.visible);
}

std::unique_ptr<ComboBox> GtkUi::CreateComboBox(const ChildSpec& spec, bool sorted, const TextStyle& style) {
    if (!CanHoldChildren(spec.parent)) return nullptr;
    return Shown(std::make_unique<GtkDropDownList>(*this, spec, sorted, style), spec.visible);
}

std::unique_ptr<Window> GtkUi::CreateLabel(const ChildSpec& spec, const std::string& text, const TextStyle& style) {
    if (!CanHoldChildren(spec.parent)) return nullptr;
    return Shown(std::make_unique<GtkStaticLabel>(*this, spec, text, style), spec.visible);
}

std::unique_ptr<Window> GtkUi::CreateStaticPicture(const ChildSpec& spec, const Picture& picture) {
    if (!CanHoldChildren(spec.parent)) return nullptr;
    return Shown(std::make_unique<GtkStaticPicture>(*this, spec, picture), spec.visible);
}

WindowId GtkUi::Register(GtkWindowState& window) {
    // Ids start at 0x1001 and only count up. A message still under way for a closed window
    // therefore finds nothing, not a newer window that took over its number.
    const WindowId id = ++m_lastId;
    // The registry does not own the window, which must call Unregister before it dies.
    m_windows[id] = &window;
    SetWindowIdOf(window.Widget(), id);
    return id;
}

void GtkUi::Unregister(GtkWindowState& window) {
    const WindowId id = window.Id();
    // Taken out of the registry before the rest is cleaned up, so anything reported meanwhile no
    // longer finds the window.
    m_windows.erase(id);
    // FocusedWindow would otherwise go on using the pointer after the window is gone.
    if (m_deactivating == &window) m_deactivating = nullptr;
    ForgetWindow(id);
}

// What a window leaves behind goes with it: its modal run ends, its hot keys
// and tray icons are removed.
void GtkUi::ForgetWindow(WindowId id) {
    for (const ModalRun& run : m_modalRuns) {
        // Only asks the loop to stop. The entry stays in the list until RunModal gets control back
        // and removes it.
        if (run.window == id) g_main_loop_quit(run.loop);
    }
    m_endedBeforeRun.erase(id);
    for (auto it = m_hotKeys.begin(); it != m_hotKeys.end();) {
        if (it->window == id) {
            // Unbinding needs the text stored in the entry, so it comes before the erase.
            // RegisterHotKey admits each accelerator once, so no other window's key is unbound
            // with it.
            keybinder_unbind(it->accelerator.c_str(), OnHotKeyPressed);
            it = m_hotKeys.erase(it);
        } else {
            ++it;
        }
    }
    m_trayIcons.erase(std::remove_if(m_trayIcons.begin(), m_trayIcons.end(),
                                     [id](const Tray& tray) { return tray.owner == id; }),
                      m_trayIcons.end());
}

GtkWindowState* GtkUi::Find(WindowId id) const {
    auto it = m_windows.find(id);
    // Null for an unknown id, for one already unregistered and for 0, which is never given out.
    // Callers rely on this to drop late events.
    return it == m_windows.end() ? nullptr : it->second;
}

void GtkUi::RaiseOwnedWindows(WindowId owner) {
    for (const auto& [id, window] : m_windows) {
        // A hidden window is passed over together with whatever it owns.
        if (!window->IsTopLevel() || window->Owner() != owner || !window->IsVisible()) continue;
        if (GdkWindow* native = gtk_widget_get_window(window->Widget())) gdk_window_raise(native);
        // Runs after the window itself was raised, so its own windows end up above it in turn.
        // Ownership must be free of cycles for this to end.
        RaiseOwnedWindows(id);
    }
}

WindowId GtkUi::FocusedWindow() {
    GtkWindow* active = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* item = tops; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        // Top-level windows that are not ours, such as GTK's message dialogs, are ignored even
        // when active.
        if (gtk_window_is_active(window) && GtkWindowState::FromWidget(GTK_WIDGET(window))) active = window;
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(tops);
    if (!active && m_deactivating) active = m_deactivating->TopLevelWindow();
    if (!active) return 0;
    GtkWidget* focus = gtk_window_get_focus(active);
    // With no focused widget inside, the active top-level window itself counts as focused.
    return WindowIdOf(focus ? focus : GTK_WIDGET(active));
}

// Tray icons

bool GtkUi::AddTrayIcon(WindowId owner, int iconId, const std::string& tipUtf8) {
    // An icon needs a registered owner, and the pair of owner and icon id must be new. The same
    // icon id under another owner is allowed.
    if (!Find(owner) || TrayIconObject(owner, iconId)) return false;
    auto icon = std::make_unique<GtkTrayIcon>(
        tipUtf8, [this, owner, iconId](unsigned message) { TrayNotify(owner, iconId, message); });
    m_trayIcons.push_back({owner, iconId, std::move(icon)});
    return true;
}

void GtkUi::RemoveTrayIcon(WindowId owner, int iconId) {
    auto it = std::find_if(m_trayIcons.begin(), m_trayIcons.end(),
                           [&](const Tray& tray) { return tray.owner == owner && tray.id == iconId; });
    if (it == m_trayIcons.end()) return;
    // The icon may be reporting right now: let it finish before it goes.
    Tray removed = std::move(*it);
    // Off the list at once, although the icon object lives on a little: TrayIconObject no longer
    // finds it, and the same pair can be added again immediately.
    m_trayIcons.erase(it);
    GtkTrayIcon* icon = removed.icon.release();
    // The idle callback itself does nothing. The icon is deleted by the destroy notification,
    // which runs once the source is removed, after the current callback has returned to the main
    // loop.
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, icon,
        [](gpointer data) { delete static_cast<GtkTrayIcon*>(data); });
}

GObject* GtkUi::TrayIconObject(WindowId owner, int iconId) const {
    for (const Tray& tray : m_trayIcons) {
        if (tray.owner == owner && tray.id == iconId) return tray.icon->Native();
    }
    return nullptr;
}

void GtkUi::TrayNotify(WindowId owner, int iconId, unsigned message) {
    GtkWindowState* window = Find(owner);
    if (window && window->Events()) window->Events()->OnTrayNotify(iconId, message);
}

// Hot keys

std::string GtkUi::Accelerator(unsigned modifiers, int key) {
    std::string name;
    if (key >= 'A' && key <= 'Z') {
        // Keybinder takes GDK key names, where a letter key is lower case: 'D' with modifiers 0x3
        // becomes "<Ctrl><Alt>d".
        name = std::string(1, static_cast<char>(key - 'A' + 'a'));
    } else if (key >= '0' && key <= '9') {
        name = std::string(1, static_cast<char>(key));
    } else if (key >= Key::kF1 && key < Key::kF1 + 24) {
        // Covers F1 to F24; a key of kF1 + 11 gives "F12".
        name = "F" + std::to_string(key - Key::kF1 + 1);
    } else if (key == Key::kSpace) {
        name = "space";
    } else {
        // An empty text means the key is not supported, and RegisterHotKey then refuses it.
        return std::string();
    }
    std::string prefix;
    // The fixed order of the prefixes gives each combination one spelling, which the text
    // comparisons in RegisterHotKey and OnHotKeyPressed depend on.
    if (modifiers & kModControl) prefix += "<Ctrl>";
    if (modifiers & kModShift) prefix += "<Shift>";
    if (modifiers & kModAlt) prefix += "<Alt>";
    return prefix + name;
}

bool GtkUi::RegisterHotKey(WindowId window, int id, unsigned modifiers, int key) {
    const std::string accelerator = Accelerator(modifiers, key);
    if (accelerator.empty() || !Find(window)) return false;
    // As on Windows, a key taken already (by us or anyone) cannot be taken again.
    for (const HotKey& hotKey : m_hotKeys) {
        // Also refuses a second key under an id the window already uses, because UnregisterHotKey
        // finds an entry by window and id and would remove just one.
        if (hotKey.accelerator == accelerator || (hotKey.window == window && hotKey.id == id)) return false;
    }
    if (!m_keybinderReady) {
        // Put off until the first hot key is wanted, and done once.
        keybinder_init();
        m_keybinderReady = true;
    }
    // Fails when the key cannot be grabbed, for instance because another program holds it. Nothing
    // has been recorded by then.
    if (!keybinder_bind(accelerator.c_str(), OnHotKeyPressed, this)) return false;
    m_hotKeys.push_back({window, id, accelerator});
    return true;
}

void GtkUi::UnregisterHotKey(WindowId window, int id) {
    auto it = std::find_if(m_hotKeys.begin(), m_hotKeys.end(),
                           [&](const HotKey& hotKey) { return hotKey.window == window && hotKey.id == id; });
    if (it == m_hotKeys.end()) return;
    keybinder_unbind(it->accelerator.c_str(), OnHotKeyPressed);
    m_hotKeys.erase(it);
}

void GtkUi::OnHotKeyPressed(const char* accelerator, void* self) {
    auto* ui = static_cast<GtkUi*>(self);
    for (const HotKey& hotKey : ui->m_hotKeys) {
        // The text handed in is the one the key was bound with, so comparing it identifies the
        // entry.
        if (hotKey.accelerator != accelerator) continue;
        GtkWindowState* window = ui->Find(hotKey.window);
        if (window && window->Events()) window->Events()->OnHotKey(hotKey.id);
        // Leaves without touching the iterator again: the window may have registered or removed
        // hot keys in OnHotKey, which changes the list.
        return;
    }
}

// Timers

int GtkUi::StartTimer(int intervalMs, std::function<void()> tick) {
    // 0 stands for no timer, and StopTimer ignores it.
    if (!tick) return 0;
    // Zero and negative intervals become 1 ms; a negative number cast to unsigned would be a very
    // long wait.
    const guint interval = static_cast<guint>(std::max(intervalMs, 1));
    GSource* source = g_timeout_source_new(interval);
    // A tick that runs a modal loop keeps the timer ticking inside it, as
    // Windows timers do.
    g_source_set_can_recurse(source, TRUE);
    g_source_set_callback(source, TimerTick, new std::function<void()>(std::move(tick)), DeleteTick);
    const guint id = g_source_attach(source, nullptr);
    // The main context holds its own reference after the attach, so ours can go.
    g_source_unref(source);
    m_timers.insert(id);
    return static_cast<int>(id);
}

void GtkUi::StopTimer(int timerId) {
    if (timerId <= 0) return;
    // Only our own sources: an unknown id must not stop someone else's.
    if (m_timers.erase(static_cast<guint>(timerId))) g_source_remove(static_cast<guint>(timerId));
}

// Modal loops

void GtkUi::RunModal(Window& window) {
    const WindowId id = window.Id();
    // An EndModal that came first is used up here: this run returns at once and the next one runs
    // normally. A window that is no longer registered gets no loop, since nothing could end it.
    if (m_endedBeforeRun.erase(id) || !Find(id)) return;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    m_modalRuns.push_back({id, loop});
    // The window may be destroyed while this runs, so it is not touched afterwards.
    g_main_loop_run(loop);
    // Looked up by its loop, because runs started meanwhile have altered the list and one window
    // may have several entries.
    m_modalRuns.erase(std::find_if(m_modalRuns.begin(), m_modalRuns.end(),
                                   [loop](const ModalRun& run) { return run.loop == loop; }));
    g_main_loop_unref(loop);
}

void GtkUi::EndModal(Window& window) {
    const WindowId id = window.Id();
    bool running = false;
    for (const ModalRun& run : m_modalRuns) {
        if (run.window != id) continue;
        // Quitting an outer run while another is nested in it does not return at once: its
        // RunModal gets control back only after the inner loop has ended too.
        g_main_loop_quit(run.loop);
        running = true;
    }
    if (!running) m_endedBeforeRun.insert(id);
}

MessageBoxAnswer GtkUi::ShowMessageBox(WindowId owner, const std::string& text, const std::string& caption,
                                       unsigned flags) {
    GtkWindowState* ownerWindow = Find(owner);
    GtkWindow* parent = ownerWindow ? ownerWindow->TopLevelWindow() : nullptr;
    // A dialog tied to a hidden window would be centred on something the player cannot see, so it
    // is treated as having no parent.
    if (parent && !gtk_widget_get_visible(GTK_WIDGET(parent))) parent = nullptr;
    // The text is passed as an argument of "%s", so a percent sign in it is shown and not read as
    // a format.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                               ValidUtf8(text).get());
    gtk_window_set_title(GTK_WINDOW(dialog), ValidUtf8(caption).get());

    // The low four bits select the button set. OK with Cancel is the one set told apart; other
    // values get OK alone.
    const bool okCancel = (flags & 0xFu) == MessageBoxFlag::kOkCancel;
    GtkWidget* cancel = okCancel ? gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL) : nullptr;
    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    // Counts only where a Cancel button exists, so the focus call below never receives a null
    // widget.
    const bool cancelDefault = okCancel && (flags & MessageBoxFlag::kDefaultButton2);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), cancelDefault ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
    gtk_widget_grab_focus(cancelDefault ? cancel : ok);
    if (flags & MessageBoxFlag::kSystemModal) gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);

    // Runs a nested main loop, so timers, posted messages and other events go on being handled
    // while the box is open.
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (response == GTK_RESPONSE_OK) return MessageBoxAnswer::Ok;
    if (response == GTK_RESPONSE_CANCEL) return MessageBoxAnswer::Cancel;
    // Closed without a button (Escape, the window manager): Cancel where
    // there is one, else OK, as on Windows.
    return okCancel ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
}

// Posting

void GtkUi::PostWindowMessage(WindowId window, unsigned message, std::uintptr_t wParam) {
    m_postBox->Post(window, message, wParam);
}

void GtkUi::DeliverPosted(WindowId window, unsigned message, std::uintptr_t wParam) {
    // The window may have closed between posting and delivery; the message is then dropped.
    GtkWindowState* target = Find(window);
    if (target && target->Events()) target->Events()->OnPostedMessage(message, wParam);
}

// Pre-translation

namespace {
bool IsPlayerInput(const GdkEvent* event) {
    switch (event->type) {
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_MOTION_NOTIFY:
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_SCROLL:
            return true;
        // Other events, such as exposes, size changes and focus changes, pass during a hold, so
        // windows still repaint while a page call waits.
        default:
            return false;
    }
}
}  // namespace

void GtkUi::BeginInputHold() { ++m_inputHolds; }

void GtkUi::EndInputHold() {
    // Holds nest: after two Begin calls the first End leaves 1 and does nothing, the second
    // reaches 0 and schedules the replay. An End without a Begin is ignored, and at most one
    // replay is pending. It runs from an idle source, so the code ending the hold returns before
    // any held event is handled.
    if (m_inputHolds > 0 && --m_inputHolds == 0 && !m_heldInput.empty() && m_replaySource == 0) {
        m_replaySource = g_idle_add(ReplayHeldInput, this);
    }
}

gboolean GtkUi::ReplayHeldInput(gpointer self) {
    auto* ui = static_cast<GtkUi*>(self);
    // Cleared first, because this source ends on return. If a replayed event starts a hold, the
    // rest stays queued and EndInputHold must be able to schedule a new replay.
    ui->m_replaySource = 0;
    // A replayed event may start a page call and hold input again: stop there.
    while (ui->m_inputHolds == 0 && !ui->m_heldInput.empty()) {
        GdkEvent* event = ui->m_heldInput.front();
        // Removed before it is handled: handling may run a nested loop that adds to the queue or
        // replays from it.
        ui->m_heldInput.pop_front();
        HandleEvent(event, ui);
        gdk_event_free(event);
    }
    return G_SOURCE_REMOVE;
}

void GtkUi::HandleEvent(GdkEvent* event, gpointer self) {
    auto* ui = static_cast<GtkUi*>(self);
    if (ui->m_inputHolds > 0 && IsPlayerInput(event)) {
        // GDK frees its event after the handler returns, so only a copy can be kept.
        ui->m_heldInput.push_back(gdk_event_copy(event));
        return;
    }
    // A swallowed event ends here and GTK never sees it.
    if (ui->PreTranslate(event)) return;
    // Dispatching can open a modal loop that comes back into this function. The record of the
    // outer event is kept on the stack and restored, so IsPreTranslated still answers correctly
    // after the inner loop ends.
    const Dispatching outer = ui->m_dispatching;
    ui->m_dispatching.active = true;
    ui->m_dispatching.type = event->type;
    ui->m_dispatching.time = gdk_event_get_time(event);
    // For an event without coordinates both values come out as 0, here and in IsPreTranslated, so
    // the comparison still holds.
    gdk_event_get_root_coords(event, &ui->m_dispatching.x, &ui->m_dispatching.y);
    gtk_main_do_event(event);
    ui->m_dispatching = outer;
}

bool GtkUi::PreTranslate(GdkEvent* event) {
    GtkWidget* widget = gtk_get_event_widget(event);
    if (!widget) return false;
    switch (event->type) {
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_MOTION_NOTIFY: {
            GtkWindowState* window = GtkWindowState::FromWidget(widget);
            MouseEvent mouse;
            if (!window || &window->Ui() != this || !ToMouseEvent(*event, mouse)) return false;
            double x = 0;
            double y = 0;
            gdk_event_get_root_coords(event, &x, &y);
            // Pre-translation gets screen coordinates with the fraction cut off: 100.7 becomes
            // 100.
            mouse.point = {static_cast<int>(x), static_cast<int>(y)};
            return window->PreTranslateMouse(mouse);
        }
        case GDK_KEY_PRESS: {
            GtkWidget* top = gtk_widget_get_toplevel(widget);
            if (!GTK_IS_WINDOW(top)) return false;
            // GDK addresses key events to the top-level window, so the widget with the focus is
            // looked up to begin the chain where the key will really go.
            GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
            GtkWindowState* window = GtkWindowState::FromWidget(focus ? focus : top);
            if (!window || &window->Ui() != this) return false;
            return window->PreTranslateKey(ToKeyEvent(event->key));
        }
        default:
            return false;
    }
}

bool GtkUi::IsPreTranslated() const {
    if (!m_dispatching.active) return false;
    // Returns a copy that must be freed, so the event cannot be recognised by its address. Type,
    // time and root position are compared instead.
    GdkEvent* current = gtk_get_current_event();
    if (!current) return false;
    double x = 0;
    double y = 0;
    gdk_event_get_root_coords(current, &x, &y);
    const bool same = current->type == m_dispatching.type && gdk_event_get_time(current) == m_dispatching.time &&
                      x == m_dispatching.x && y == m_dispatching.y;
    gdk_event_free(current);
    return same;
}

}  // namespace platform::gtk
