/*
 * Calls a function of an HTML document's script by name, through IDispatch. The constructor
 * fetches the document and script interfaces, and Call turns whichever is absent into a status,
 * looks up the name, passes the arguments as BSTRs and converts the result.
 */
#include "platform/win32/DocumentScript.h"

#include "platform/win32/ScriptExternalDispatch.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

namespace {

std::string SystemMessage(HRESULT result) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into the pointer,
    // hence the cast and the LocalFree below. A code without a message gives an empty string.
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text) ::LocalFree(text);
    return message;
}

// Owns the BSTR arguments of one script call.
class BstrArguments {
public:
    // For the arguments "a", "b" the array holds "b" at index 0 and "a" at index 1.
    explicit BstrArguments(const std::vector<std::string>& arguments) {
        // DISPPARAMS takes the arguments last first.
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
            VARIANT value;
            ::VariantInit(&value);
            V_VT(&value) = VT_BSTR;
            const std::wstring wide = AnsiToWide(*it);
            V_BSTR(&value) = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
            m_values.push_back(value);
        }
    }
    ~BstrArguments() {
        for (VARIANT& value : m_values) ::VariantClear(&value);
    }
    // A copy would hold the same BSTR pointers and free them a second time.
    BstrArguments(const BstrArguments&) = delete;
    BstrArguments& operator=(const BstrArguments&) = delete;
    // The result points into m_values, so this object must outlive the Invoke call that uses it.
    DISPPARAMS Params() {
        DISPPARAMS params{};
        params.rgvarg = m_values.empty() ? nullptr : m_values.data();
        params.cArgs = static_cast<UINT>(m_values.size());
        return params;
    }

private:
    std::vector<VARIANT> m_values;
};

}  // namespace

DocumentScript::DocumentScript(IUnknown* document) {
    if (!document) return;
    document->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(m_html.Out()));
    // If the document is not HTML, m_html stays null and Call reports NoDocument; if only the
    // script is unavailable, it reports NoScript.
    if (m_html && FAILED(m_html->get_Script(m_script.Out()))) m_script.Reset();
}

platform::ScriptCallResult DocumentScript::Call(const std::string& name, const std::vector<std::string>& arguments) {
    using Status = platform::ScriptCallResult::Status;
    platform::ScriptCallResult outcome;
    if (!m_html) {
        outcome.status = Status::NoDocument;
        return outcome;
    }
    if (!m_script) {
        outcome.status = Status::NoScript;
        return outcome;
    }
    IDispatch* script = m_script.Get();
    const std::wstring wideName = AnsiToWide(name);
    // GetIDsOfNames takes a non-const string, so the name is copied into a writable buffer with
    // its own terminator.
    std::vector<wchar_t> nameBuffer(wideName.begin(), wideName.end());
    nameBuffer.push_back(L'\0');
    LPOLESTR names[] = {nameBuffer.data()};
    DISPID dispatchId = DISPID_UNKNOWN;
    const HRESULT lookup = script->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &dispatchId);
    if (FAILED(lookup)) {
        outcome.status = Status::UnknownName;
        outcome.errorText = SystemMessage(lookup);
        return outcome;
    }
    BstrArguments values(arguments);
    DISPPARAMS params = values.Params();
    VARIANT result;
    ::VariantInit(&result);
    // Zeroed so that the SysFreeString calls below are valid even if Invoke fills in nothing;
    // freeing a null BSTR does nothing.
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const HRESULT call = script->Invoke(dispatchId, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params,
                                        &result, &exception, &argumentError);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    // An exception thrown by the script also arrives here as a failure code. Unlike a failed
    // lookup, this leaves errorText unset.
    if (FAILED(call)) {
        ::VariantClear(&result);
        outcome.status = Status::Failed;
        return outcome;
    }
    outcome.status = Status::Ok;
    // The value must be converted before VariantClear frees what the variant holds.
    outcome.value = ScriptExternalDispatch::FromVariant(result);
    ::VariantClear(&result);
    return outcome;
}

}  // namespace platform::win32
