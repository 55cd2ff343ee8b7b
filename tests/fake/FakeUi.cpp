#include "fake/FakeUi.h"

#include <algorithm>

namespace fake {

FakeWindowState::FakeWindowState(FakeUi& owningUi, WindowKind windowKind, platform::WindowEvents* sink,
                                 platform::WindowId ownerId, platform::Window* parentWindow, int control,
                                 const platform::Rect& initial, bool shown)
    : ui(owningUi), kind(windowKind), events(sink), id(owningUi.NextId()), owner(ownerId), parent(parentWindow),
      controlId(control), rect(initial), visible(shown) {
    ui.windows.push_back(this);
}

FakeWindowState::~FakeWindowState() {
    ui.windows.erase(std::remove(ui.windows.begin(), ui.windows.end(), this), ui.windows.end());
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

void FakeUi::RunModal(platform::Window& window) {
    modalRuns.push_back(window.Id());
    if (modalScripts.empty()) return;
    auto script = std::move(modalScripts.front());
    modalScripts.pop_front();
    script(window);
    RunPosted();
}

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
    std::lock_guard<std::mutex> lock(m_postedMutex);
    m_posted.push_back({window, message, wParam});
}

void FakeUi::RunPosted() {
    std::vector<Posted> posted;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        posted.swap(m_posted);
    }
    for (const Posted& p : posted) {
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

bool FakeUi::PressKey(platform::WindowId focused, const platform::KeyEvent& key) {
    // Walk from the focused window up through parents and owners.
    for (FakeWindowState* w = FindById(focused); w;) {
        if (w->events && w->events->OnPreTranslateKey(key)) return true;
        auto* parentState = dynamic_cast<FakeWindowState*>(w->parent);
        w = parentState ? parentState : FindById(w->owner);
    }
    if (FakeWindowState* target = FindById(focused); target && target->events) target->events->OnKeyDown(key);
    return false;
}

}  // namespace fake
