#pragma once

#include <string>
#include <vector>

#include "platform/ScriptValue.h"

// The base of the objects page script reaches as window.external: names map to
// dispatch ids, and a call runs the action of its id. The base knows no name,
// so every call on it fails. The owning window keeps the object alive for as
// long as any page may call it.
class ClientCall : public platform::ScriptExternal {
public:
    static constexpr int kUnknownName = -1;

    bool HasName(const std::u16string& name) const final { return GetIdOfName(name) != kUnknownName; }
    void Invoke(const std::u16string& name, const std::vector<platform::ScriptValue>& arguments) final;

    // The id of an exact, case-sensitive name; kUnknownName for any other.
    virtual int GetIdOfName(const std::u16string& name) const;
    // Runs the action of a dispatch id with the arguments in script order;
    // false where there was nothing to act on (no window).
    virtual bool InvokeId(int dispatchId, const std::vector<platform::ScriptValue>& arguments);
};
