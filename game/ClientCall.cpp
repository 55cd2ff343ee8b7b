#include "game/ClientCall.h"

void ClientCall::Invoke(const std::u16string& name, const std::vector<platform::ScriptValue>& arguments) {
    const int id = GetIdOfName(name);
    if (id != kUnknownName) InvokeId(id, arguments);
}

int ClientCall::GetIdOfName(const std::u16string&) const { return kUnknownName; }

bool ClientCall::InvokeId(int, const std::vector<platform::ScriptValue>&) { return false; }
