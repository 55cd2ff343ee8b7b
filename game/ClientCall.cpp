#include "game/ClientCall.h"

#include "base/Log.h"
#include "base/Unicode.h"

void ClientCall::Invoke(const platform::ScriptCaller& caller, const std::u16string& name,
                        const std::vector<platform::ScriptValue>& arguments) {
    const int id = GetIdOfName(name);
    if (id == kUnknownName) return;
    if (!AcceptsCaller(caller)) {
        if (m_refusalLog) {
            m_refusalLog(caller, name);
        } else {
            LogLine("page", "refused window.external." + Utf16ToUtf8(name) + " from " +
                                (caller.identified ? LoggableAddress(caller.url) : std::string("an unknown document")));
        }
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
        if (name == call.name) return call.id;
    }
    return kUnknownName;
}

bool ClientCall::InvokeId(int, const std::vector<platform::ScriptValue>&) { return false; }

bool ClientCall::AcceptsCaller(const platform::ScriptCaller&) const { return true; }
