/*
 * Simulates a window system without a message loop. Each window created here belongs to the caller
 * and adds itself to the windows list, through which events find their target by id. Posted
 * messages, timers and hot keys are only stored; they reach their handlers when a test calls
 * RunPosted, TickTimer or PressHotKey, or when a scripted RunModal ends with RunPosted. Handlers
 * run synchronously on the calling thread and may call back into this object, so several methods
 * copy or detach state before calling out.
 */
#include "fake/FakeUi.h"

#include <algorithm>

namespace fake {

FakeWindowState::FakeWindowState(FakeUi& owningUi, WindowKind windowKind, platform::WindowEvents* sink,
                                 platform::WindowId ownerId, platform::Window* parentWindow, int control,
                                 const platform::Rect& initial, bool shown)
    : ui(owningUi), kind(windowKind), events(sink), id(owningUi.NextId()), owner(ownerId), parent(parentWindow),
      controlId(control), rect(initial), visible(shown) {
    // The list holds a raw pointer that the destructor takes out again, so the FakeUi must outlive
    // its windows.
    ui.windows.push_back(this);
}

FakeWindowState::~FakeWindowState() {
    ui.windows.erase(std::remove(ui.windows.begin(), ui.windows.end(), this), ui.windows.end());
    // Focus falls back to 0, which no window has as id, since ids count up from 0x1001. No focus
    // event is sent from here.
    if (ui.focused == id) ui.focused = 0;
}

// Moves the focus and tells both windows, the loser first. Taking a focus already held sends
// nothing.
void FakeWindowState::TakeFocus() {
    FakeWindowState* previous = ui.FindById(ui.focused);
    if (previous == this) return;
    // Set before the events, so a handler that asks FocusedWindow already sees the new owner.
    ui.focused = id;
    if (previous && previous->events) previous->events->OnFocusLost();
    if (events) events->OnFocusGained();
}

std::unique_ptr<platform::LayeredWindow> FakeUi::CreateLayeredWindow(const platform::TopLevelSpec& spec,
                                                                     platform::WindowEvents& events) {
    return std::make_unique<FakeLayeredWindow>(*this, WindowKind::Layered, &events, spec.owner, nullptr, 0,
                                               spec.rect, spec.visible);
}

std::unique_ptr<platform::Window> FakeUi::CreateColorKeyedWindow(const platform::TopLevelSpec& spec,
                                                                 platform::Color keyColor,
                                                                 platform::WindowEvents& events) {
    auto window = std::make_unique<FakeColorKeyedWindow>(*this, WindowKind::ColorKeyed, &events, spec.owner,
                                                         nullptr, 0, spec.rect, spec.visible);
    window->keyColor = keyColor;
    return window;
}

std::unique_ptr<platform::CustomView> FakeUi::CreateCustomView(const platform::ChildSpec& spec,
                                                               platform::WindowEvents& events) {
    return std::make_unique<FakeCustomView>(*this, WindowKind::CustomView, &events, 0, spec.parent,
                                            spec.controlId, spec.rect, spec.visible);
}

std::unique_ptr<platform::WebView> FakeUi::CreateWebView(const platform::ChildSpec& spec,
                                                         platform::WebViewEvents& events) {
    return std::make_unique<FakeWebView>(*this, events, spec.parent, spec.controlId, spec.rect, spec.visible);
}

std::unique_ptr<platform::TopWindow> FakeUi::CreatePopupWindow(const platform::TopLevelSpec& spec,
                                                               platform::WindowEvents& events) {
    auto window = std::make_unique<FakeTopWindow>(*this, WindowKind::Popup, &events, spec.owner, nullptr, 0,
                                                  spec.rect, spec.visible);
    // The normal placement starts out as the rectangle asked for.
    window->placement.normal = spec.rect;
    return window;
}

std::unique_ptr<platform::CheckBox> FakeUi::CreateCheckBox(const platform::ChildSpec& spec) {
    // Check boxes, like combo boxes, labels and static pictures, get no event sink. That is why
    // every delivery checks events for null.
    return std::make_unique<FakeCheckBox>(*this, WindowKind::CheckBox, nullptr, 0, spec.parent, spec.controlId,
                                          spec.rect, spec.visible);
}

std::unique_ptr<platform::ComboBox> FakeUi::CreateComboBox(const platform::ChildSpec& spec, bool sorted,
                                                           const platform::TextStyle& style) {
    auto box = std::make_unique<FakeComboBox>(*this, WindowKind::ComboBox, nullptr, 0, spec.parent, spec.controlId,
                                              spec.rect, spec.visible);
    box->sorted = sorted;
    box->style = style;
    return box;
}

std::unique_ptr<platform::Window> FakeUi::CreateLabel(const platform::ChildSpec& spec, const std::string& text,
                                                      const platform::TextStyle& style) {
    auto label = std::make_unique<FakeLabel>(*this, WindowKind::Label, nullptr, 0, spec.parent, spec.controlId,
                                             spec.rect, spec.visible);
    label->text = text;
    label->style = style;
    return label;
}

std::unique_ptr<platform::Window> FakeUi::CreateStaticPicture(const platform::ChildSpec& spec,
                                                              const Picture& picture) {
    auto window = std::make_unique<FakeStaticPicture>(*this, WindowKind::StaticPicture, nullptr, 0, spec.parent,
                                                      spec.controlId, spec.rect, spec.visible);
    window->picture = picture;
    return window;
}

bool FakeUi::AddTrayIcon(platform::WindowId owner, int iconId, const std::string& tip) {
    if (!trayIconsWork) return false;
    // Duplicates are not refused; RemoveTrayIcon takes out every icon with the same owner and id,
    // and does nothing if there is none.
    trayIcons.push_back({owner, iconId, tip});
    return true;
}

void FakeUi::RemoveTrayIcon(platform::WindowId owner, int iconId) {
    trayIcons.erase(std::remove_if(trayIcons.begin(), trayIcons.end(),
                                   [&](const TrayIcon& icon) { return icon.owner == owner && icon.id == iconId; }),
                    trayIcons.end());
}

bool FakeUi::RegisterHotKey(platform::WindowId window, int id, unsigned modifiers, int key) {
    if (!hotKeysWork) return false;
    hotKeys.push_back({window, id, modifiers, key});
    return true;
}

void FakeUi::UnregisterHotKey(platform::WindowId window, int id) {
    hotKeys.erase(std::remove_if(hotKeys.begin(), hotKeys.end(),
                                 [&](const HotKey& k) { return k.window == window && k.id == id; }),
                  hotKeys.end());
}

int FakeUi::StartTimer(int intervalMs, std::function<void()> tick) {
    // Ids start at 1 and aren't reused after a stop, so an old id can't hit a newer timer.
    timers[++m_lastTimer] = {intervalMs, std::move(tick)};
    return m_lastTimer;
}

// erase returns 0 or 1, so stopping an unknown or already stopped timer isn't counted.
void FakeUi::StopTimer(int timerId) { stoppedTimers += static_cast<int>(timers.erase(timerId)); }

// Fires one tick at once, whatever the interval; false means the timer isn't running.
bool FakeUi::TickTimer(int timerId) {
    auto it = timers.find(timerId);
    if (it == timers.end()) return false;
    auto tick = it->second.tick;  // the tick may stop its own timer
    tick();
    return true;
}

bool FakeUi::PressHotKey(unsigned modifiers, int key) {
    for (const HotKey& k : hotKeys) {
        if (k.modifiers != modifiers || k.key != key) continue;
        FakeWindowState* target = FindById(k.window);
        if (target && target->events) target->events->OnHotKey(k.id);
        // The first match wins and counts as pressed even if its window is gone. Returning right
        // after the handler also lets it unregister hot keys, as the loop doesn't go on over the
        // changed list.
        return true;
    }
    return false;
}

void FakeUi::ClickTray(platform::WindowId owner, int iconId, unsigned mouseMessage) {
    FakeWindowState* target = FindById(owner);
    if (target && target->events) target->events->OnTrayNotify(iconId, mouseMessage);
}

// Stands in for a modal loop: runs one queued script, then delivers what was posted up to that
// point. Without a script it returns at once and leaves posted messages queued.
void FakeUi::RunModal(platform::Window& window) {
    modalRuns.push_back(window.Id());
    if (modalScripts.empty()) return;
    auto script = std::move(modalScripts.front());
    // Taken off the queue before it runs, so a nested RunModal inside the script gets the next
    // one.
    modalScripts.pop_front();
    script(window);
    RunPosted();
}

// Only recorded; RunModal returns when its script does, not because of this call.
void FakeUi::EndModal(platform::Window& window) { endedModals.push_back(window.Id()); }

platform::MessageBoxAnswer FakeUi::ShowMessageBox(platform::WindowId owner, const std::string& text,
                                                  const std::string& captionText, unsigned flags) {
    messageBoxes.push_back({owner, text, captionText, flags});
    if (answers.empty()) return platform::MessageBoxAnswer::Ok;
    const platform::MessageBoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakeUi::PostWindowMessage(platform::WindowId window, unsigned message, std::uintptr_t wParam) {
    // Lets worker threads post while the test thread delivers; the handler itself runs later, in
    // RunPosted.
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_posted.push_back({window, message, wParam});
}

void FakeUi::RunPosted() {
    std::vector<Posted> posted;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // Swapped out under the lock and delivered without it. A handler that posts again would
        // otherwise lock the same mutex twice; its message waits for the next RunPosted.
        posted.swap(m_posted);
    }
    for (const Posted& p : posted) {
        // Looked up for each message, because an earlier handler may have destroyed the window;
        // its messages are then dropped.
        FakeWindowState* target = FindById(p.window);
        if (target && target->events) target->events->OnPostedMessage(p.message, p.wParam);
    }
}

FakeWindowState* FakeUi::FindById(platform::WindowId id) const {
    for (FakeWindowState* w : windows) {
        if (w->id == id) return w;
    }
    return nullptr;
}

// Offers the key to the start window and then up the chain. Discard ends everything and returns
// true. Deliver stops the climb, and running out of windows has the same effect: the start window
// gets OnKeyDown and the result is false.
bool FakeUi::PressKey(platform::WindowId start, const platform::KeyEvent& key) {
    // Walk from the focused window up through parents and owners.
    for (FakeWindowState* w = FindById(start); w;) {
        const platform::KeyRoute route = w->events ? w->events->OnPreTranslateKey(key) : platform::KeyRoute::PassOn;
        if (route == platform::KeyRoute::Discard) return true;
        if (route == platform::KeyRoute::Deliver) break;
        // The parent is known only by its interface, so a cast finds the fake state behind it. A
        // null parent gives null, and the owner id is tried; owner 0 matches nothing and ends the
        // walk.
        auto* parentState = dynamic_cast<FakeWindowState*>(w->parent);
        w = parentState ? parentState : FindById(w->owner);
    }
    // Looked up afresh, since a handler during the walk may have destroyed the start window. The
    // key goes there, not to the window that answered Deliver.
    if (FakeWindowState* target = FindById(start); target && target->events) target->events->OnKeyDown(key);
    return false;
}

}  // namespace fake
