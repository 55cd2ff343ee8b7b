#include "WebExtensionFolder.h"

#include <gtest/gtest.h>

#include "platform/gtk/GtkWebExtension.h"
#include "support/TestFiles.h"

namespace gtktest {

const std::string& WebExtensionFolder() {
    static const TempDir folder;
    return folder.Path();
}

WebKitWebContext* ContextWithoutExtension() {
    static WebKitWebContext* const context = webkit_web_context_new();
    return context;
}

namespace {

class WebExtensionEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(platform::gtk::GtkWebExtension::Install(webkit_web_context_get_default(), WebExtensionFolder(), why))
            << why;
    }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WebExtensionEnvironment);

}  // namespace

}  // namespace gtktest
