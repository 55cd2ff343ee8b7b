// A scripted stand-in for the WebBrowser control, for the Wine tests: an
// in-process COM server that run-wine-tests registers in its own prefix under
// the control's class id, so the client creates it as it creates the real one.
// It plays the control's documented side (in-place activation with the client
// site, Navigate, DWebBrowserEvents2 with the documented argument types, a
// document with a Script dispatch and ICustomDoc::SetUIHandler, the calls an
// HTML engine makes into the host's IDocHostUIHandler) and records what the
// client did, one UTF-8 line each, in the file named by SCRIPTED_BROWSER_LOG.
//
// SCRIPTED_BROWSER_SCRIPT names a UTF-8 file of lines "PATTERN ACTION ARGS..."
// (tab-separated); the actions of each page whose address contains PATTERN run
// in order after its DocumentComplete:
//   frame URL [sandbox[=TOKENS]]
//                        the page holds a frame showing URL (before the page completes);
//                        its iframe element has the sandbox attribute (TOKENS, or empty)
//   goto URL             the page navigates to URL (a link, a form, script)
//   external NAME ARG..  window.external.NAME(ARG..): "i:5" a script number, "s:text" a string
//   fromframe PART NAME ARG..
//                        the same call from the document of the page's frame whose address
//                        contains PART, through that document's own UI handler
//   contextmenu          the engine offers its context menu to the UI handler
//   rightclick X Y       a right button press and release at X,Y of the page
//   key VK               a key press on the page before any click
//   reactivate           the top window loses activation to another and gets it back
//   focus?               records which window has the focus: control, host or other
//   fail STATUS COUNT    the next COUNT navigations to such pages fail: NavigateError with
//                        STATUS (an HTTP status or an INET_E_ code in hex) instead of a page
// A page the host writes into its document (IHTMLDocument2::write) runs the
// actions of the pattern "(written)" once it is closed.
//   click                a click into the page (the control becomes UI-active)
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <ocidl.h>
#include <oleidl.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Set in DllMain. Both window classes are registered and both windows created with this handle, so
// they belong to this DLL and not to the client's executable.
HINSTANCE g_module;
// ICustomDoc's id, which the import libraries do not carry.
const GUID kIidCustomDoc = {0x3050f3f0, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};
// Counts controls only: NewBrowser raises it when there is no parent page, so the first control is
// "b1" and the second "b2" however many frames are made in between.
int g_instances;

// Length is in UTF-16 units, and -1 means measure up to the terminator. Callers holding a BSTR
// pass SysStringLen, so text after an embedded null is kept. The first conversion only measures. A
// null pointer or a length of 0 gives an empty string, since the measured size is then 0 and the
// second call is skipped.
std::string Utf8(const wchar_t* text, int length = -1) {
    if (!text) return std::string();
    if (length < 0) length = static_cast<int>(wcslen(text));
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size) ::WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

