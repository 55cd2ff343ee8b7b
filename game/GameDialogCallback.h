#pragma once

#include <string>
#include <vector>

#include "game/ClientCall.h"
#include "game/GameDialog.h"

// window.external of the game page and of the GM chat page. Every call acts on
// the game window, whichever page made it; the object holds no state. Only the
// game's own documents (host in the game domain) and, for the GM chat window's
// object, the chat page's origin may drive the client, unless the skin says
// "externalAnyOrigin=1": an advertisement frame or a page the game links to
// must not close or retitle the window.
class GameDialogCallback : public ClientCall {
public:
    // Whose window.external the object is.
    enum class Owner { GamePage, GmChatPage };

    static constexpr int kJsCallClient = 100;
    static constexpr int kGetGsName = 101;
    static constexpr int kGetNewMsg = 102;
    static constexpr int kRi360Ziva = 103;
    // What the data argument of commands 4 and 6 may need in the OEM code page,
    // terminator included.
    static constexpr std::size_t kMaxDataBytes = 256;

    // The game window owns the object, so it outlives every call.
    explicit GameDialogCallback(CGameDialog& dialog, Owner owner = Owner::GamePage) : m_dialog(dialog), m_owner(owner) {}

    std::vector<NamedCall> NameTable() const override;
    bool InvokeId(int dispatchId, const std::vector<platform::ScriptValue>& arguments) override;
    // A caller the engine cannot name is refused.
    bool AcceptsCaller(const platform::ScriptCaller& caller) const override;

    // The command number of a script value: VT_INT and VT_UINT give their
    // value, a string its leading decimal number, anything else (script numbers
    // arrive as I4 or R8) 0.
    static int CommandNumber(const platform::ScriptValue& value);

private:
    void RunCommand(CGameDialog& dialog, const std::vector<platform::ScriptValue>& arguments);
    // The data argument as OEM text; false when there is none, it is not a
    // string or it does not fit.
    bool DataText(CGameDialog& dialog, const std::vector<platform::ScriptValue>& arguments, std::string& text);
    void SetFeedbackAddress(CGameDialog& dialog, const std::string& address);
    void SetTitle(CGameDialog& dialog, const std::string& text);

    // The game window while it is on screen; null before it is made and once
    // it has gone, when a late call has nothing to act on.
    CGameDialog* ShownDialog() const;

    CGameDialog& m_dialog;
    Owner m_owner;
};
