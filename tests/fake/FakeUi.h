#pragma once

#include <deque>
#include <map>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fake/FakeWindows.h"
#include "platform/Ui.h"

namespace fake {

// Records windows and message boxes, runs modal loops through scripts the test
// queues, and delivers posted messages when the test asks.
class FakeUi : public platform::Ui {
public:
    platform::Rect WorkArea() override { return workArea; }
    platform::Rect AdjustForCaptionFrame(const platform::Rect& r) override {
        return {r.left - frame, r.top - frame - caption, r.right + frame, r.bottom + frame};
    }
    std::unique_ptr<platform::LayeredWindow> CreateLayeredWindow(const platform::TopLevelSpec&,
                                                                 platform::WindowEvents&) override;
    std::unique_ptr<platform::Window> CreateColorKeyedWindow(const platform::TopLevelSpec&, platform::Color,
                                                             platform::WindowEvents&) override;
    std::unique_ptr<platform::CustomView> CreateCustomView(const platform::ChildSpec&,
                                                           platform::WindowEvents&) override;
    std::unique_ptr<platform::WebView> CreateWebView(const platform::ChildSpec&, platform::WebViewEvents&) override;
    std::unique_ptr<platform::TopWindow> CreatePopupWindow(const platform::TopLevelSpec&,
                                                           platform::WindowEvents&) override;
    std::unique_ptr<platform::CheckBox> CreateCheckBox(const platform::ChildSpec&) override;
    std::unique_ptr<platform::ComboBox> CreateComboBox(const platform::ChildSpec&, bool sorted,
                                                       const platform::TextStyle&) override;
    std::unique_ptr<platform::Window> CreateLabel(const platform::ChildSpec&, const std::string& text,
                                                  const platform::TextStyle&) override;
    std::unique_ptr<platform::Window> CreateStaticPicture(const platform::ChildSpec&, const Picture&) override;

    platform::Size ScreenSize() override { return screenSize; }
    platform::Size DialogBaseUnits() override { return dialogBaseUnits; }
    platform::WindowId FocusedWindow() override { return focused; }
    bool AddTrayIcon(platform::WindowId owner, int iconId, const std::string& tip) override;
    void RemoveTrayIcon(platform::WindowId owner, int iconId) override;
    bool RegisterHotKey(platform::WindowId window, int id, unsigned modifiers, int key) override;
    void UnregisterHotKey(platform::WindowId window, int id) override;
    int StartTimer(int intervalMs, std::function<void()> tick) override;
    void StopTimer(int timerId) override;

    // Test controls: a tick of a running timer; a press of a registered hot key.
    bool TickTimer(int timerId);
    bool PressHotKey(unsigned modifiers, int key);
    // The tray icon of owner sees a mouse message.
    void ClickTray(platform::WindowId owner, int iconId, unsigned mouseMessage);

    void RunModal(platform::Window& window) override;
    void EndModal(platform::Window& window) override;
    platform::MessageBoxAnswer ShowMessageBox(platform::WindowId owner, const std::string& text,
                                              const std::string& caption, unsigned flags) override;
    void PostWindowMessage(platform::WindowId window, unsigned message, std::uintptr_t wParam) override;

    // Delivers the posted messages queued so far to the windows that still exist.
    void RunPosted();
    // Fires a key at a window and its owners, as the real pre-translation walk does;
    // returns whether some window swallowed it.
    bool PressKey(platform::WindowId start, const platform::KeyEvent& key);

    // Live windows, newest last.
    std::vector<FakeWindowState*> windows;
    template <class T>
    T* Find(WindowKind kind, int controlId = -1) const {
        for (FakeWindowState* w : windows) {
            if (w->kind == kind && (controlId < 0 || w->controlId == controlId)) return dynamic_cast<T*>(w);
        }
        return nullptr;
    }
    FakeWindowState* FindById(platform::WindowId id) const;
    platform::WindowId NextId() { return ++m_lastId; }

    struct MessageBox {
        platform::WindowId owner;
        std::string text, caption;
        unsigned flags;
    };
    std::vector<MessageBox> messageBoxes;
    std::deque<platform::MessageBoxAnswer> answers;  // default: Ok

    // Each RunModal takes the next script; it runs with the window on screen.
    std::deque<std::function<void(platform::Window&)>> modalScripts;
    std::vector<platform::WindowId> modalRuns;
    std::vector<platform::WindowId> endedModals;

    platform::Rect workArea{0, 0, 1920, 1040};
    platform::Size screenSize{1920, 1080};
    platform::Size dialogBaseUnits{6, 13};
    platform::WindowId focused = 0;
    struct TrayIcon {
        platform::WindowId owner;
        int id;
        std::string tip;
    };
    std::vector<TrayIcon> trayIcons;
    bool trayIconsWork = true;  // false: the notification area refuses icons
    struct HotKey {
        platform::WindowId window;
        int id;
        unsigned modifiers;
        int key;
    };
    std::vector<HotKey> hotKeys;
    bool hotKeysWork = true;
    struct Timer {
        int intervalMs;
        std::function<void()> tick;
    };
    std::map<int, Timer> timers;
    int stoppedTimers = 0;
    int frame = 3;
    int caption = 23;
    // The last SetWebCompositing; the real backends start with Engine.
    platform::WebCompositing webCompositing = platform::WebCompositing::Engine;
    void SetWebCompositing(platform::WebCompositing mode) override { webCompositing = mode; }
    platform::WebGl webGl = platform::WebGl::Engine;
    void SetWebGl(platform::WebGl mode) override { webGl = mode; }
    // The last SetWebEngine; the real backends start with Ie.
    platform::WebEngine webEngine = platform::WebEngine::Ie;
    std::string webEngineFolder;
    void SetWebEngine(platform::WebEngine engine, const std::string& gameFolder) override {
        webEngine = engine;
        webEngineFolder = gameFolder;
    }

private:
    struct Posted {
        platform::WindowId window;
        unsigned message;
        std::uintptr_t wParam;
    };
    std::mutex m_postedMutex;
    std::vector<Posted> m_posted;
    platform::WindowId m_lastId = 0x1000;
    int m_lastTimer = 0;
};

}  // namespace fake
