#pragma once

#include "platform/win32/ComObject.h"

#include <mshtml.h>

#include <string>
#include <vector>

#include "platform/WebView.h"
#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

// The script of one document the control shows: its global functions are
// called by name with string arguments.
class DocumentScript {
public:
    // document: the document object, or null (then there is no script).
    explicit DocumentScript(IUnknown* document);

    bool Exists() const { return static_cast<bool>(m_script); }
    // NoDocument when there is no HTML document, NoScript when it has no script.
    platform::ScriptCallResult Call(const std::string& name, const std::vector<std::string>& arguments);

private:
    ComPtr<IHTMLDocument2> m_html;
    ComPtr<IDispatch> m_script;
};

}  // namespace platform::win32
