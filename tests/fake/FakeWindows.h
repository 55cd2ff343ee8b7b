#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake/FakeWindow.h"
#include "platform/WebView.h"

namespace fake {

class FakeLayeredWindow : public FakeWindowBase<platform::LayeredWindow> {
public:
    using FakeWindowBase::FakeWindowBase;
    void UpdateLayered(const Picture& pixels) override {
        lastPicture = pixels;
        ++renders;
    }
    void BeginMoveDrag() override { ++moveDrags; }

    Picture lastPicture;
    int renders = 0;
    int moveDrags = 0;
};

class FakeColorKeyedWindow : public FakeWindowBase<platform::Window> {
public:
    using FakeWindowBase::FakeWindowBase;
};

class FakeCustomView : public FakeWindowBase<platform::CustomView> {
public:
    using FakeWindowBase::FakeWindowBase;
    void SetCapture(bool capture) override { captured = capture; }
    bool HasCapture() const override { return captured; }
    bool IsUnderPointer() const override { return underPointer; }
    bool SetToolTip(const std::string& value) override {
        if (!toolTipsWork) return false;
        toolTip = value;
        return true;
    }
    void NotifyClicked() override;
    int MaxCharWidth() const override { return maxCharWidth; }
    void SetShape(const std::vector<platform::Rect>& region) override {
        shape = region;
        shaped = true;
    }

    // Test controls: fire pointer events like the real control would see them.
    void Press(platform::Point p = {1, 1});
    void MoveTo(platform::Point p, bool inside);
    void Release(platform::Point p = {1, 1});
    void Leave();
    void DoubleClick(platform::Point p = {1, 1});
    // A whole click: press and release inside.
    void Click();

    bool captured = false;
    bool underPointer = false;
    bool toolTipsWork = true;
    int maxCharWidth = 12;
    std::string toolTip;
    int clicks = 0;
    bool shaped = false;
    std::vector<platform::Rect> shape;
};

class FakeTopWindow : public FakeWindowBase<platform::TopWindow> {
public:
    using FakeWindowBase::FakeWindowBase;
    platform::Placement GetPlacement() const override { return placement; }
    void SetPlacement(const platform::Placement& value) override {
        placement = value;
        SetRect(value.normal);
        Show(value.show);
    }
    platform::Rect GetClientRect() const override { return rect; }
    bool IsMinimized() const override { return minimized; }
    void SetOpacity(int alpha) override { opacity = alpha; }
    void BringToForeground() override { ++foregrounds; }

    platform::Placement placement;
    int opacity = 255;
    int foregrounds = 0;
};

class FakeCheckBox : public FakeWindowBase<platform::CheckBox> {
public:
    using FakeWindowBase::FakeWindowBase;
    void SetChecked(bool value) override { checked = value; }
    bool IsChecked() const override { return checked; }
    // The player clicks it: it toggles and tells its parent.
    void Click();
    bool checked = false;
};

class FakeComboBox : public FakeWindowBase<platform::ComboBox> {
public:
    using FakeWindowBase::FakeWindowBase;
    int AddString(const std::string& value) override;
    void Clear() override { items.clear(); selection = -1; }
    int GetCount() const override { return static_cast<int>(items.size()); }
    std::string GetItemText(int index) const override;
    int GetCurSel() const override { return selection; }
    void SetCurSel(int index) override { selection = index >= 0 && index < GetCount() ? index : -1; }
    bool sorted = false;
    platform::TextStyle style;
    std::vector<std::string> items;
    int selection = -1;
};

class FakeLabel : public FakeWindowBase<platform::Window> {
public:
    using FakeWindowBase::FakeWindowBase;
    // The player clicks it: a notifying label tells its parent.
    void Click();
    platform::TextStyle style;
};

class FakeStaticPicture : public FakeWindowBase<platform::Window> {
public:
    using FakeWindowBase::FakeWindowBase;
    Picture picture;
};

// A web view whose documents the test loads and whose page functions the test
// defines.
class FakeWebView : public FakeWindowBase<platform::WebView> {
public:
    FakeWebView(FakeUi& ui, platform::WebViewEvents& webEvents, platform::Window* parent, int controlId,
                const platform::Rect& rect, bool visible);

    void Navigate(const std::string& url) override { navigations.push_back(url); }
    // Kept, not shown: a test loads "about:blank" with LoadPage to show it.
    void LoadHtml(const std::string& html) override { htmlPages.push_back(html); }
    void SetPageWidth(int width) override { pageWidth = width; }
    void SetPageHeight(int height) override { pageHeight = height; }
    void SetSilent(bool value) override { silent = value; }
    platform::DocumentId TopDocument() const override { return topDocument; }
    bool InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) override;
    platform::ScriptCallResult CallFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) override;
    platform::ScriptCallResult PostFunction(platform::DocumentId document, const std::string& name,
                                            const std::vector<std::string>& arguments) override;
    bool HasScript(platform::DocumentId document) const override;

    // Test controls. BeforeNavigate returns whether the host cancelled.
    bool FireBeforeNavigate(const std::string& url, platform::DocumentId frame = platform::kNoDocument);
    // The top-level page at url failed to load.
    void FireNavigateError(const std::string& url, platform::NavigateFailure failure);
    // Navigates (unless cancelled), creates the document and completes it.
    platform::DocumentId LoadPage(const std::string& url);
    platform::DocumentId LoadFrame(const std::string& url);
    // A frame sandboxed without allow-same-origin: an opaque origin whatever its address.
    platform::DocumentId LoadSandboxedFrame(const std::string& url);
    void DefineFunction(platform::DocumentId document, const std::string& name);
    // The page calls window.external through the document's UI handler; false
    // when the page finds no external object or the name is rejected.
    bool CallExternal(platform::DocumentId document, const std::u16string& name,
                      const std::vector<platform::ScriptValue>& arguments);

    struct Call {
        platform::DocumentId document;
        std::string name;
        std::vector<std::string> arguments;
        bool posted = false;  // by PostFunction: the caller does not wait for it
    };
    platform::WebViewEvents& webEvents;
    std::vector<std::string> navigations;
    std::vector<std::string> htmlPages;
    int pageWidth = -1;
    int pageHeight = -1;
    bool silent = false;
    platform::DocumentId topDocument = platform::kNoDocument;
    std::map<platform::DocumentId, platform::DocHostUiHandler*> uiHandlers;
    std::map<platform::DocumentId, std::vector<std::string>> functions;
    // What the engine knows of each document: its address and whether its origin is opaque.
    std::map<platform::DocumentId, platform::ScriptCaller> documents;
    std::vector<Call> calls;
    bool scriptFails = false;
    // The system's message for an unknown name; empty: the system has none.
    std::string unknownNameText = "Unknown name.\r\n";
    // What a successful call returns.
    platform::ScriptValue returnValue;

private:
    platform::DocumentId Load(const std::string& url, bool topLevel, bool opaqueOrigin = false);
    platform::DocumentId m_nextDocument = 1;
    std::set<platform::DocumentId> m_live;  // the shown page and its frames
};

}  // namespace fake
