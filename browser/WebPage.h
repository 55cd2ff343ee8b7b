#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ScriptValue.h"
#include "platform/WebView.h"

// Calls global functions of one page's script by name, with string arguments
// given as one comma-separated text.
class CWebPage {
public:
    static constexpr std::size_t kMaxArguments = 8;

    virtual ~CWebPage() = default;

    // Attaches a document of view; a later one replaces it. Null or no
    // document: false, and the document held so far stays.
    bool SetDocument(platform::WebView* view, platform::DocumentId document);
    // Whether the attached document has script to call into.
    bool GetScriptDispatch();
    // Calls name with the parts of argText as its arguments, first part first;
    // result (may be null) receives the return value. A text of more than
    // kMaxArguments parts is refused: the page never gets a call cut short.
    bool CallScript(const std::string& name, platform::ScriptValue* result, const char* argText);
    // The same call when nobody reads its result: the engine may return before
    // the page has run it, so true means "handed over" there, and a missing
    // function or a script that throws goes unnoticed.
    bool PostScript(const std::string& name, const char* argText);

    // The last failure, for diagnostics.
    const std::string& GetLastError() const { return m_lastError; }

    // Parts between commas, in order: runs of commas are one separator, leading
    // and trailing commas give no part, null or empty text gives none. White
    // space is kept.
    static std::vector<std::string> SplitArguments(const char* argText);

private:
    // The document and the split arguments of a call, or false (error recorded).
    bool PrepareCall(const char* argText, std::vector<std::string>& arguments);
    bool TakeOutcome(platform::ScriptCallResult outcome, platform::ScriptValue* result);
    void RecordError(const std::string& text);

    platform::WebView* m_view = nullptr;
    platform::DocumentId m_document = platform::kNoDocument;
    std::string m_lastError;
};
