/*
 * Gives the fake windows their behaviour, so that a test can play the user, the page and the
 * browser engine without real controls. Simple controls change their own state and then report to
 * the parent through TellParent, while a custom view sends pointer events to its own event sink.
 * The web view hands out a document id for each load, and script calls in both directions are
 * looked up by that id. A test therefore loads a document first, then defines its functions or
 * calls out of it.
 */
#include "fake/FakeWindows.h"

#include <algorithm>

#include "fake/FakeUi.h"
#include "platform/DropDownOrder.h"

namespace fake {

namespace {
// Move and Leave carry no button, even between a press and its release.
platform::MouseEvent Mouse(platform::MouseAction action, platform::Point p) {
    platform::MouseEvent event;
    event.action = action;
    event.button = action == platform::MouseAction::Move || action == platform::MouseAction::Leave
                       ? platform::MouseButton::None
                       : platform::MouseButton::Left;
    event.point = p;
    return event;
}
}  // namespace

namespace {
void TellParent(platform::Window* parent, int controlId) {
    // The cast gives null for a missing parent or one that is not a fake window; the command is
    // then dropped.
    auto* parentState = dynamic_cast<FakeWindowState*>(parent);
    if (parentState && parentState->events) parentState->events->OnCommand(controlId);
}
}  // namespace

void FakeCheckBox::Click() {
    // Toggled before the parent hears of it, so a handler that asks IsChecked sees the new state.
    checked = !checked;
    TellParent(parent, controlId);
}

void FakeLabel::Click() {
    if (style.notify) TellParent(parent, controlId);
}

int FakeComboBox::AddString(const std::string& value) {
    auto at = items.end();
    // The search needs items already in this order. An equal string goes after those present; an
    // unsorted box appends.
    if (sorted) at = std::upper_bound(items.begin(), items.end(), value, platform::DropDownOrder());
    // Taken before the insert, which may invalidate the iterator.
    const int index = static_cast<int>(at - items.begin());
    items.insert(at, value);
    // Keeps the same string selected: with selection 1, an insert at 1 moves it to 2. No selection
    // (-1) is below every index and stays.
    if (selection >= index) ++selection;
    return index;
}

std::string FakeComboBox::GetItemText(int index) const {
    return index >= 0 && index < GetCount() ? items[static_cast<std::size_t>(index)] : std::string();
}

void FakeCustomView::NotifyClicked() {
    ++clicks;
    TellParent(parent, controlId);
}

void FakeCustomView::Press(platform::Point p) {
    // Set before the event goes out, because the handler may ask IsUnderPointer while it runs.
    underPointer = true;
    events->OnMouse(Mouse(platform::MouseAction::Down, p));
}

// The caller decides what counts as inside; it is not worked out from the point.
void FakeCustomView::MoveTo(platform::Point p, bool inside) {
    underPointer = inside;
    events->OnMouse(Mouse(platform::MouseAction::Move, p));
}

// Leaves underPointer alone, so a release after MoveTo with inside false counts as outside.
void FakeCustomView::Release(platform::Point p) { events->OnMouse(Mouse(platform::MouseAction::Up, p)); }

void FakeCustomView::Leave() {
    underPointer = false;
    events->OnMouse(Mouse(platform::MouseAction::Leave, {}));
}

void FakeCustomView::DoubleClick(platform::Point p) {
    underPointer = true;
    events->OnMouse(Mouse(platform::MouseAction::DoubleClick, p));
}

void FakeCustomView::Click() {
    Press();
    Release();
}

FakeWebView::FakeWebView(FakeUi& owningUi, platform::WebViewEvents& sink, platform::Window* parentWindow,
                         int control, const platform::Rect& initial, bool shown)
    : FakeWindowBase(owningUi, WindowKind::WebView, nullptr, 0, parentWindow, control, initial, shown),
      webEvents(sink) {}

bool FakeWebView::InstallUiHandler(platform::DocumentId document, platform::DocHostUiHandler& handler) {
    // Only the handler's address is kept, so it must outlive later CallExternal calls. A second
    // install for a document replaces the first.
    if (document == platform::kNoDocument) return false;
    uiHandlers[document] = &handler;
    return true;
}

bool FakeWebView::HasScript(platform::DocumentId document) const { return m_live.count(document) != 0; }

platform::ScriptCallResult FakeWebView::PostFunction(platform::DocumentId document, const std::string& name,
                                                     const std::vector<std::string>& arguments) {
    platform::ScriptCallResult result = CallFunction(document, name, arguments);
    // CallFunction records the call before it can return early, so the last entry is this one even
    // when it was refused.
    calls.back().posted = true;
    return result;
}

platform::ScriptCallResult FakeWebView::CallFunction(platform::DocumentId document, const std::string& name,
                                                     const std::vector<std::string>& arguments) {
    platform::ScriptCallResult result;
    calls.push_back({document, name, arguments});
    // A replaced document, like one that never was, is gone for good.
    if (!HasScript(document)) {
        result.status = platform::ScriptCallResult::Status::NoDocument;
        return result;
    }
    // A document without definitions gets an empty list here, which makes the name unknown.
    const auto& defined = functions[document];
    if (std::find(defined.begin(), defined.end(), name) == defined.end()) {
        result.status = platform::ScriptCallResult::Status::UnknownName;
        result.errorText = unknownNameText;
        return result;
    }
    result.status = scriptFails ? platform::ScriptCallResult::Status::Failed : platform::ScriptCallResult::Status::Ok;
    if (!scriptFails) result.value = returnValue;
    return result;
}

bool FakeWebView::FireBeforeNavigate(const std::string& url, platform::DocumentId frame) {
    bool cancel = false;
    webEvents.OnBeforeNavigate(frame, url, cancel);
    return cancel;
}

void FakeWebView::FireNavigateError(const std::string& url, platform::NavigateFailure failure) {
    webEvents.OnNavigateError(topDocument, url, failure);
}

platform::DocumentId FakeWebView::Load(const std::string& url, bool topLevel, bool opaqueOrigin) {
    // A cancelled load uses up no id and leaves the current page alive.
    if (FireBeforeNavigate(url)) return platform::kNoDocument;
    const platform::DocumentId document = m_nextDocument++;
    // A new page replaces the old one and all its frames.
    if (topLevel) {
        // Ids are not reused, so calls into the old page or its frames now report NoDocument.
        m_live.clear();
        topDocument = document;
    }
    m_live.insert(document);
    // Recorded before the events fire, so a handler may already call into the document or be
    // called from it.
    documents[document] = platform::ScriptCaller{true, url, opaqueOrigin};
    webEvents.OnNavigateComplete(document, url);
    webEvents.OnDocumentComplete(document, url, topLevel);
    return document;
}

platform::DocumentId FakeWebView::LoadPage(const std::string& url) { return Load(url, true); }

platform::DocumentId FakeWebView::LoadFrame(const std::string& url) { return Load(url, false); }

platform::DocumentId FakeWebView::LoadSandboxedFrame(const std::string& url) { return Load(url, false, true); }

void FakeWebView::DefineFunction(platform::DocumentId document, const std::string& name) {
    functions[document].push_back(name);
}

bool FakeWebView::CallExternal(platform::DocumentId document, const std::u16string& name,
                               const std::vector<platform::ScriptValue>& arguments) {
    auto handler = uiHandlers.find(document);
    if (handler == uiHandlers.end()) return false;
    platform::ScriptExternal* external = handler->second->GetExternal();
    if (!external || !external->HasName(name)) return false;
    auto known = documents.find(document);
    // True tells only that the name was accepted; whether the call had an effect must be checked
    // separately.
    external->Invoke(known == documents.end() ? platform::ScriptCaller{} : known->second, name, arguments);
    return true;
}

}  // namespace fake
