/*
 * Serves the suite from FakeUi: a wait delivers the posted messages once and then asks the
 * condition, while keys and pages go straight to the fake objects.
 */
#include "ThisBackend.h"

namespace conformance {

bool ThisBackend::RunUntil(const std::function<bool()>& done) {
    m_ui.RunPosted();
    return done();
}

void ThisBackend::PressKey(platform::Window& focus, int key) {
    platform::KeyEvent event;
    event.key = key;
    m_ui.PressKey(focus.Id(), event);
}

platform::DocumentId ThisBackend::LoadPage(platform::WebView& view, const std::string& function) {
    auto& page = dynamic_cast<fake::FakeWebView&>(view);
    // The counter rises before use, so the first page is page1 and later loads get new URLs.
    const platform::DocumentId document = page.LoadPage("http://127.0.0.1/page" + std::to_string(++m_pages));
    page.DefineFunction(document, function);
    return document;
}

}  // namespace conformance
