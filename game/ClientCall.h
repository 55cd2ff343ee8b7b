#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/RefusalTally.h"
#include "platform/ScriptValue.h"

// The base of the objects page script reaches as window.external: names map to
// dispatch ids, and a call runs the action of its id when its caller may drive
// the client. The base knows no name, so every call on it fails. The owning
// window keeps the object alive for as long as any page may call it.
class ClientCall : public platform::ScriptExternal {
public:
    static constexpr int kUnknownName = -1;
    // Told of each call refused for its caller instead of the process log.
    using RefusalLog = std::function<void(const platform::ScriptCaller& caller, const std::u16string& name)>;

    // One name page script may call and the id it runs.
    struct NamedCall {
        const char16_t* name;
        int id;
    };

    std::vector<std::u16string> Names() const final;
    bool HasName(const std::u16string& name) const final { return GetIdOfName(name) != kUnknownName; }
    // A refused caller's call does nothing and fails nothing: the page sees no difference.
    void Invoke(const platform::ScriptCaller& caller, const std::u16string& name,
                const std::vector<platform::ScriptValue>& arguments) final;
    void SetRefusalLog(RefusalLog log) { m_refusalLog = std::move(log); }

    // The names the object answers to; the base has none.
    virtual std::vector<NamedCall> NameTable() const { return {}; }
    // The id of an exact, case-sensitive name of the table; kUnknownName for any other.
    int GetIdOfName(const std::u16string& name) const;
    // Runs the action of a dispatch id with the arguments in script order;
    // false where there was nothing to act on (no window).
    virtual bool InvokeId(int dispatchId, const std::vector<platform::ScriptValue>& arguments);
    // Whether calls from that document are honoured; the base honours any.
    virtual bool AcceptsCaller(const platform::ScriptCaller& caller) const;

private:
    RefusalLog m_refusalLog;
    RefusalTally m_refusals;
};