// The reverse of Utf8, with the same two passes. The length is passed explicitly, so no terminator
// is counted into the result, and empty text measures as 0 and stays empty.
std::wstring Wide(const std::string& text) {
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    if (size) ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

// An unset variable returns 0. One too long for the buffer returns the size it needs, which is
// above 1023. Both cases give an empty string, so a caller sees a value of at most 1023 characters
// or none.
std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

// The file is opened, appended to and closed for each line, so whatever was logged before a crash
// or a hang is already in it. Append access puts each write at the end, and the sharing flags let
// another process read the file meanwhile. The path is looked up once, at the first call; without
// one nothing is recorded.
void Log(const std::string& line) {
    static const std::wstring path = Environment(L"SCRIPTED_BROWSER_LOG");
    if (path.empty()) return;
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// A 32-bit value takes at most 11 characters with "0x" and the terminator, so 16 are enough.
// E_NOTIMPL, for example, prints as 0x80004001.
std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// Writes the type as well as the value, so the record shows how an argument was passed: the string
// hi gives "BSTR:hi", and the same string behind a variant reference gives "BYREF:BSTR:hi". One
// level of reference is followed. A type without a case of its own is written by number, so a
// dispatch pointer gives "VT9".
std::string Describe(const VARIANT& value) {
    const VARIANT* v = &value;
    std::string prefix;
    if (V_VT(v) == (VT_BYREF | VT_VARIANT)) {
        prefix = "BYREF:";
        v = V_VARIANTREF(v);
    }
    switch (V_VT(v)) {
        // SysStringLen answers 0 for a null BSTR, so a null string and an empty one both print as
        // "BSTR:".
        case VT_BSTR: return prefix + "BSTR:" + Utf8(V_BSTR(v), static_cast<int>(::SysStringLen(V_BSTR(v))));
        case VT_I4: return prefix + "I4:" + std::to_string(V_I4(v));
        case VT_BOOL: return prefix + "BOOL:" + (V_BOOL(v) ? "true" : "false");
        case VT_EMPTY: return prefix + "EMPTY";
        default: return prefix + "VT" + std::to_string(V_VT(v));
    }
}

// The pattern is a plain substring of the address, not a wildcard. There is at least one word in
// each line LoadScript keeps, and the code that walks the script relies on that when it reads
// words[0] without a check.
struct ScriptLine {
    std::string pattern;
    std::vector<std::string> words;  // the action and its arguments
};

std::vector<ScriptLine> LoadScript() {
    std::vector<ScriptLine> lines;
    const std::wstring path = Environment(L"SCRIPTED_BROWSER_SCRIPT");
    FILE* file = path.empty() ? nullptr : ::_wfopen(path.c_str(), L"rb");
    if (!file) return lines;
    // A script line has to fit in 2047 bytes with its newline, because fgets hands a longer one
    // over in pieces and each piece is parsed as a line of its own.
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string text(buffer);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        std::vector<std::string> fields;
        size_t start = 0;
        // Empty fields are kept: "a<TAB><TAB>b" gives "a", "" and "b". The loop stores the fields
        // that end in a tab, and the push after it stores the last one, which has none.
        for (size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(text.substr(start, tab - start));
        }
        fields.push_back(text.substr(start));
        // Drops blank lines, patterns without an action and lines that start with a tab. An empty
        // pattern would be found in every address and so run its action on every page.
        if (fields.size() < 2 || fields[0].empty()) continue;
        lines.push_back({fields[0], std::vector<std::string>(fields.begin() + 1, fields.end())});
    }
    std::fclose(file);
    return lines;
}

// Every slot of a vtable starts as this: a call nobody scripted is recorded.
HRESULT STDMETHODCALLTYPE Unexpected() {
    // Only the fact of the call is recorded, not which slot was used, because one function serves
    // all unfilled slots of all the tables.
    Log("unexpected call");
    return E_NOTIMPL;
}

template <class Vtbl>
void FillUnexpected(Vtbl& table) {
    // With CINTERFACE a vtable is a plain struct of function pointers, so it can be walked as an
    // array of pointers. This overwrites every slot, so it must run before the real functions are
    // assigned.
    void** slots = reinterpret_cast<void**>(&table);
    for (size_t n = 0; n < sizeof(Vtbl) / sizeof(void*); ++n) slots[n] = reinterpret_cast<void*>(&Unexpected);
}

// Each COM interface here is a struct member holding just a vtable pointer. A method receives that
// member's address and gets back to the whole object by subtracting the member's offset. The
// offset must be that of the very member the pointer came from: with another one the result points
// into the wrong memory.
template <class Outer, class Inner>
Outer* OuterOf(Inner* inner, size_t offset) {
    return reinterpret_cast<Outer*>(reinterpret_cast<char*>(inner) - offset);
}

// ---- the page's Script dispatch ------------------------------------------------

struct Document;
struct Browser;

// Accepts calls to whatever page function the client names and records them. The names seen so far
// are kept because Invoke receives only a number, and that number is the name's position in the
// list plus one.
struct Script {
    IDispatch iface;
    Document* document;
    std::vector<std::wstring> names;
};

// ---- a document: IHTMLDocument2 (its identity) and ICustomDoc --------------------

struct Document {
    // This member's address is the answer for IUnknown whichever of the three interfaces is asked,
    // as COM's identity rule requires.
    IHTMLDocument2 html;
    IHTMLDocument3 html3;  // the frame elements, by tag name
    ICustomDoc custom;
    std::string url;
    std::string owner;  // "b1", the control instance, for the record
    Script script;
    // Each document has its own handler, so a frame's document answers window.external only if the
    // client set a handler on that document too. CustomSetUIHandler takes a reference on it.
    IDocHostUIHandler* handler = nullptr;
    Browser* browser = nullptr;  // the control or frame showing it
};

// ---- the control: IWebBrowser2 (its identity), OLE activation, the events -------

struct Browser;
// The document is stored with the action because control.document may be replaced by a navigation
// before the action runs; the action then still works on the page it was scripted for. The raw
// pointers stay valid because controls and documents are not deleted.
struct PendingAction {
    Browser* control;
    Document* document;
    std::vector<std::string> words;
};

// Serves both as the control and as a frame in its page. With top set it is a frame: QueryBrowser
// then gives out only the web interface, and the activation members below stay null, because
// DoVerb is reached through an interface that frames refuse.
struct Browser {
    IWebBrowser2 web;
    IOleObject ole;
    IOleInPlaceObject inPlace;
    IOleInPlaceActiveObject active;
    IConnectionPointContainer points;
    IConnectionPoint point;
    std::string name;
    Browser* top = nullptr;  // null for the control itself, else the page holding this frame
    Document* document = nullptr;
    IOleClientSite* site = nullptr;
    // Null until the first activating DoVerb. Being set is also the sign that activation was
    // begun, so later verbs do not create a second window, and UiActivate does nothing while it is
    // null.
    IOleInPlaceSite* inPlaceSite = nullptr;
    IOleInPlaceFrame* frame = nullptr;
    // There is room for one listener. While it is null, Fire drops the events.
    IDispatch* sink = nullptr;
    HWND window = nullptr;
    bool uiActive = false;
    std::vector<Browser*> frames;
    IHTMLElement element;     // a frame's iframe element in the page
    bool sandboxed = false;   // the element has a sandbox attribute
    std::string sandbox;      // its tokens
    // Set just before the matching DocumentComplete is fired, so that a resize the client makes
    // inside that event is logged as coming after this page. Empty until a first document
    // completes.
    std::string lastCompleted;
    std::vector<PendingAction> pending;  // the scripted actions of the current page still to run
};

// Loaded on first use and left unchanged afterwards. FailScripted counts its failures by the
// address of a line, so adding to or rebuilding this vector would break those counts.
std::vector<ScriptLine>& TheScript() {
    static std::vector<ScriptLine> script = LoadScript();
    return script;
}

// Both messages carry a heap object in lParam: a std::string for a navigation, a PendingAction for
// an action. Whoever posts gives it away, and ControlWindowProc deletes it after use.
const UINT kNavigateMessage = WM_APP + 1;
const UINT kActionMessage = WM_APP + 2;

Browser* NewBrowser(Browser* top);
Document* NewDocument(Browser& owner, const std::string& url);

// -- IDispatch of the Script object
HRESULT STDMETHODCALLTYPE ScriptQueryInterface(IDispatch* self, REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
// AddRef and Release for the objects here, whose lifetime is not counted. The fixed non-zero
// answer keeps a caller from concluding that its Release destroyed the object. It is cast into
// each table, the argument being an interface pointer it never looks at.
ULONG STDMETHODCALLTYPE KeepAlive(void*) { return 2; }
HRESULT STDMETHODCALLTYPE ScriptGetIDsOfNames(IDispatch* self, REFIID, LPOLESTR* names, UINT count, LCID,
                                              DISPID* ids) {
    Script* script = OuterOf<Script>(self, offsetof(Script, iface));
    // No name is refused. Each lookup appends, so asking twice for the same name gives two ids,
    // say 1 and then 2, which both lead to that name. Ids start at 1 because 0 and the negative
    // ones have fixed meanings in COM.
    for (UINT n = 0; n < count; ++n) {
        script->names.push_back(names[n]);
        ids[n] = static_cast<DISPID>(script->names.size());
    }
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ScriptInvoke(IDispatch* self, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO*, UINT*) {
    Script* script = OuterOf<Script>(self, offsetof(Script, iface));
    // Valid ids run from 1 to the number of names looked up so far. Anything else, such as the
    // default member 0, was not handed out by this object.
    if (id < 1 || static_cast<size_t>(id) > script->names.size()) return DISP_E_MEMBERNOTFOUND;
    // A call f("x", 5) on the first control gives "b1 call ADDRESS f(BSTR:x, I4:5) flags 1", where
    // 1 is DISPATCH_METHOD.
    std::string line = script->document->owner + " call " + script->document->url + " " +
                       Utf8(script->names[static_cast<size_t>(id) - 1].c_str()) + "(";
    // DISPPARAMS holds the arguments last first.
    for (UINT n = params ? params->cArgs : 0; n > 0; --n) {
        line += Describe(params->rgvarg[n - 1]);
        if (n > 1) line += ", ";
    }
    Log(line + ") flags " + std::to_string(flags));
    if (result) ::VariantInit(result);
    return S_OK;
}

void RunActions(Browser& control, const std::string& url);

// -- IHTMLDocument2
HRESULT STDMETHODCALLTYPE DocumentWrite(IHTMLDocument2* self, SAFEARRAY* lines) {
    Document* document = OuterOf<Document>(self, offsetof(Document, html));
    std::string text;
    VARIANT* values = nullptr;
    // The access call locks the array and has to be paired with the unaccess call below, or the
    // client could not destroy its array. A null or inaccessible array is logged as a write of
    // empty text.
    if (lines && SUCCEEDED(::SafeArrayAccessData(lines, reinterpret_cast<void**>(&values)))) {
        for (ULONG n = 0; n < lines->rgsabound[0].cElements; ++n) {
            // The pieces are joined in order without a separator. Elements that are not strings
            // are skipped and do not make the write fail.
            if (V_VT(&values[n]) == VT_BSTR && V_BSTR(&values[n])) {
                text += Utf8(V_BSTR(&values[n]), static_cast<int>(::SysStringLen(V_BSTR(&values[n]))));
            }
        }
        ::SafeArrayUnaccessData(lines);
    }
    Log(document->owner + " write " + document->url + " " + text);
    return S_OK;
}
// Closing ends a page written by the host, so its actions are queued here and not in
// DocumentWrite, which may be called several times for one page. RunActions first drops the queued
// actions of the page that was there before.
HRESULT STDMETHODCALLTYPE DocumentClose(IHTMLDocument2* self) {
    Document* document = OuterOf<Document>(self, offsetof(Document, html));
    Log(document->owner + " close " + document->url);
    if (document->browser) RunActions(*document->browser, "(written)");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DocumentQueryInterface(IHTMLDocument2* self, REFIID iid, void** object) {
    Document* document = OuterOf<Document>(self, offsetof(Document, html));
    // The other two interfaces pass their queries to this function, so the set of interfaces is
    // the same from every starting point. No reference is added, since documents are not counted.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLDocument) ||
        IsEqualIID(iid, IID_IHTMLDocument2)) {
        *object = &document->html;
    } else if (IsEqualIID(iid, IID_IHTMLDocument3)) {
        *object = &document->html3;
    } else if (IsEqualIID(iid, kIidCustomDoc)) {
        *object = &document->custom;
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DocumentGetScript(IHTMLDocument2* self, IDispatch** script) {
    Document* document = OuterOf<Document>(self, offsetof(Document, html));
    *script = &document->script.iface;
    return S_OK;
}
// The host asks which document calls window.external.
HRESULT STDMETHODCALLTYPE DocumentGetUrl(IHTMLDocument2* self, BSTR* url) {
    Document* document = OuterOf<Document>(self, offsetof(Document, html));
    // The returned string is a fresh BSTR that belongs to the caller, who has to free it.
    const std::wstring text = Wide(document->url);
    *url = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CustomQueryInterface(ICustomDoc* self, REFIID iid, void** object) {
    Document* document = OuterOf<Document>(self, offsetof(Document, custom));
    return DocumentQueryInterface(&document->html, iid, object);
}
HRESULT STDMETHODCALLTYPE CustomSetUIHandler(ICustomDoc* self, IDocHostUIHandler* handler) {
    Document* document = OuterOf<Document>(self, offsetof(Document, custom));
    // The handler is kept after this call returns, so it needs a reference of its own. Null is
    // accepted too: it removes the handler, and the line then shows "-" for the flags, as it does
    // when GetHostInfo fails.
    if (handler) IDocHostUIHandler_AddRef(handler);
    document->handler = handler;
    // The engine asks its new handler for the host's flags at once.
    DOCHOSTUIINFO info{};
    // COM hosts may check the size before they fill the struct, so it is set before the call.
    info.cbSize = sizeof info;
    const HRESULT got = handler ? IDocHostUIHandler_GetHostInfo(handler, &info) : E_POINTER;
    Log(document->owner + " uihandler " + document->url + " hostinfo " + (SUCCEEDED(got) ? Hex(info.dwFlags) : "-"));
    return S_OK;
}

// -- IHTMLDocument3: the page's iframe elements, one per scripted frame
struct Elements {
    IHTMLElementCollection iface;
    std::vector<Browser*> frames;
};
HRESULT STDMETHODCALLTYPE Document3QueryInterface(IHTMLDocument3* self, REFIID iid, void** object) {
    return DocumentQueryInterface(&OuterOf<Document>(self, offsetof(Document, html3))->html, iid, object);
}
HRESULT STDMETHODCALLTYPE ElementsQueryInterface(IHTMLElementCollection* self, REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLElementCollection)) {
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
HRESULT STDMETHODCALLTYPE ElementsGetLength(IHTMLElementCollection* self, LONG* length) {
    *length = static_cast<LONG>(OuterOf<Elements>(self, offsetof(Elements, iface))->frames.size());
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ElementsItem(IHTMLElementCollection* self, VARIANT name, VARIANT, IDispatch** item) {
    Elements* elements = OuterOf<Elements>(self, offsetof(Elements, iface));
    *item = nullptr;
    // Only a 32-bit integer index from 0 to the size minus 1 finds an element; a lookup by name
    // finds none. The sign is tested first because a negative index cast to size_t would turn into
    // a huge number.
    if (V_VT(&name) != VT_I4 || V_I4(&name) < 0 || static_cast<size_t>(V_I4(&name)) >= elements->frames.size()) {
        return S_OK;  // no such element: a null item, as the engine answers
    }
    *item = reinterpret_cast<IDispatch*>(&elements->frames[static_cast<size_t>(V_I4(&name))]->element);
    return S_OK;
}
// Makes a new collection for each call. The vtable behind it is shared and filled at the first
// call.
HRESULT STDMETHODCALLTYPE DocumentGetElementsByTagName(IHTMLDocument3* self, BSTR tag, IHTMLElementCollection** out) {
    static IHTMLElementCollectionVtbl elementsTable;
    static bool filled = false;
    if (!filled) {
        FillUnexpected(elementsTable);
        elementsTable.QueryInterface = ElementsQueryInterface;
        elementsTable.AddRef = reinterpret_cast<decltype(elementsTable.AddRef)>(&KeepAlive);
        elementsTable.Release = reinterpret_cast<decltype(elementsTable.Release)>(&KeepAlive);
        elementsTable.get_length = ElementsGetLength;
        elementsTable.item = ElementsItem;
        filled = true;
    }
    Document* document = OuterOf<Document>(self, offsetof(Document, html3));
    // Lives as long as the process, as the documents do.
    auto* elements = new Elements;
    elements->iface.lpVtbl = &elementsTable;
    Browser* browser = document->browser;
    // Only the control's current top document has frames to show. A document from an earlier
    // navigation, or one inside a frame, gets an empty collection and still S_OK.
    const bool page = browser && !browser->top && browser->document == document;
    if (page && tag && _wcsicmp(tag, L"iframe") == 0) elements->frames = browser->frames;
    *out = &elements->iface;
    return S_OK;
}

// -- IHTMLElement of a frame: its sandbox attribute, and its WebBrowser
Browser* FromElement(IHTMLElement* self) { return OuterOf<Browser>(self, offsetof(Browser, element)); }
HRESULT STDMETHODCALLTYPE ElementQueryInterface(IHTMLElement* self, REFIID iid, void** object) {
    Browser* frame = FromElement(self);
    // Element and browser are members of the same Browser object, so a client that walks the
    // iframe elements can go from one straight to the browser showing that frame's document.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLElement)) {
        *object = &frame->element;
    } else if (IsEqualIID(iid, IID_IWebBrowser2) || IsEqualIID(iid, IID_IWebBrowserApp) ||
               IsEqualIID(iid, IID_IWebBrowser)) {
        *object = &frame->web;
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}
// Keeps apart an attribute that is absent and one that is empty, which differ for a sandbox:
// without the attribute the answer is VT_NULL, with a bare one an empty string.
// "sandbox=allow-forms" in the script gives "allow-forms".
HRESULT STDMETHODCALLTYPE ElementGetAttribute(IHTMLElement* self, BSTR name, LONG, VARIANT* value) {
    Browser* frame = FromElement(self);
    ::VariantInit(value);
    if (name && _wcsicmp(name, L"sandbox") == 0 && frame->sandboxed) {
        const std::wstring tokens = Wide(frame->sandbox);
        V_VT(value) = VT_BSTR;
        V_BSTR(value) = ::SysAllocStringLen(tokens.data(), static_cast<UINT>(tokens.size()));
    } else {
        V_VT(value) = VT_NULL;  // no such attribute
    }
    // Logged for every attribute name, found or not, so the record also shows that the client
    // looked before it decided about a frame.
    Log(frame->name + " attribute " + Utf8(name) + " of the frame " +
        (frame->document ? frame->document->url : std::string()) + " read");
    return S_OK;
}

// Builds the document with all its interfaces. The four vtables are static and shared by all
// documents. They are filled once, before the first document gets its pointers to them.
Document* NewDocument(Browser& owner, const std::string& url) {
    static IHTMLDocument3Vtbl html3Table;
    static IHTMLDocument2Vtbl htmlTable;
    static ICustomDocVtbl customTable;
    static IDispatchVtbl scriptTable;
    static bool filled = false;
    if (!filled) {
        // First every slot gets the recording default, then the supported methods replace it. To
        // support another method, assign it after this call.
        FillUnexpected(htmlTable);
        htmlTable.QueryInterface = DocumentQueryInterface;
        htmlTable.AddRef = reinterpret_cast<decltype(htmlTable.AddRef)>(&KeepAlive);
        htmlTable.Release = reinterpret_cast<decltype(htmlTable.Release)>(&KeepAlive);
        htmlTable.get_Script = DocumentGetScript;
        htmlTable.get_URL = DocumentGetUrl;
        htmlTable.write = DocumentWrite;
        htmlTable.close = DocumentClose;
        FillUnexpected(html3Table);
        html3Table.QueryInterface = Document3QueryInterface;
        html3Table.AddRef = reinterpret_cast<decltype(html3Table.AddRef)>(&KeepAlive);
        html3Table.Release = reinterpret_cast<decltype(html3Table.Release)>(&KeepAlive);
        html3Table.getElementsByTagName = DocumentGetElementsByTagName;
        FillUnexpected(customTable);
        customTable.QueryInterface = CustomQueryInterface;
        customTable.AddRef = reinterpret_cast<decltype(customTable.AddRef)>(&KeepAlive);
        customTable.Release = reinterpret_cast<decltype(customTable.Release)>(&KeepAlive);
        customTable.SetUIHandler = CustomSetUIHandler;
        FillUnexpected(scriptTable);
        scriptTable.QueryInterface = ScriptQueryInterface;
        scriptTable.AddRef = reinterpret_cast<decltype(scriptTable.AddRef)>(&KeepAlive);
        scriptTable.Release = reinterpret_cast<decltype(scriptTable.Release)>(&KeepAlive);
        scriptTable.GetIDsOfNames = ScriptGetIDsOfNames;
        scriptTable.Invoke = ScriptInvoke;
        filled = true;
    }
    // Documents live as long as the process: the client may hold them.
    Document* document = new Document;
    document->html.lpVtbl = &htmlTable;
    document->html3.lpVtbl = &html3Table;
    document->custom.lpVtbl = &customTable;
    document->script.iface.lpVtbl = &scriptTable;
    document->script.document = document;
    document->url = url;
    // A frame's document is recorded under the name of the control that holds the frame, so all
    // lines of one control start alike.
    document->owner = owner.top ? owner.top->name : owner.name;
    document->browser = &owner;
    return document;
}

// ---- events ---------------------------------------------------------------------

void Fire(Browser& control, DISPID id, std::vector<VARIANT>& arguments) {
    // The arguments must already be in reverse order, as DISPPARAMS wants them. The array is lent
    // to the client for the length of the call, and the result of Invoke is ignored: a client
    // answers through the by-reference arguments.
    if (!control.sink) return;
    DISPPARAMS params{};
    params.rgvarg = arguments.data();
    params.cArgs = static_cast<UINT>(arguments.size());
    IDispatch_Invoke(control.sink, id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                     nullptr);
}

// Names the browser an event is about. No reference is added for the pointer, and the callers
// accordingly do not clear this variant.
VARIANT DispatchValue(Browser& browser) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = reinterpret_cast<IDispatch*>(&browser.web);
    return v;
}

// Stores a pointer to the target, not a copy, so the target must stay alive and in place until the
// event has been delivered. The callers keep it in a local variable for that.
VARIANT ByRef(VARIANT* target) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = target;
    return v;
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel): true when cancelled.
bool FireBeforeNavigate(Browser& control, Browser& target, const std::wstring& url) {
    // The event goes to the sink of the control, but pDisp names the target. For a frame the two
    // differ, and that is how the client can tell a frame's navigation from the page's own.
    VARIANT address, flags, frameName, postData, headers;
    ::VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = ::SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    ::VariantInit(&flags);
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    ::VariantInit(&frameName);
    V_VT(&frameName) = VT_BSTR;
    V_BSTR(&frameName) = ::SysAllocString(L"");
    ::VariantInit(&postData);
    ::VariantInit(&headers);
    V_VT(&headers) = VT_BSTR;
    V_BSTR(&headers) = ::SysAllocString(L"");
    // The client writes its decision through the pointer below. Any value other than VARIANT_FALSE
    // counts as cancelled, and a client that leaves it alone lets the navigation go on.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT cancelArgument;
    ::VariantInit(&cancelArgument);
    V_VT(&cancelArgument) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&cancelArgument) = &cancel;
    // Reversed against the signature: Cancel comes first at index 0 and pDisp last at index 6.
    // Cancel is a direct reference to a VARIANT_BOOL, while the five in the middle are references
    // to whole variants.
    std::vector<VARIANT> arguments = {cancelArgument,       ByRef(&headers), ByRef(&postData), ByRef(&frameName),
                                      ByRef(&flags),        ByRef(&address), DispatchValue(target)};
    Fire(control, DISPID_BEFORENAVIGATE2, arguments);
    ::VariantClear(&address);
    ::VariantClear(&frameName);
    ::VariantClear(&headers);
    return cancel != VARIANT_FALSE;
}

// NavigateComplete2 and DocumentComplete: (pDisp, URL).
void FireFrameEvent(Browser& control, DISPID id, Browser& target) {
    // Reads the address from the target's document, so the document has to be in place before
    // either event is fired.
    const std::wstring url = Wide(target.document->url);
    VARIANT address;
    ::VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = ::SysAllocStringLen(url.data(), static_cast<UINT>(url.size()));
    std::vector<VARIANT> arguments = {ByRef(&address), DispatchValue(target)};
    Fire(control, id, arguments);
    ::VariantClear(&address);
}

// Whether the page shows once the client has handled a document's completion:
// the host window drawn (no WM_SETREDRAW FALSE in force) and given a size.
void LogHostState(Browser& control, const std::string& url) {
    HWND host = control.window ? ::GetParent(control.window) : nullptr;
    RECT area{};
    if (host) ::GetClientRect(host, &area);
    // Looks at the host window's own style bit and not at IsWindowVisible, which would also depend
    // on the windows above it. Without a host the area stays 0 by 0 and the page counts as hidden.
    const bool shown = host && (::GetWindowLongPtrW(host, GWL_STYLE) & WS_VISIBLE) && area.right > 0 &&
                       area.bottom > 0;
    Log(control.name + " after " + url + ": page " + (shown ? "shown" : "hidden"));
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel) when a "fail"
// line of the page has failures left: true when the page failed.
bool FailScripted(Browser& control, const std::string& url) {
    // Failures used up so far, by script line, kept for the life of the process and shared by all
    // controls. With COUNT 2 the first two matching navigations fail and the third loads the page.
    static std::map<const ScriptLine*, int> used;
    for (const ScriptLine& line : TheScript()) {
        if (url.find(line.pattern) == std::string::npos || line.words[0] != "fail" || line.words.size() < 3) continue;
        // A line that is used up is passed over, not final: a later "fail" line for the same page
        // can take over, for example with another status. A COUNT that is not a number reads as 0
        // and never fails.
        if (used[&line] >= std::atoi(line.words[2].c_str())) continue;
        ++used[&line];
        VARIANT address, frameName, status;
        ::VariantInit(&address);
        V_VT(&address) = VT_BSTR;
        const std::wstring wide = Wide(url);
        V_BSTR(&address) = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        ::VariantInit(&frameName);
        V_VT(&frameName) = VT_BSTR;
        V_BSTR(&frameName) = ::SysAllocString(L"");
        ::VariantInit(&status);
        V_VT(&status) = VT_I4;
        // Base 0 accepts both "404" and "0x800C0005". The value is read as unsigned because such
        // hex codes exceed the largest LONG; the cast then keeps their bits, giving -2146697211
        // for this one.
        V_I4(&status) = static_cast<LONG>(std::strtoul(line.words[1].c_str(), nullptr, 0));
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT cancelArgument;
        ::VariantInit(&cancelArgument);
        V_VT(&cancelArgument) = VT_BYREF | VT_BOOL;
        V_BOOLREF(&cancelArgument) = &cancel;
        std::vector<VARIANT> arguments = {cancelArgument, ByRef(&status), ByRef(&frameName), ByRef(&address),
                                          DispatchValue(control)};
        Fire(control, DISPID_NAVIGATEERROR, arguments);
        ::VariantClear(&address);
        ::VariantClear(&frameName);
        // Cancelling changes only the word logged here. Either way the navigation ends: no
        // document is made, the previous one stays and no actions are queued.
        Log(control.name + " failed " + url + " " + line.words[1] + ": engine page " +
            (cancel != VARIANT_FALSE ? "cancelled" : "shown"));
        return true;
    }
    return false;
}

// Runs a whole page load in one call: ask the client, fail if scripted, build the document and its
// frames, fire the events, then queue the actions. It is reached through a posted message, so a
// Navigate the client makes inside one of these events waits its turn.
void Navigate(Browser& control, const std::string& url) {
    // On a cancel nothing of the current page is touched: its document, its frames and its queued
    // actions remain.
    if (FireBeforeNavigate(control, control, Wide(url))) {
        Log(control.name + " cancelled " + url);
        return;
    }
    if (FailScripted(control, url)) return;
    Log(control.name + " navigated " + url);
    // Replaced before NavigateComplete2 is fired, because a client typically asks for the document
    // inside that event to set its UI handler.
    control.document = NewDocument(control, url);
    // Drops only the pointers. The old frames themselves live on, so elements the client still
    // holds remain usable.
    control.frames.clear();
    for (const ScriptLine& line : TheScript()) {
        if (url.find(line.pattern) == std::string::npos || line.words[0] != "frame" || line.words.size() < 2) continue;
        Browser* frame = NewBrowser(&control);
        // NewBrowser gives a frame no name; borrowing the control's makes the attribute reads
        // logged by its element start with "b1" as well.
        frame->name = control.name;
        frame->document = NewDocument(*frame, line.words[1]);
        // Compares the first seven characters, so a bare "sandbox" leaves the tokens empty while
        // "sandbox=allow-forms" sets them to the part after the equals sign.
        if (line.words.size() >= 3 && line.words[2].compare(0, 7, "sandbox") == 0) {
            frame->sandboxed = true;
            const size_t equals = line.words[2].find('=');
            if (equals != std::string::npos) frame->sandbox = line.words[2].substr(equals + 1);
        }
        control.frames.push_back(frame);
    }
    FireFrameEvent(control, DISPID_NAVIGATECOMPLETE2, control);
    for (Browser* frame : control.frames) {
        // Each frame asks for permission itself, after the page's own NavigateComplete2. A refusal
        // withholds only the frame's NavigateComplete2: the next loop still completes it, so the
        // record has a DocumentComplete for every scripted frame.
        if (!FireBeforeNavigate(control, *frame, Wide(frame->document->url))) {
            FireFrameEvent(control, DISPID_NAVIGATECOMPLETE2, *frame);
        }
    }
    // Frames complete before the page that holds them. A client therefore has to compare pDisp
    // with the control to know when the whole page is done.
    for (Browser* frame : control.frames) {
        control.lastCompleted = frame->document->url;
        Log(control.name + " DocumentComplete frame " + frame->document->url);
        FireFrameEvent(control, DISPID_DOCUMENTCOMPLETE, *frame);
        LogHostState(control, frame->document->url);
    }
    control.lastCompleted = url;
    Log(control.name + " DocumentComplete top " + url);
    FireFrameEvent(control, DISPID_DOCUMENTCOMPLETE, control);
    LogHostState(control, url);
    // Queued last, so that the client has handled every completion event before the first action
    // touches the page.
    RunActions(control, url);
}

// ---- scripted actions -------------------------------------------------------------

void UiActivate(Browser& control) {
    // Needs the in-place site that DoVerb obtains. A repeated click is ignored until UIDeactivate
    // resets the flag, so the host hears of one activation for each period of being active.
    if (control.uiActive || !control.inPlaceSite) return;
    // Set before the host is called, so that a call back into the control from OnUIActivate cannot
    // start a second activation.
    control.uiActive = true;
    IOleInPlaceSite_OnUIActivate(control.inPlaceSite);
    // The engine makes itself the frame's active object only now.
    if (control.frame) IOleInPlaceFrame_SetActiveObject(control.frame, &control.active, L"");
    Log(control.name + " uiactivate");
}

// Calls window.external the way page script would: through the UI handler of the given document.
// words[1] is the name and the arguments start at words[2], so at least two words are needed. A
// document without a handler, or a handler without an external object, is logged as "none".
void CallExternal(Browser& control, Document& document, const std::vector<std::string>& words) {
    IDispatch* external = nullptr;
    if (!document.handler || FAILED(IDocHostUIHandler_GetExternal(document.handler, &external)) || !external) {
        Log(control.name + " external: none on " + document.url);
        return;
    }
    // Not const, because GetIDsOfNames takes an array of writable string pointers.
    std::wstring name = Wide(words[1]);
    LPOLESTR names[] = {&name[0]};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = IDispatch_GetIDsOfNames(external, IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    std::vector<VARIANT> arguments;
    // For external, f, i:5, s:x the size is 4: n = 4 takes "s:x", n = 3 takes "i:5", and the loop
    // stops at 2, in front of the name.
    for (size_t n = words.size(); n > 2; --n) {  // last first
        const std::string& word = words[n - 1];
        VARIANT v;
        ::VariantInit(&v);
        if (word.compare(0, 2, "i:") == 0) {
            V_VT(&v) = VT_I4;
            V_I4(&v) = std::atoi(word.c_str() + 2);
        } else {
            // A word without a prefix is sent whole as a string. The "s:" is needed for text that
            // would read as a number otherwise: "s:i:5" sends the string "i:5".
            const std::wstring text = Wide(word.substr(word.compare(0, 2, "s:") == 0 ? 2 : 0));
            V_VT(&v) = VT_BSTR;
            V_BSTR(&v) = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        }
        arguments.push_back(v);
    }
    VARIANT result;
    ::VariantInit(&result);
    // If the name is unknown, Invoke is skipped and the lookup's error is what gets logged, with
    // the result still EMPTY. A call that returns nothing gives "b1 external f 0x0 EMPTY".
    if (SUCCEEDED(hr)) {
        DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
        hr = IDispatch_Invoke(external, id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                              nullptr, nullptr);
    }
    Log(control.name + " external " + words[1] + " " + Hex(static_cast<unsigned long>(hr)) + " " + Describe(result));
    ::VariantClear(&result);
    // The caller owns the arguments in a dispatch call, so the strings made above are freed here.
    // The external object was returned with a reference, which the next line gives back.
    for (VARIANT& v : arguments) ::VariantClear(&v);
    IDispatch_Release(external);
}

// GetFocus sees only windows of the calling thread, so "none" also covers the focus being in
// another thread or program. The focus is tested for null first, or it would match a control that
// has no window.
HWND FocusOwnerName(Browser& control, std::string& name) {
    HWND focus = ::GetFocus();
    if (focus && focus == control.window) {
        name = "control";
    } else if (focus && focus == ::GetParent(control.window)) {
        name = "host";
    } else {
        name = focus ? "other" : "none";
    }
    return focus;
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void Reactivate(Browser& control) {
    HWND top = ::GetAncestor(control.window, GA_ROOT);
    static const wchar_t* kOtherClass = L"ScriptedBrowserOther";
    // Registering again on a later run fails because the class already exists, and the window is
    // then created from the existing class.
    WNDCLASSW other{};
    other.lpfnWndProc = PlainWindowProc;
    other.hInstance = g_module;
    other.lpszClassName = kOtherClass;
    ::RegisterClassW(&other);
    HWND elsewhere = ::CreateWindowExW(0, kOtherClass, L"elsewhere", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                                       nullptr, g_module, nullptr);
    ::SetActiveWindow(elsewhere);
    // Taken while the other window is active, to show where the focus is before the client's
    // window comes back. That window is then activated explicitly before the helper is destroyed,
    // so the system does not have to choose a successor.
    std::string name;
    FocusOwnerName(control, name);
    Log(control.name + " deactivated, focus " + name);
    ::SetActiveWindow(top);
    ::DestroyWindow(elsewhere);
}

// Runs one action against the page it was queued for. A verb that is unknown or has too few words
// matches no branch and does nothing, without a line in the log. The word counts include the verb
// itself.
void RunAction(const PendingAction& action) {
    Browser& control = *action.control;
    Document& document = *action.document;
    const std::vector<std::string>& words = action.words;
    const std::string& verb = words[0];
    // Posted like the client's own Navigate, so it starts after this action has returned. The
    // action behind it may already be on its way by then: it has left the pending list, and so
    // runs even though the new page clears that list.
    if (verb == "goto" && words.size() >= 2) {
        ::PostMessageW(control.window, kNavigateMessage, 0, reinterpret_cast<LPARAM>(new std::string(words[1])));
    } else if (verb == "external" && words.size() >= 2) {
        CallExternal(control, document, words);
    } else if (verb == "fromframe" && words.size() >= 3) {
        // Only the first frame whose address contains PART makes the call; if none does, nothing
        // is logged.
        for (Browser* frame : control.frames) {
            if (frame->document->url.find(words[1]) == std::string::npos) continue;
            Log(control.name + " from the frame " + frame->document->url + ":");
            // Dropping the verb leaves PART at index 0 and NAME at index 1, which is the layout
            // CallExternal expects.
            CallExternal(control, *frame->document, std::vector<std::string>(words.begin() + 1, words.end()));
            break;
        }
    } else if (verb == "contextmenu") {
        // S_OK from the handler means the host has dealt with the menu itself, so the engine would
        // show none. Every other answer, and a missing handler, counts as the menu being shown.
        POINT at{10, 10};
        const HRESULT hr = document.handler ? IDocHostUIHandler_ShowContextMenu(
                                                  document.handler, CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr)
                                            : E_POINTER;
        Log(control.name + " contextmenu " + (hr == S_OK ? "suppressed" : "shown"));
    } else if (verb == "rightclick" && words.size() >= 3) {
        const LPARAM at = MAKELPARAM(std::atoi(words[1].c_str()), std::atoi(words[2].c_str()));
        // Through the client's message loop, as the mouse would come.
        ::PostMessageW(control.window, WM_RBUTTONDOWN, MK_RBUTTON, at);
        ::PostMessageW(control.window, WM_RBUTTONUP, 0, at);
    } else if (verb == "key" && words.size() >= 2) {
        // The key is a decimal virtual-key code, so "9" is Tab. In the key-up message the low bit
        // is a repeat count of 1 and the two top bits say that the key was down and is being
        // released, as for a real key. Posting lets the client's loop see the key before the
        // window does.
        const WPARAM vk = static_cast<WPARAM>(std::atoi(words[1].c_str()));
        ::PostMessageW(control.window, WM_KEYDOWN, vk, 1);
        ::PostMessageW(control.window, WM_KEYUP, vk, 0xC0000001);
    } else if (verb == "click") {
        // Activation comes before the focus, in the same order as for a real left click in
        // ControlWindowProc.
        UiActivate(control);
        ::SetFocus(control.window);
    } else if (verb == "reactivate") {
        Reactivate(control);
    } else if (verb == "focus?") {
        std::string name;
        FocusOwnerName(control, name);
        Log(control.name + " focus-check " + name);
    }
}

// Each action in its own turn of the message loop, as a page's would be, and
// posted after what the one before posted (input comes before the next action).
void PostNextAction(Browser& control) {
    // An empty list ends the chain; RunActions starts a new one with the next page. The copy is
    // made before the original is erased and belongs to the window procedure once posted.
    if (control.pending.empty()) return;
    auto* action = new PendingAction(control.pending.front());
    control.pending.erase(control.pending.begin());
    ::PostMessageW(control.window, kActionMessage, 0, reinterpret_cast<LPARAM>(action));
}

// Queues the matching lines in script order and posts only the first. Clearing the list first ends
// what is left of the previous page's actions. "frame" and "fail" lines are left out because
// Navigate has already acted on them.
void RunActions(Browser& control, const std::string& url) {
    control.pending.clear();
    for (const ScriptLine& line : TheScript()) {
        const std::string& verb = line.words[0];
        if (url.find(line.pattern) == std::string::npos || verb == "frame" || verb == "fail") continue;
        control.pending.push_back(PendingAction{&control, control.document, line.words});
    }
    PostNextAction(control);
}

LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // DoVerb stores the pointer only after CreateWindowEx has returned, so it is null for the
    // messages sent during creation. Hence the test for null in each case below.
    auto* control = reinterpret_cast<Browser*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case kNavigateMessage: {
            auto* url = reinterpret_cast<std::string*>(lParam);
            if (control) Navigate(*control, *url);
            // Freed even when there was no control to use it, since nobody else holds the pointer.
            delete url;
            return 0;
        }
        case kActionMessage: {
            auto* action = reinterpret_cast<PendingAction*>(lParam);
            if (control) RunAction(*action);
            delete action;
            // Comes after RunAction, so input or a navigation that the action posted is in the
            // queue ahead of the next action.
            if (control) PostNextAction(*control);
            return 0;
        }
        case WM_SETFOCUS:
            if (control) Log(control->name + " focus in");
            break;
        case WM_LBUTTONDOWN:
            if (control) UiActivate(*control);
            ::SetFocus(hwnd);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // Logged for the press and for the release, so a right click that the client lets
            // through gives two lines and one it filters out in its message loop gives none.
            if (control) Log(control->name + " right button reached the page");
            return 0;
        case WM_KEYDOWN:
            // A line here means the client's loop neither took the key itself nor had it taken by
            // TranslateAccelerator.
            if (control) Log(control->name + " key " + std::to_string(wParam) + " reached the page window");
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// -- IWebBrowser2
Browser* FromWeb(IWebBrowser2* self) { return OuterOf<Browser>(self, offsetof(Browser, web)); }

// All interfaces of a Browser except the element and the connection point pass their queries here,
// so they agree on one identity, the web member. For a frame the OLE and event interfaces are
// refused.
HRESULT QueryBrowser(Browser* browser, REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IWebBrowser) ||
        IsEqualIID(iid, IID_IWebBrowserApp) || IsEqualIID(iid, IID_IWebBrowser2)) {
        *object = &browser->web;
    } else if (!browser->top && (IsEqualIID(iid, IID_IOleObject))) {
        *object = &browser->ole;
    } else if (!browser->top && (IsEqualIID(iid, IID_IOleInPlaceObject) || IsEqualIID(iid, IID_IOleWindow))) {
        *object = &browser->inPlace;
    } else if (!browser->top && IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
        *object = &browser->active;
    } else if (!browser->top && IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *object = &browser->points;
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WebQueryInterface(IWebBrowser2* self, REFIID iid, void** object) {
    return QueryBrowser(FromWeb(self), iid, object);
}
HRESULT STDMETHODCALLTYPE WebNavigate(IWebBrowser2* self, BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    Browser* browser = FromWeb(self);
    // A null BSTR has length 0 and is read as an empty address. The conversion makes a copy, which
    // matters because the client may free its string before the posted navigation runs.
    const std::string address = Utf8(url, static_cast<int>(::SysStringLen(url)));
    Log(browser->name + " Navigate " + address);
    // The control navigates later, from its own window's messages.
    ::PostMessageW(browser->window, kNavigateMessage, 0, reinterpret_cast<LPARAM>(new std::string(address)));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE WebNavigate2(IWebBrowser2* self, VARIANT* url, VARIANT* a, VARIANT* b, VARIANT* c,
                                       VARIANT* d) {
    // Only a direct string is accepted; a string behind a variant reference is refused as well.
    if (!url || V_VT(url) != VT_BSTR) return E_INVALIDARG;
    return WebNavigate(self, V_BSTR(url), a, b, c, d);
}
HRESULT STDMETHODCALLTYPE WebGetDocument(IWebBrowser2* self, IDispatch** document) {
    Browser* browser = FromWeb(self);
    *document = browser->document ? reinterpret_cast<IDispatch*>(&browser->document->html) : nullptr;
    // Before the first page there is no document: the pointer is null and S_FALSE still passes a
    // SUCCEEDED test, so a client has to check the pointer too.
    return browser->document ? S_OK : S_FALSE;
}
HRESULT STDMETHODCALLTYPE WebPutSilent(IWebBrowser2* self, VARIANT_BOOL silent) {
    Log(FromWeb(self)->name + " silent " + (silent ? "on" : "off"));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE WebGetLocationURL(IWebBrowser2* self, BSTR* url) {
    Browser* browser = FromWeb(self);
    const std::wstring text = Wide(browser->document ? browser->document->url : std::string());
    *url = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return S_OK;
}
// Serves as both put_Width and put_Height. The size is accepted and ignored, since the window
// follows SetObjectRects.
HRESULT STDMETHODCALLTYPE WebPutSize(IWebBrowser2*, LONG) { return S_OK; }

// -- IOleObject
Browser* FromOle(IOleObject* self) { return OuterOf<Browser>(self, offsetof(Browser, ole)); }
HRESULT STDMETHODCALLTYPE OleQueryInterface(IOleObject* self, REFIID iid, void** object) {
    return QueryBrowser(FromOle(self), iid, object);
}
HRESULT STDMETHODCALLTYPE OleSetClientSite(IOleObject* self, IOleClientSite* site) {
    Browser* browser = FromOle(self);
    // The site is kept beyond this call and so gets a reference. The same holds for the pointer
    // that OleGetClientSite hands out, which its caller has to release.
    if (site) IOleClientSite_AddRef(site);
    browser->site = site;
    Log(browser->name + (site ? " site set" : " site cleared"));
    return S_OK;
}
HRESULT STDMETHODCALLTYPE OleGetClientSite(IOleObject* self, IOleClientSite** site) {
    *site = FromOle(self)->site;
    if (*site) IOleClientSite_AddRef(*site);
    return S_OK;
}
// The first activating verb goes through the host handshake and creates the window; later ones
// find inPlaceSite set and skip that part. Only OLEIVERB_UIACTIVATE goes on to take the focus, the
// other two leave the control active in place.
HRESULT STDMETHODCALLTYPE OleDoVerb(IOleObject* self, LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                    LPCRECT area) {
    Browser* browser = FromOle(self);
    Log(browser->name + " DoVerb " + std::to_string(verb));
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW) return E_NOTIMPL;
    if (!browser->inPlaceSite) {
        // The site is the one passed to this call, not the one from SetClientSite. The query
        // stores it straight into inPlaceSite, with the reference that goes with it.
        if (!site || FAILED(IOleClientSite_QueryInterface(site, IID_IOleInPlaceSite,
                                                          reinterpret_cast<void**>(&browser->inPlaceSite)))) {
            return E_NOINTERFACE;
        }
        if (IOleInPlaceSite_CanInPlaceActivate(browser->inPlaceSite) != S_OK) return E_FAIL;
        IOleInPlaceSite_OnInPlaceActivate(browser->inPlaceSite);
        IOleInPlaceUIWindow* document = nullptr;
        RECT position{}, clip{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        IOleInPlaceSite_GetWindowContext(browser->inPlaceSite, &browser->frame, &document, &position, &clip, &info);
        // Only the frame window is kept, for SetActiveObject in UiActivate. The document window is
        // not used, so its reference is given back at once.
        if (document) IOleInPlaceUIWindow_Release(document);
        static const wchar_t* kClass = L"ScriptedBrowserWindow";
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ControlWindowProc;
        windowClass.hInstance = g_module;
        windowClass.lpszClassName = kClass;
        windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
        ::RegisterClassW(&windowClass);
        // The caller's rectangle wins, and the one from GetWindowContext is the fallback. Both are
        // in coordinates of the parent window, and the size is the difference of the edges: 10 to
        // 110 is 100 wide.
        const RECT r = area ? *area : position;
        browser->window = ::CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                                            r.right - r.left, r.bottom - r.top, parent, nullptr, g_module, nullptr);
        ::SetWindowLongPtrW(browser->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(browser));
    }
    if (verb == OLEIVERB_UIACTIVATE) {
        UiActivate(*browser);
        ::SetFocus(browser->window);
    }
    return S_OK;
}
// Only records the call. The window is destroyed by InPlaceDeactivate.
HRESULT STDMETHODCALLTYPE OleClose(IOleObject* self, DWORD) {
    Log(FromOle(self)->name + " Close");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE OleSetHostNames(IOleObject*, LPCOLESTR, LPCOLESTR) { return S_OK; }
// The same flags for every aspect asked. OLEMISC_SETCLIENTSITEFIRST tells a container to give the
// control its site before anything else, and OLEMISC_INSIDEOUT that it can be active in place
// without being UI-active.
HRESULT STDMETHODCALLTYPE OleGetMiscStatus(IOleObject*, DWORD, DWORD* status) {
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}

// -- IOleInPlaceObject
Browser* FromInPlace(IOleInPlaceObject* self) { return OuterOf<Browser>(self, offsetof(Browser, inPlace)); }
HRESULT STDMETHODCALLTYPE InPlaceQueryInterface(IOleInPlaceObject* self, REFIID iid, void** object) {
    return QueryBrowser(FromInPlace(self), iid, object);
}
HRESULT STDMETHODCALLTYPE InPlaceGetWindow(IOleInPlaceObject* self, HWND* window) {
    *window = FromInPlace(self)->window;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE InPlaceDeactivate(IOleInPlaceObject* self) {
    Browser* browser = FromInPlace(self);
    Log(browser->name + " InPlaceDeactivate");
    // The handle is reset after the window is destroyed, so a second call, or a later
    // SetObjectRects, does not touch a dead window.
    if (browser->window) ::DestroyWindow(browser->window);
    browser->window = nullptr;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE InPlaceUIDeactivate(IOleInPlaceObject* self) {
    // Lets the next click or UI verb activate the control again.
    FromInPlace(self)->uiActive = false;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE InPlaceSetObjectRects(IOleInPlaceObject* self, LPCRECT position, LPCRECT) {
    Browser* browser = FromInPlace(self);
    if (!position) return E_POINTER;
    const int width = position->right - position->left, height = position->bottom - position->top;
    // Ties each resize to the page that completed last, for example "b1 rects 800x600 after
    // nothing" before the first page. It is logged even while there is no window to move.
    Log(browser->name + " rects " + std::to_string(width) + "x" + std::to_string(height) + " after " +
        (browser->lastCompleted.empty() ? std::string("nothing") : browser->lastCompleted));
    if (browser->window) ::MoveWindow(browser->window, position->left, position->top, width, height, TRUE);
    return S_OK;
}

// -- IOleInPlaceActiveObject
Browser* FromActive(IOleInPlaceActiveObject* self) { return OuterOf<Browser>(self, offsetof(Browser, active)); }
HRESULT STDMETHODCALLTYPE ActiveQueryInterface(IOleInPlaceActiveObject* self, REFIID iid, void** object) {
    return QueryBrowser(FromActive(self), iid, object);
}
HRESULT STDMETHODCALLTYPE ActiveGetWindow(IOleInPlaceActiveObject* self, HWND* window) {
    *window = FromActive(self)->window;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ActiveTranslateAccelerator(IOleInPlaceActiveObject* self, LPMSG message) {
    Browser* browser = FromActive(self);
    // S_FALSE hands the message back to the client's loop to translate and dispatch. Other
    // messages, key releases included, are passed back without a log line.
    if (!message || message->message != WM_KEYDOWN) return S_FALSE;
    // The engine offers the key to the UI handler of its document first.
    HRESULT host = S_FALSE;
    Document* document = browser->document;
    if (document && document->handler) {
        host = IDocHostUIHandler_TranslateAccelerator(document->handler, message, nullptr, 0);
    }
    Log(browser->name + " accelerator " + std::to_string(message->wParam) + " handler " +
        (host == S_OK ? "took it" : "passed"));
    // S_OK means the key is used up and must not be dispatched. Tab is taken even if the handler
    // passes it on, as an engine uses it to move between the links of a page; any other key the
    // handler passes goes on to the page window.
    return host == S_OK ? S_OK : (message->wParam == VK_TAB ? S_OK : S_FALSE);
}
HRESULT STDMETHODCALLTYPE ActiveOnActivate(IOleInPlaceActiveObject*, BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE ActiveResizeBorder(IOleInPlaceActiveObject*, LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}
HRESULT STDMETHODCALLTYPE ActiveEnableModeless(IOleInPlaceActiveObject*, BOOL) { return S_OK; }

// -- IConnectionPointContainer / IConnectionPoint (DWebBrowserEvents2 only)
Browser* FromPoints(IConnectionPointContainer* self) {
    return OuterOf<Browser>(self, offsetof(Browser, points));
}
Browser* FromPoint(IConnectionPoint* self) { return OuterOf<Browser>(self, offsetof(Browser, point)); }
HRESULT STDMETHODCALLTYPE PointsQueryInterface(IConnectionPointContainer* self, REFIID iid, void** object) {
    return QueryBrowser(FromPoints(self), iid, object);
}
HRESULT STDMETHODCALLTYPE PointsFind(IConnectionPointContainer* self, REFIID iid, IConnectionPoint** point) {
    // The event interface is the only one a client can subscribe to here, so each other id gets
    // the standard answer for a missing connection.
    if (!IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = &FromPoints(self)->point;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE PointQueryInterface(IConnectionPoint* self, REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
HRESULT STDMETHODCALLTYPE PointAdvise(IConnectionPoint* self, IUnknown* sink, DWORD* cookie) {
    Browser* browser = FromPoint(self);
    // The query leaves its reference in sink, and PointUnadvise releases it. The cookie is a fixed
    // 1, which Unadvise does not need to look at because there is just one listener.
    if (FAILED(IUnknown_QueryInterface(sink, DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&browser->sink)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = 1;
    Log(browser->name + " advised");
    return S_OK;
}
HRESULT STDMETHODCALLTYPE PointUnadvise(IConnectionPoint* self, DWORD) {
    Browser* browser = FromPoint(self);
    if (browser->sink) IDispatch_Release(browser->sink);
    browser->sink = nullptr;
    Log(browser->name + " unadvised");
    return S_OK;
}

// Without a parent page it makes a control with a name of its own, with one a frame, whose name
// and document Navigate fills in. Both use the same vtables, filled at the first call; what a
// frame must not offer is held back by QueryBrowser.
Browser* NewBrowser(Browser* top) {
    static IWebBrowser2Vtbl webTable;
    static IOleObjectVtbl oleTable;
    static IOleInPlaceObjectVtbl inPlaceTable;
    static IOleInPlaceActiveObjectVtbl activeTable;
    static IConnectionPointContainerVtbl pointsTable;
    static IConnectionPointVtbl pointTable;
    static IHTMLElementVtbl elementTable;
    static bool filled = false;
    if (!filled) {
        // As in NewDocument, each table gets its recording defaults before its methods. A client
        // call to a method not listed here shows up in the log as "unexpected call".
        FillUnexpected(elementTable);
        elementTable.QueryInterface = ElementQueryInterface;
        elementTable.AddRef = reinterpret_cast<decltype(elementTable.AddRef)>(&KeepAlive);
        elementTable.Release = reinterpret_cast<decltype(elementTable.Release)>(&KeepAlive);
        elementTable.getAttribute = ElementGetAttribute;
        FillUnexpected(webTable);
        webTable.QueryInterface = WebQueryInterface;
        webTable.AddRef = reinterpret_cast<decltype(webTable.AddRef)>(&KeepAlive);
        webTable.Release = reinterpret_cast<decltype(webTable.Release)>(&KeepAlive);
        webTable.Navigate = WebNavigate;
        webTable.Navigate2 = WebNavigate2;
        webTable.get_Document = WebGetDocument;
        webTable.put_Silent = WebPutSilent;
        webTable.get_LocationURL = WebGetLocationURL;
        webTable.put_Width = WebPutSize;
        webTable.put_Height = WebPutSize;
        FillUnexpected(oleTable);
        oleTable.QueryInterface = OleQueryInterface;
        oleTable.AddRef = reinterpret_cast<decltype(oleTable.AddRef)>(&KeepAlive);
        oleTable.Release = reinterpret_cast<decltype(oleTable.Release)>(&KeepAlive);
        oleTable.SetClientSite = OleSetClientSite;
        oleTable.GetClientSite = OleGetClientSite;
        oleTable.DoVerb = OleDoVerb;
        oleTable.Close = OleClose;
        oleTable.SetHostNames = OleSetHostNames;
        oleTable.GetMiscStatus = OleGetMiscStatus;
        FillUnexpected(inPlaceTable);
        inPlaceTable.QueryInterface = InPlaceQueryInterface;
        inPlaceTable.AddRef = reinterpret_cast<decltype(inPlaceTable.AddRef)>(&KeepAlive);
        inPlaceTable.Release = reinterpret_cast<decltype(inPlaceTable.Release)>(&KeepAlive);
        inPlaceTable.GetWindow = InPlaceGetWindow;
        inPlaceTable.InPlaceDeactivate = InPlaceDeactivate;
        inPlaceTable.UIDeactivate = InPlaceUIDeactivate;
        inPlaceTable.SetObjectRects = InPlaceSetObjectRects;
        FillUnexpected(activeTable);
        activeTable.QueryInterface = ActiveQueryInterface;
        activeTable.AddRef = reinterpret_cast<decltype(activeTable.AddRef)>(&KeepAlive);
        activeTable.Release = reinterpret_cast<decltype(activeTable.Release)>(&KeepAlive);
        activeTable.GetWindow = ActiveGetWindow;
        activeTable.TranslateAccelerator = ActiveTranslateAccelerator;
        activeTable.OnFrameWindowActivate = ActiveOnActivate;
        activeTable.OnDocWindowActivate = ActiveOnActivate;
        activeTable.ResizeBorder = ActiveResizeBorder;
        activeTable.EnableModeless = ActiveEnableModeless;
        FillUnexpected(pointsTable);
        pointsTable.QueryInterface = PointsQueryInterface;
        pointsTable.AddRef = reinterpret_cast<decltype(pointsTable.AddRef)>(&KeepAlive);
        pointsTable.Release = reinterpret_cast<decltype(pointsTable.Release)>(&KeepAlive);
        pointsTable.FindConnectionPoint = PointsFind;
        FillUnexpected(pointTable);
        pointTable.QueryInterface = PointQueryInterface;
        pointTable.AddRef = reinterpret_cast<decltype(pointTable.AddRef)>(&KeepAlive);
        pointTable.Release = reinterpret_cast<decltype(pointTable.Release)>(&KeepAlive);
        pointTable.Advise = PointAdvise;
        pointTable.Unadvise = PointUnadvise;
        filled = true;
    }
    // Objects live as long as the process: a test control needs no bookkeeping.
    Browser* browser = new Browser;
    browser->web.lpVtbl = &webTable;
    browser->ole.lpVtbl = &oleTable;
    browser->inPlace.lpVtbl = &inPlaceTable;
    browser->active.lpVtbl = &activeTable;
    browser->points.lpVtbl = &pointsTable;
    browser->point.lpVtbl = &pointTable;
    browser->element.lpVtbl = &elementTable;
    browser->top = top;
    if (!top) browser->name = "b" + std::to_string(++g_instances);
    return browser;
}

// ---- the class factory --------------------------------------------------------------

HRESULT STDMETHODCALLTYPE FactoryQueryInterface(IClassFactory* self, REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
HRESULT STDMETHODCALLTYPE FactoryCreateInstance(IClassFactory*, IUnknown* outer, REFIID iid, void** object) {
    // Every interface answers IUnknown by itself and would not pass such a query to an outer
    // object, so aggregation is refused.
    if (outer) return CLASS_E_NOAGGREGATION;
    Browser* browser = NewBrowser(nullptr);
    Log(browser->name + " created");
    return QueryBrowser(browser, iid, object);
}
// Nothing to count: DllCanUnloadNow keeps the DLL loaded with or without a lock.
HRESULT STDMETHODCALLTYPE FactoryLockServer(IClassFactory*, BOOL) { return S_OK; }

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    // The entries follow the slot order of IClassFactory: the three of IUnknown, then
    // CreateInstance and LockServer. One static factory is enough because it keeps no state.
    static IClassFactoryVtbl table = {FactoryQueryInterface,
                                      reinterpret_cast<decltype(table.AddRef)>(&KeepAlive),
                                      reinterpret_cast<decltype(table.Release)>(&KeepAlive), FactoryCreateInstance,
                                      FactoryLockServer};
    static IClassFactory factory = {&table};
    // The class is tested before the interface, so a request for another class fails whatever
    // interface it asks for.
    if (!IsEqualCLSID(clsid, CLSID_WebBrowser)) return CLASS_E_CLASSNOTAVAILABLE;
    return FactoryQueryInterface(&factory, iid, object);
}

// Never agrees to be unloaded. Objects are not counted, and the client may still hold pointers
// whose vtables and code are in this DLL, as is the window procedure of the registered classes.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
