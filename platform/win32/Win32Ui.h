#pragma once

#include "platform/win32/Win32Api.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace platform::win32 {

class BaseWindow;
class WebView2Environment;
class WebView2WebView;

// Windows, modal loops and the user-interface thread on Win32.
//
// Test hook: when the environment variable SKINNED_CLIENT_MESSAGE_BOX_LOG names
// a file, message boxes are not shown; each appends "caption<TAB>text<LF>" in
// UTF-8 to that file and is answered OK, or Cancel while a file of the same
// name plus ".answer" starts with "Cancel". Only the Wine tests set it.
class Win32Ui : public platform::Ui {
public:
    static constexpr const wchar_t* kWindowClass = L"SkinnedClientWindow";
    static constexpr UINT kTrayCallbackMessage = WM_USER + 500;
    static constexpr int kIconResource = 128;
    static constexpr const wchar_t* kMessageBoxLogVariable = L"SKINNED_CLIENT_MESSAGE_BOX_LOG";

    explicit Win32Ui(HINSTANCE instance);
    ~Win32Ui() override;
    Win32Ui(const Win32Ui&) = delete;
    Win32Ui& operator=(const Win32Ui&) = delete;

    HINSTANCE Instance() const { return m_instance; }
    HFONT Font() const { return m_font; }
    // Every window object registers itself; ids are never reused.
    platform::WindowId RegisterWindow(BaseWindow& window);
    void UnregisterWindow(platform::WindowId id);
    BaseWindow* WindowById(platform::WindowId id) const;
    HWND HwndOf(platform::WindowId id) const;

    // What the hidden message window of the Ui receives.
    LRESULT OnMessageWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // platform::Ui
    Rect WorkArea() override;
    Rect AdjustForCaptionFrame(const Rect& clientRect) override;
    std::unique_ptr<LayeredWindow> CreateLayeredWindow(const TopLevelSpec& spec, WindowEvents& events) override;
    std::unique_ptr<Window> CreateColorKeyedWindow(const TopLevelSpec& spec, Color keyColor,
                                                   WindowEvents& events) override;
    std::unique_ptr<CustomView> CreateCustomView(const ChildSpec& spec, WindowEvents& events) override;
    std::unique_ptr<WebView> CreateWebView(const ChildSpec& spec, WebViewEvents& events) override;
    // Edge: WebView2 where a runtime is installed and starts, else the IE
    // control; the log says which, and why not WebView2. Waits for the
    // runtime's environment (bounded).
    void SetWebEngine(WebEngine engine, const std::string& gameFolder) override;
    void SetWebCompositing(WebCompositing mode) override { m_webCompositing = mode; }
    // Whether the web views made from now on are WebView2's.
    bool UsesWebView2() const { return m_webView2 != nullptr; }
    // The WebView2 pages alive, for the cache cleaner; each page leaves when it goes.
    void ForgetWebView2View(WebView2WebView* view);
    void ClearWebView2Caches();
    std::unique_ptr<TopWindow> CreatePopupWindow(const TopLevelSpec& spec, WindowEvents& events) override;
    std::unique_ptr<CheckBox> CreateCheckBox(const ChildSpec& spec) override;
    std::unique_ptr<ComboBox> CreateComboBox(const ChildSpec& spec, bool sorted, const TextStyle& style) override;
    std::unique_ptr<Window> CreateLabel(const ChildSpec& spec, const std::string& text,
                                        const TextStyle& style) override;
    std::unique_ptr<Window> CreateStaticPicture(const ChildSpec& spec, const Picture& picture) override;
    Size ScreenSize() override;
    // The panel's 8-point dialog font at 96 dots per inch.
    Size DialogBaseUnits() override { return {6, 13}; }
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

private:
    platform::MessageBoxAnswer LoggedAnswer() const;
    struct ModalRun {
        WindowId window;
        bool ended;
    };
    struct PostedMessage {
        WindowId window;
        unsigned message;
        std::uintptr_t wParam;
    };
    static constexpr UINT kPostedMessage = WM_APP + 1;

    bool PreTranslate(MSG& message);
    HWND ParentOf(const ChildSpec& spec) const;
    void DropPostedMessages();

    HINSTANCE m_instance;
    HFONT m_font;
    HICON m_icon = nullptr;
    std::map<WindowId, BaseWindow*> m_windows;
    WindowId m_lastId = 0;
    std::unique_ptr<BaseWindow> m_messageWindow;
    HWND m_messageHwnd = nullptr;  // fixed from construction on: read by any thread
    std::vector<ModalRun> m_modalRuns;
    // Ended before their run started: the run returns at once, as EndDialog
    // during WM_INITDIALOG makes DialogBox return.
    std::set<platform::WindowId> m_endedBeforeRun;
    std::map<int, std::function<void()>> m_timers;
    int m_lastTimer = 0;
    std::wstring m_messageBoxLog;
    void StartWebView2(const std::string& gameFolder);

    WebCompositing m_webCompositing = WebCompositing::Engine;
    // Set once its environment is ready: the web views made from then on are
    // WebView2's, else the IE control's.
    std::unique_ptr<WebView2Environment> m_webView2;
    std::set<WebView2WebView*> m_webView2Views;
};

}  // namespace platform::win32
