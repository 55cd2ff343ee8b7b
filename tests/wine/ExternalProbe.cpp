// external_probe REPORT_PATH: the client's start-up with a "firstUrl" skin (the
// game window at once), then window.external driven through real IDispatch
// calls as the HTML engine would make them: the document's UI handler hands out
// the object (IDocHostUIHandler::GetExternal), script resolves names
// (GetIDsOfNames) and calls them (Invoke) with script-typed VARIANTs. Wine has
// no HTML engine to run a page, so this process plays the page's part.
// Each check is one "PASS|FAIL<TAB>what" line of the report; "DONE" ends it.
#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/LauncherApp.h"
#include "browser/WebUIController.h"
#include "client/GameWindowFactory.h"
#include "client/RunClient.h"
#include "game/GameDialog.h"
#include "game/GameDialogCallback.h"
#include "platform/win32/DocHostUiAdapter.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Session.h"
#include "toolkit/CxSkinButton.h"

namespace {

class Report {
public:
    explicit Report(const wchar_t* path) : m_file(path ? ::_wfopen(path, L"wb") : nullptr) {}
    ~Report() {
        if (m_file) std::fclose(m_file);
    }
    void Check(bool ok, const std::string& what) { Line(ok ? "PASS" : "FAIL", what); }
    void Line(const char* verdict, const std::string& what) {
        if (!m_file) return;
        std::fprintf(m_file, "%s\t%s\n", verdict, what.c_str());
        std::fflush(m_file);
    }

private:
    std::FILE* m_file;
};

// A script argument list; DISPPARAMS take them last first.
class Arguments {
public:
    Arguments& Text(const wchar_t* text) {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = ::SysAllocString(text);
        m_values.insert(m_values.begin(), v);
        return *this;
    }
    Arguments& Number(int number) {
        VARIANT v;
        ::VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = number;
        m_values.insert(m_values.begin(), v);
        return *this;
    }
    ~Arguments() {
        for (VARIANT& v : m_values) ::VariantClear(&v);
    }
    DISPPARAMS Params() {
        DISPPARAMS params{};
        params.rgvarg = m_values.empty() ? nullptr : m_values.data();
        params.cArgs = static_cast<UINT>(m_values.size());
        return params;
    }

private:
    std::vector<VARIANT> m_values;
};

class ExternalProbe {
public:
    ExternalProbe(IDispatch& external, CGameDialog& dialog, Report& report, std::string& callerUrl)
        : m_external(external), m_dialog(dialog), m_report(report), m_callerUrl(callerUrl) {}

    void Run() {
        CheckNames();
        CheckCommands();
        CheckCallKinds();
        CheckCallers();
        CheckClose();
    }

private:
    DISPID IdOf(const wchar_t* name, HRESULT* status = nullptr) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        DISPID id = DISPID_UNKNOWN;
        const HRESULT hr = m_external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (status) *status = hr;
        return id;
    }

