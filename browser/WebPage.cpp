/*
 * Checks a script call, passes it to the view and turns the outcome into true or false.
 * SetDocument has to succeed first; CallScript and PostScript then share PrepareCall before the
 * call and TakeOutcome after it. The view is held as a plain pointer and must outlive its use
 * here. Success does not clear the last error, so its text matters only after a failure.
 */
#include "browser/WebPage.h"

#include <cstring>

namespace {
const char kNullPointer[] = "NULL pointer";
// The text used when the platform has no message for a failed name lookup.
const char kNoSystemMessage[] = "FormatMessage Netive Error";
}  // namespace

bool CWebPage::SetDocument(platform::WebView* view, platform::DocumentId document) {
    if (!view || document == platform::kNoDocument) {
        RecordError(kNullPointer);
        return false;
    }
    m_view = view;
    m_document = document;
    return true;
}

bool CWebPage::GetScriptDispatch() {
    if (!m_view || m_document == platform::kNoDocument) {
        RecordError(kNullPointer);
        return false;
    }
    // False from here records no text, so GetLastError may still hold an older failure.
    return m_view->HasScript(m_document);
}

bool CWebPage::CallScript(const std::string& name, platform::ScriptValue* result, const char* argText) {
    std::vector<std::string> arguments;
    if (!PrepareCall(argText, arguments)) return false;
    return TakeOutcome(m_view->CallFunction(m_document, name, arguments), result);
}

bool CWebPage::PostScript(const std::string& name, const char* argText) {
    std::vector<std::string> arguments;
    if (!PrepareCall(argText, arguments)) return false;
    return TakeOutcome(m_view->PostFunction(m_document, name, arguments), nullptr);
}

bool CWebPage::PrepareCall(const char* argText, std::vector<std::string>& arguments) {
    if (!GetScriptDispatch()) return false;
    arguments = SplitArguments(argText);
    // Counted after splitting, so empty parts do not matter: "a,,b" counts as two. Exactly
    // kMaxArguments still passes.
    if (arguments.size() <= kMaxArguments) return true;
    RecordError("too many arguments");
    return false;
}

bool CWebPage::TakeOutcome(platform::ScriptCallResult outcome, platform::ScriptValue* result) {
    switch (outcome.status) {
        case platform::ScriptCallResult::Status::Ok:
            // On failure the caller's result is left untouched.
            if (result) *result = std::move(outcome.value);
            return true;
        case platform::ScriptCallResult::Status::UnknownName:
            RecordError(outcome.errorText.empty() ? std::string(kNoSystemMessage) : outcome.errorText);
            return false;
        default:
            // A script that threw, or a document gone meanwhile: no text.
            return false;
    }
}

std::vector<std::string> CWebPage::SplitArguments(const char* argText) {
    std::vector<std::string> parts;
    if (!argText) return parts;
    const char* cursor = argText;
    while (*cursor) {
        if (*cursor == ',') {
            ++cursor;
            continue;
        }
        // The cursor is not on a comma here, so length is at least 1 and the loop advances. ",a,,b
        // c," yields "a" and "b c".
        const std::size_t length = std::strcspn(cursor, ",");
        parts.emplace_back(cursor, length);
        cursor += length;
    }
    return parts;
}

void CWebPage::RecordError(const std::string& text) { m_lastError = "JSCall Error:\n" + text; }
