#pragma once

#include <memory>
#include <string>

#include "base/Picture.h"
#include "browser/WebBrowserEvents.h"
#include "browser/WebPage.h"
#include "game/ServiceRequest.h"
#include "platform/Platform.h"
#include "platform/ScriptValue.h"
#include "platform/Window.h"

class CGameDialog;
class CWebBrowserEx;
class CxSkinButton;

// The small borderless window in which the player chats with a game master:
// a title strip with the GM's name and a close button over the platform's chat
// page. The game window makes it hidden at its set-up and shows it from the
// toolbar; it is dragged by any point of its own surface.
class CGmChatWnd : public platform::WindowEvents, public CWebBrowserEvents {
public:
    static constexpr int kBrowserId = 170;
    static constexpr int kFirstButtonId = 180;  // + the button's type
    // The only close command that is acted on: a [gamebutton1] of type 5.
    static constexpr int kCloseCommandId = 185;
    static constexpr int kStripHeight = 26;
    static constexpr platform::Color kBackgroundColor = 0x000B0752;
    static constexpr platform::Color kFrameColor = 0x002F6F8B;
    // The frame is a 4-pixel pen centred on the client edges: half shows.
    static constexpr int kFrameWidth = 2;
    static constexpr platform::Point kNameOrigin{10, 10};
    static constexpr const char* kAddressFailure = "获取GS聊天接口";

    // chatCallback is what the chat page reaches as window.external; the window
    // owns it and outlives every page that holds it.
    CGmChatWnd(CGameDialog& owner, std::unique_ptr<platform::ScriptExternal> chatCallback);
    ~CGmChatWnd() override;
    CGmChatWnd(const CGmChatWnd&) = delete;
    CGmChatWnd& operator=(const CGmChatWnd&) = delete;

    // Makes the hidden popup (page size plus border and strip), sets it up (close
    // button, browser, chat page), centres it on workArea, makes it opaque and
    // hides it. False only when the window itself cannot be made; a failed
    // set-up leaves it without button or page.
    bool Create(const platform::Rect& workArea);
    platform::TopWindow* GetWindow() const { return m_window.get(); }

    // The page named the GM: the strip shows the name (OEM code page).
    void ShowGmName(const std::string& oemName);
    // The page reported a new message: the game window flashes its GM button.
    void NotifyNewMessage();

    // What the chat page reaches as window.external.
    platform::ScriptExternal* GetCallback() const { return m_chatCallback.get(); }
    // The chat page's address as the service gave it; empty until it has arrived.
    const std::string& GetPageAddress() const { return m_pageAddress; }
    // Whether an address has the origin of the chat page: the one the service
    // gave, or the one its load ended on (an http to https redirect, say).
    bool IsChatPageOrigin(const std::string& url) const;
    // The keyboard goes to the chat page.
    void FocusPage();
    // Why the chat page address could not be had (empty: no such failure).
    const std::string& GetAddressError() const { return m_addressError; }
    // The window's size for the game window's page size and border.
    static platform::Size WindowSize();

    void OnPaint(platform::Canvas& canvas) override;
    int OnHitTest(platform::Point screen) override;
    void OnCommand(int controlId) override;
    platform::KeyRoute OnPreTranslateKey(const platform::KeyEvent& key) override;
    void OnDocumentComplete(int controlId, platform::DocumentId document, const std::string& url,
                            bool topLevel) override;
    void OnPostedMessage(unsigned message, std::uintptr_t wParam) override;

    // Set by an Enter key-down in this window; the game window reads and clears
    // it, so that an Enter meant for the chat never acts in the game window.
    bool m_enterPressed = false;
    // The chat document; attached when it completes, never called.
    CWebPage m_chatPage;
    // The browser's rectangle in client coordinates.
    platform::Rect m_chatBrowserRect;

private:
    bool SetUp();
    bool CreateCloseButton(const Picture& style);
    bool CreateBrowser();
    void RequestChatAddress();
    void OnChatAddress(const ServiceAnswer& answer);
    void LoadChatPage(const std::string& address);

    CGameDialog* m_ownerDialog;
    std::unique_ptr<platform::ScriptExternal> m_chatCallback;
    std::unique_ptr<platform::TopWindow> m_window;
    std::unique_ptr<CxSkinButton> m_closeButton;
    std::unique_ptr<CWebBrowserEx> m_chatBrowser;
    std::string m_addressError;
    std::string m_pageAddress;
    // Where the chat page's own load ended; empty until its top document completes.
    std::string m_landedAddress;
    ServiceRequest m_addressRequest;
};
