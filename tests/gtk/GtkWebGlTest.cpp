#include <gtest/gtest.h>

#include "GtkUiFixture.h"
#include "platform/WebView.h"
#include "platform/gtk/GtkGlProbe.h"

namespace {

using platform::WebGl;

// What a game engine asks before it picks its renderer.
const char kPage[] = R"HTML(<!doctype html><script>
function webGlContexts() {
  var kinds = ['webgl', 'experimental-webgl', 'webgl2'];
  return kinds.filter(function (kind) { return !!document.createElement('canvas').getContext(kind); }).length;
}
</script><p>probe</p>)HTML";

class Loaded : public platform::WebViewEvents {
public:
    void OnDocumentComplete(platform::DocumentId, const std::string&, bool topLevel) override {
        if (topLevel) complete = true;
    }
    bool complete = false;
};

class GtkWebGlTest : public gtktest::GtkUiTest {
protected:
    // How many WebGL contexts (of 3 kinds) a page of a web view made under mode gets.
    int ContextsUnder(WebGl mode) {
        ui->SetWebGl(mode);
        platform::TopLevelSpec spec;
        spec.rect = platform::Rect::FromSize(40, 40, 320, 240);
        gtktest::Recorder windowEvents;
        auto window = ui->CreatePopupWindow(spec, windowEvents);
        platform::ChildSpec child;
        child.parent = window.get();
        child.rect = platform::Rect::FromSize(0, 0, 320, 240);
        Loaded loaded;
        auto view = ui->CreateWebView(child, loaded);
        if (!view) return -1;
        view->LoadHtml(kPage);
        if (!PumpUntil([&] { return loaded.complete; })) return -1;
        const platform::ScriptCallResult result = view->CallFunction(view->TopDocument(), "webGlContexts", {});
        if (result.status != platform::ScriptCallResult::Status::Ok) return -1;
        return result.value.integer;
    }
};

// Off and the machine's choice under software GL leave the page no context at
// all, so engines take their canvas path; a skin's 1 gives it WebGL anyway.
TEST_F(GtkWebGlTest, PagesGetWebGlAsDecided) {
    EXPECT_EQ(ContextsUnder(WebGl::Off), 0);
    EXPECT_GT(ContextsUnder(WebGl::Engine), 0);
    const int machine = ContextsUnder(WebGl::HardwareOnly);
    if (platform::gtk::HasHardwareGl()) {
        EXPECT_GT(machine, 0);
    } else {
        EXPECT_EQ(machine, 0);
    }
}

}  // namespace
