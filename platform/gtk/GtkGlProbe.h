#pragma once

namespace platform::gtk {

// What the GL probe looks at.
struct GlFacts {
    const char* alwaysSoftware = nullptr;  // LIBGL_ALWAYS_SOFTWARE
    const char* galliumDriver = nullptr;   // GALLIUM_DRIVER
    bool renderNode = false;               // a GPU's device node the process may open
};

// True when the engine would composite with hardware GL: a GPU device is there
// and no setting forces Mesa's software renderers. Cheap (a few file checks,
// no GL driver loaded), so it can be asked at start-up.
bool HasHardwareGl();
bool HasHardwareGl(const GlFacts& facts);

}  // namespace platform::gtk
