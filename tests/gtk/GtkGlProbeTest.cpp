#include <gtest/gtest.h>

#include "platform/gtk/GtkGlProbe.h"

namespace platform::gtk {
namespace {

// Mesa's own switches to its software renderers win over a GPU being there;
// without a GPU device nothing is hardware.
TEST(GtkGlProbe, HardwareOnlyWithAGpuAndNoSoftwareSwitch) {
    struct Case { const char* alwaysSoftware; const char* galliumDriver; bool renderNode; bool hardware; };
    const Case cases[] = {
        {nullptr, nullptr, true, true},
        {nullptr, nullptr, false, false},
        {"1", nullptr, true, false},
        {"true", nullptr, true, false},
        {"0", nullptr, true, true},
        {"false", nullptr, true, true},
        {"", nullptr, true, true},
        {nullptr, "llvmpipe", true, false},
        {nullptr, "SOFTPIPE", true, false},
        {nullptr, "swrast", true, false},
        {nullptr, "iris", true, true},
        {nullptr, "iris", false, false},
        {nullptr, "", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasHardwareGl(GlFacts{c.alwaysSoftware, c.galliumDriver, c.renderNode}), c.hardware)
            << (c.alwaysSoftware ? c.alwaysSoftware : "(unset)") << " / "
            << (c.galliumDriver ? c.galliumDriver : "(unset)") << " / " << c.renderNode;
    }
}

}  // namespace
}  // namespace platform::gtk
