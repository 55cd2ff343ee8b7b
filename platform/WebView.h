#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ScriptValue.h"
#include "platform/Window.h"

namespace platform {

// A document of the web view: the top-level page or one of its frames. Valid
// until that document is replaced; calls on a stale one fail.
using DocumentId = std::uint64_t;
inline constexpr DocumentId kNoDocument = 0;

// How the host wants documents to behave; a document asks its handler.
class DocHostUiHandler {
public:
    virtual ~DocHostUiHandler() = default;
    // true: the host handled the context menu (none is shown).
    virtual bool ShowContextMenu() = 0;
    // DOCHOSTUIFLAG_* bits: border, scroll bars, dialog mode, themes.
    virtual unsigned GetHostFlags() = 0;
    // null: window.external is not available to the page.
    virtual ScriptExternal* GetExternal() = 0;
};

namespace HostFlag {
inline constexpr unsigned kDialog = 0x1;
inline constexpr unsigned kNo3dBorder = 0x4;
inline constexpr unsigned kScrollNo = 0x8;
inline constexpr unsigned kTheme = 0x40000;
inline constexpr unsigned kWindowlessSelect = 0x8000000;
}  // namespace HostFlag

// Why the top-level page could not be loaded.
struct NavigateFailure {
    enum class Kind { NoConnection, NameNotFound, TimedOut, ServerError, Other };
    Kind kind = Kind::Other;
    int httpStatus = 0;  // the server's status for ServerError (500 to 599), else 0
};

// The addresses these events carry are UTF-8, whatever the backend.
class WebViewEvents {
public:
    virtual ~WebViewEvents() = default;
    // Before any request for url leaves; setting cancel stops the navigation.
    virtual void OnBeforeNavigate(DocumentId, const std::string& /*url*/, bool& /*cancel*/) {}
    // A navigation of the page or a frame has created its document.
    virtual void OnNavigateComplete(DocumentId, const std::string& /*url*/) {}
    // A document (page or frame) has finished loading; topLevel tells which.
    virtual void OnDocumentComplete(DocumentId, const std::string& /*url*/, bool /*topLevel*/) {}
    // The top-level page at url could not be loaded: no connection, no such
    // host, no answer in time, or a server error (5xx). The engine's own error
    // page is never shown; the view keeps what it showed. A navigation
    // replaced or cancelled before it finished is no failure.
    virtual void OnNavigateError(DocumentId, const std::string& /*url*/, const NavigateFailure& /*failure*/) {}
};

// Outcome of calling a page function.
struct ScriptCallResult {
    enum class Status { Ok, NoDocument, NoScript, UnknownName, Failed };
    Status status = Status::Failed;
    std::string errorText;  // the system's message for an unknown name
    ScriptValue value;
};

// The embedded web engine as a child window.
class WebView : public Window {
public:
    virtual void Navigate(const std::string& url) = 0;
    // Shows a page made by the host from html (UTF-8) as a new top-level
    // document whose address is "about:blank", whatever failed before it.
    virtual void LoadHtml(const std::string& html) = 0;
    // The page area's size; 0 x 0 shows nothing of the page.
    virtual void SetPageWidth(int width) = 0;
    virtual void SetPageHeight(int height) = 0;
    // No script error dialogs or other modal browser dialogs.
    virtual void SetSilent(bool silent) = 0;
    // The document of the top-level page, kNoDocument before the first.
    virtual DocumentId TopDocument() const = 0;
    // Installs the host's UI handler on one document (page or frame).
    virtual bool InstallUiHandler(DocumentId document, DocHostUiHandler& handler) = 0;
    // Calls a global function of the document's script with string arguments,
    // synchronously and in call order.
    virtual ScriptCallResult CallFunction(DocumentId document, const std::string& name,
                                          const std::vector<std::string>& arguments) = 0;
    // The same call for a caller that never reads its result: it goes in call
    // order with CallFunction's, but an engine that would have to wait for the
    // page may return at once, telling only what it refused (no document, no
    // script) and Ok otherwise.
    virtual ScriptCallResult PostFunction(DocumentId document, const std::string& name,
                                          const std::vector<std::string>& arguments) {
        return CallFunction(document, name, arguments);
    }
    // Whether the document has a script engine to call into.
    virtual bool HasScript(DocumentId document) const = 0;
    // The handler the documents still to come will get (null: none). An engine
    // that decides at a document's start what its script finds (window.external)
    // asks it then; one that asks each document's handler later ignores this.
    virtual void SetDefaultUiHandler(DocHostUiHandler* /*handler*/) {}
};

}  // namespace platform
