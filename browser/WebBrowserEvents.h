#pragma once

#include <string>

#include "platform/WebView.h"

// What a browser host reports to the window that owns it. The control id tells
// the owner which of its browsers spoke; an owner overrides only what it acts on.
class CWebBrowserEvents {
public:
    virtual ~CWebBrowserEvents() = default;
    // A document (page or frame) has finished loading.
    virtual void OnDocumentComplete(int /*controlId*/, platform::DocumentId, const std::string& /*url*/,
                                    bool /*topLevel*/) {}
    // A navigation is about to start; setting cancel stops it.
    virtual void OnBeforeNavigate(int /*controlId*/, platform::DocumentId, const std::string& /*url*/,
                                  bool& /*cancel*/) {}
    // The top-level page at url could not be loaded; a browser with a retry
    // page shows it already.
    virtual void OnNavigateError(int /*controlId*/, platform::DocumentId, const std::string& /*url*/,
                                 const platform::NavigateFailure& /*failure*/) {}
};
