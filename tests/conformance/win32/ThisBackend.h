#pragma once

#include <gtest/gtest.h>

#include "Backend.h"
#include "platform/win32/Win32Ui.h"

namespace conformance {

// The Windows backend (under Wine in the tests): the suite waits in the Ui's
// own message loop, so keys go through its pre-translation as a player's do.
class ThisBackend : public Backend {
public:
    ThisBackend() : m_ui(::GetModuleHandleW(nullptr)) {}
    platform::Ui& Ui() override { return m_ui; }
    bool RunUntil(const std::function<bool()>& done) override { return RunModalUntil(m_ui, done); }
    void PressKey(platform::Window& focus, int key) override;
    std::string WhyNoPages() const override {
        return "the tests' Wine prefix has no HTML engine; its WebBrowser stand-in plays the client's scripted "
               "scenarios only (see tests/wine/README.md)";
    }
    platform::DocumentId LoadPage(platform::WebView&, const std::string&) override { return platform::kNoDocument; }

private:
    platform::win32::Win32Ui m_ui;
};

// The same backend with its pages on WebView2 (under Wine, the scripted
// runtime that run-wine-tests registers for the suite): every case again, the
// pages' on the other engine.
class WebView2Backend : public Backend {
public:
    WebView2Backend();
    platform::Ui& Ui() override { return m_ui; }
    bool RunUntil(const std::function<bool()>& done) override { return RunModalUntil(m_ui, done); }
    void PressKey(platform::Window& focus, int key) override;
    std::string WhyNoPages() const override { return m_whyNoPages; }
    platform::DocumentId LoadPage(platform::WebView& view, const std::string& function) override;

private:
    platform::win32::Win32Ui m_ui;
    std::string m_whyNoPages;
};

using Backends = ::testing::Types<ThisBackend, WebView2Backend>;

}  // namespace conformance