    // kind: how script reached the name; a property write names its value
    // DISPID_PROPERTYPUT, as the engine does.
    HRESULT Call(const wchar_t* name, Arguments& arguments, WORD kind = DISPATCH_METHOD, VARTYPE* resultType = nullptr) {
        DISPPARAMS params = arguments.Params();
        DISPID put = DISPID_PROPERTYPUT;
        if (kind == DISPATCH_PROPERTYPUT) {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        VARIANT result;
        ::VariantInit(&result);
        UINT argumentError = 0;
        const HRESULT hr =
            m_external.Invoke(IdOf(name), IID_NULL, LOCALE_USER_DEFAULT, kind, &params, &result, nullptr, &argumentError);
        if (resultType) *resultType = V_VT(&result);
        ::VariantClear(&result);
        return hr;
    }

    void CheckNames() {
        const wchar_t* names[] = {L"JsCallClient", L"getGsName", L"getNewMsg", L"Ri360Ziva"};
        std::vector<DISPID> ids;
        for (const wchar_t* name : names) {
            HRESULT hr = E_FAIL;
            const DISPID id = IdOf(name, &hr);
            const bool fresh = std::find(ids.begin(), ids.end(), id) == ids.end();
            ids.push_back(id);
            m_report.Check(hr == S_OK && id != DISPID_UNKNOWN && fresh, "GetIDsOfNames answers " + Narrow(name));
        }
        for (const wchar_t* name : {L"jscallclient", L"close", L""}) {
            HRESULT hr = S_OK;
            IdOf(name, &hr);
            m_report.Check(hr == DISP_E_UNKNOWNNAME, "GetIDsOfNames refuses \"" + Narrow(name) + "\"");
        }
    }

    void CheckCommands() {
        // Pages pass the command as a string: a script number arrives as VT_I4,
        // which reads as command 0 and does nothing.
        const std::string before = m_dialog.GetTitleText();
        Arguments asNumber;
        asNumber.Number(6).Text(L"\u65b0\u6807\u9898");  // 新标题
        const HRESULT numbered = Call(L"JsCallClient", asNumber);
        m_report.Check(numbered == S_OK && m_dialog.GetTitleText() == before,
                       "JsCallClient(6 as a script number, text) reads command 0: the title stays");

        const std::string title = m_dialog.GetSkinConfig().GetGlobals().title;
        Arguments setTitle;
        setTitle.Text(L"6").Text(L"\u65b0\u6807\u9898");
        const HRESULT titled = Call(L"JsCallClient", setTitle);
        const std::string expected = title + "-\xd0\xc2\xb1\xea\xcc\xe2";  // in the ANSI code page (936)
        const bool titleSet = titled == S_OK && m_dialog.GetTitleText() == expected;
        m_report.Check(titleSet, std::string("JsCallClient(\"6\", \"新标题\") sets the title to the skin's title, "
                                             "\"-\" and the text") +
                                     (titleSet ? "" : " (it reads " + Hex(m_dialog.GetTitleText()) + ")"));

        CxSkinButton* support = m_dialog.FindButtonByType(ButtonType::Feedback);
        Arguments address;
        address.Text(L"4").Text(L"http://127.0.0.1/support?a=1;b=2");
        const HRESULT addressed = Call(L"JsCallClient", address);
        m_report.Check(addressed == S_OK && support && support->GetLinkUrl() == "http://127.0.0.1/support?a=1&b=2",
                       "JsCallClient(\"4\", address) gives the support button that address, \";\" as \"&\"");
        Arguments hostile;
        hostile.Text(L"4").Text(L"file:///C:/windows/system32/calc.exe");
        Call(L"JsCallClient", hostile);
        m_report.Check(support && support->GetLinkUrl() == "http://127.0.0.1/support?a=1&b=2",
                       "JsCallClient(\"4\", a file address) leaves the support button alone");

        CxSkinButton* gm = m_dialog.FindButtonByType(ButtonType::GmChat);
        Arguments gmName;
        gmName.Text(L"GM\u5c0f\u7f8e");  // GM小美
        const HRESULT named = Call(L"getGsName", gmName);
        m_report.Check(named == S_OK && gm && gm->GetWindow() && gm->GetWindow()->IsVisible(),
                       "getGsName(\"GM小美\") shows the GM chat button");
        Arguments none;
        m_report.Check(Call(L"getNewMsg", none) == S_OK && gm && gm->GetWindow()->IsVisible(),
                       "getNewMsg() keeps the GM chat button up (it flashes)");
        m_report.Check(Call(L"Ri360Ziva", none) == S_OK, "Ri360Ziva() is answered");

        // Odd calls a page might make: no arguments, an unknown command, an id
        // nobody handed out. None may end the game window.
        Call(L"JsCallClient", none);
        Arguments unknown;
        unknown.Text(L"99").Text(L"x");
        Call(L"JsCallClient", unknown);
        DISPPARAMS params{};
        const HRESULT stray =
            m_external.Invoke(4242, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        m_report.Check(stray != S_OK && m_dialog.GetWindow() && m_dialog.GetWindow()->IsVisible(),
                       "odd calls (no arguments, command 99, an unknown id) leave the game window running");
    }

    // Pages written for the product may touch a name without calling it
    // (`if (external.getNewMsg)`): whatever the call kind, the action runs and
    // script reads undefined.
    void CheckCallKinds() {
        struct Case {
            WORD kind;
            const char* how;
            const wchar_t* name;
            const wchar_t* data;  // with JsCallClient: command 6 with this title text
        };
        const Case cases[] = {
            {DISPATCH_PROPERTYGET, "a property read", L"JsCallClient", L"read"},
            {DISPATCH_METHOD | DISPATCH_PROPERTYGET, "a call or a read", L"JsCallClient", L"either"},
            {DISPATCH_PROPERTYGET, "a property read", L"getNewMsg", nullptr},
            {DISPATCH_PROPERTYGET, "a property read", L"Ri360Ziva", nullptr},
            {DISPATCH_PROPERTYGET, "a property read", L"getGsName", L"GM"},
            {DISPATCH_PROPERTYPUT, "a property write", L"getGsName", L"GM"},
        };
        const std::string title = m_dialog.GetSkinConfig().GetGlobals().title;
        for (const Case& c : cases) {
            Arguments arguments;
            const bool titled = c.data && std::wstring(c.name) == L"JsCallClient";
            if (titled) arguments.Text(L"6");
            if (c.data) arguments.Text(c.data);
            VARTYPE resultType = VT_ILLEGAL;
            const HRESULT hr = Call(c.name, arguments, c.kind, &resultType);
            bool ran = hr == S_OK && resultType == VT_EMPTY;
            std::string what = Narrow(c.name) + " as " + c.how + " is answered, undefined to script";
            if (titled) {
                ran = ran && m_dialog.GetTitleText() == title + "-" + Narrow(c.data);
                what = Narrow(c.name) + "(\"6\", text) as " + c.how + " sets the title";
            }
            m_report.Check(ran, what + (ran ? "" : " (HRESULT " + Hex32(static_cast<unsigned long>(hr)) + ")"));
        }
    }

    // Only the game's own documents drive the client: the same call from a
    // document on another host (an advertisement's frame) changes nothing.
    void CheckCallers() {
        const std::string gameUrl = m_callerUrl;
        const std::string before = m_dialog.GetTitleText();
        for (const char* stranger : {"http://ads.example.org/banner.html", "http://127.0.0.1.example.org/x"}) {
            m_callerUrl = stranger;
            Arguments setTitle;
            setTitle.Text(L"6").Text(L"stranger");
            const HRESULT hr = Call(L"JsCallClient", setTitle);
            m_report.Check(hr == S_OK && m_dialog.GetTitleText() == before,
                           std::string("JsCallClient(\"6\", text) from ") + stranger + " is refused silently");
        }
        m_callerUrl = gameUrl;
        Arguments setTitle;
        setTitle.Text(L"6").Text(L"own");
        Call(L"JsCallClient", setTitle);
        const std::string title = m_dialog.GetSkinConfig().GetGlobals().title;
        m_report.Check(m_dialog.GetTitleText() == title + "-own",
                       "the same call from the game's document (" + gameUrl + ") sets the title");
    }

    void CheckClose() {
        Arguments close;
        close.Text(L"1");
        m_report.Check(Call(L"JsCallClient", close) == S_OK, "JsCallClient(\"1\") is answered");
    }

    static std::string Hex(const std::string& bytes) {
        std::string out;
        char digits[4];
        for (unsigned char c : bytes) {
            std::snprintf(digits, sizeof digits, "%02x", c);
            out += digits;
        }
        return out;
    }

    static std::string Hex32(unsigned long value) {
        char digits[12];
        std::snprintf(digits, sizeof digits, "%08lx", value);
        return digits;
    }

    static std::string Narrow(const wchar_t* text) {
        std::string out;
        for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
        return out;
    }

    IDispatch& m_external;
    CGameDialog& m_dialog;
    Report& m_report;
    std::string& m_callerUrl;
};

// What MSHTML does when a document completes: asks the UI handler installed on
// it for window.external.
void ProbeGameWindow(CGameDialog& dialog, Report& report) {
    GameDialogCallback callback(dialog);
    CWebUIController controller;
    controller.SetExternal(&callback);
    // The document the object is handed to: the game's page unless a check
    // plays another one.
    const std::string& domain = dialog.GetGameDomain();
    std::string callerUrl = "http://" + domain.substr(domain.rfind('.', 0) == 0 ? 1 : 0) + "/game/play";
    auto* adapter = new platform::win32::DocHostUiAdapter(&controller, [&callerUrl] {
        platform::ScriptCaller caller;
        caller.identified = true;
        caller.url = callerUrl;
        return caller;
    });
    adapter->AddRef();
    IDispatch* external = nullptr;
    const HRESULT hr = adapter->GetExternal(&external);
    report.Check(hr == S_OK && external, "the document's UI handler hands out window.external");
    if (external) {
        ExternalProbe(*external, dialog, report, callerUrl).Run();
        external->Release();
    }
    adapter->Detach();
    adapter->Release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    Report report(count > 1 ? words[1] : nullptr);
    {
        const platform::win32::Win32Session session;
        platform::win32::Win32Platform platform(instance);
        // Once the game window is laid out, the page's part is played; a window
        // that never comes is a failure, not a hang.
        int waited = 0;
        int timer = 0;
        bool probed = false;
        const auto watchTheGameWindow = [&](LauncherApp& app) {
            timer = platform.GetUi().StartTimer(200, [&] {
                CGameDialog* dialog = GameDialogOf(app.GetGameDialog());
                waited += 200;
                const bool ready = dialog && dialog->GetWindow() && dialog->GetWindow()->IsVisible() &&
                                   dialog->IsLayoutReady();
                if (!ready && waited < 60000) return;
                platform.GetUi().StopTimer(timer);
                report.Check(ready, "the game window opens on the skin's firstUrl");
                if (ready) {
                    probed = true;
                    ProbeGameWindow(*dialog, report);
                } else {
                    ::ExitProcess(1);
                }
            });
        };
        RunClient(platform, {}, watchTheGameWindow);
        // The client only returns once the game window's modal loop has ended.
        report.Check(probed, "JsCallClient(\"1\") ends the game window and the program");
    }
    report.Line("DONE", "");
    if (words) ::LocalFree(words);
    return 0;
}
