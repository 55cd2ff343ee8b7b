#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Backend.h"
#include "LoopbackServer.h"
#include "platform/gtk/GtkTextCodec.h"
#include "platform/gtk/GtkUi.h"

namespace conformance {

// The Linux backend on the (virtual) X display; pages come from a loopback
// server, keys are put into GDK's queue as the X server's would arrive.
class ThisBackend : public Backend {
public:
    ThisBackend();
    std::string WhyNotRunning() const override;
    platform::Ui& Ui() override { return *m_ui; }
    bool RunUntil(const std::function<bool()>& done) override;
    void PressKey(platform::Window& focus, int key) override;
    platform::DocumentId LoadPage(platform::WebView& view, const std::string& function) override;

private:
    platform::gtk::GtkTextCodec m_codec{"GBK"};
    std::unique_ptr<platform::gtk::GtkUi> m_ui;
    std::unique_ptr<gtktest::LoopbackServer> m_server;
};

using Backends = ::testing::Types<ThisBackend>;

}  // namespace conformance
