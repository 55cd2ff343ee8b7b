#pragma once

#include <gtest/gtest.h>

#include "Backend.h"
#include "fake/FakeUi.h"

namespace conformance {

// The test backend: posted messages are delivered when the suite waits, keys
// walk the chain the way FakeUi models it, pages are scripted documents.
class ThisBackend : public Backend {
public:
    platform::Ui& Ui() override { return m_ui; }
    bool RunUntil(const std::function<bool()>& done) override;
    void PressKey(platform::Window& focus, int key) override;
    platform::DocumentId LoadPage(platform::WebView& view, const std::string& function) override;
    std::string WhyNoModalLoops() const override {
        return "the fake runs modal loops as scripts a test queues: it has no loop that EndModal could end";
    }

private:
    fake::FakeUi m_ui;
    int m_pages = 0;
};

using Backends = ::testing::Types<ThisBackend>;

}  // namespace conformance
