/*
 * Carries a page's call from its name to an action: the name becomes an id, the caller is checked,
 * then the id is run. Derived classes supply NameTable, AcceptsCaller and InvokeId.
 */
#include "game/ClientCall.h"

#include "base/Log.h"
#include "base/Unicode.h"

void ClientCall::Invoke(const platform::ScriptCaller& caller, const std::u16string& name,
                        const std::vector<platform::ScriptValue>& arguments) {
    const int id = GetIdOfName(name);
    // An unknown name leaves before the caller check, so it is neither logged nor counted as a
    // refusal.
    if (id == kUnknownName) return;
    if (!AcceptsCaller(caller)) {
        if (m_refusalLog) {
            m_refusalLog(caller, name);
            return;
        }
        const std::string who = caller.identified ? LoggableAddress(caller.url) : std::string("an unknown document");
        const std::string line = m_refusals.Count(who, Utf16ToUtf8(name));
        // An empty line from the tally means there is nothing to log for this refusal.
        if (!line.empty()) LogLine("page", line);
        return;
    }
    InvokeId(id, arguments);
}

std::vector<std::u16string> ClientCall::Names() const {
    std::vector<std::u16string> names;
    for (const NamedCall& call : NameTable()) names.emplace_back(call.name);
    return names;
}

int ClientCall::GetIdOfName(const std::u16string& name) const {
    for (const NamedCall& call : NameTable()) {
        // With a duplicate name, the first entry wins.
        if (name == call.name) return call.id;
    }
    return kUnknownName;
}

bool ClientCall::InvokeId(int, const std::vector<platform::ScriptValue>&) { return false; }

bool ClientCall::AcceptsCaller(const platform::ScriptCaller&) const { return true; }
