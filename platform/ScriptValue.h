#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A value crossing the script bridge, typed like a VARIANT: the Windows backend
// passes the real types; other backends map script strings to Bstr, integral
// numbers to I4 and other numbers to R8, so that both behave alike.
struct ScriptValue {
    enum class Type { Empty, Null, Int, UInt, I4, R8, Bstr, Bool, Object };

    Type type = Type::Empty;
    std::int64_t integer = 0;  // Int, UInt, I4, Bool
    double real = 0;           // R8
    std::u16string text;       // Bstr, UTF-16 as script holds it

    static ScriptValue String(std::u16string s) { ScriptValue v; v.type = Type::Bstr; v.text = std::move(s); return v; }
    static ScriptValue Number(std::int32_t n) { ScriptValue v; v.type = Type::I4; v.integer = n; return v; }
    static ScriptValue Real(double d) { ScriptValue v; v.type = Type::R8; v.real = d; return v; }
};

// The document a window.external call comes from, as the engine (never the
// page) tells it, so that the object can decide whom it obeys.
struct ScriptCaller {
    // False: the backend cannot tell the calling document yet (url is empty).
    bool identified = false;
    std::string url;            // the calling document's address
    bool opaqueOrigin = false;  // a sandboxed document: its address is not its origin
};

// The object page script reaches as window.external. Arguments come in script
// order (the first script argument first).
class ScriptExternal {
public:
    virtual ~ScriptExternal() = default;
    // The names the object offers: a backend that must declare them to the
    // page up front (the Linux engine) builds window.external from this list.
    virtual std::vector<std::u16string> Names() const = 0;
    // Exact, case-sensitive; false: the page's call fails.
    virtual bool HasName(const std::u16string& name) const = 0;
    virtual void Invoke(const ScriptCaller& caller, const std::u16string& name,
                        const std::vector<ScriptValue>& arguments) = 0;
};

}  // namespace platform
