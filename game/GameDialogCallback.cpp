#include "game/GameDialogCallback.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "base/LeadingNumber.h"
#include "game/GameDomain.h"
#include "game/GmChatWnd.h"
#include "game/ServiceText.h"
#include "toolkit/CxSkinButton.h"

namespace {

using platform::ScriptValue;

enum Command { kClose = 1, kRelaunch = 2, kSetFeedbackAddress = 4, kSetTitle = 6 };

// Only ASCII takes part in a decimal number; other characters just end it.
std::string NarrowForNumber(const std::u16string& text) {
    std::string narrow;
    for (const char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

}  // namespace

std::vector<ClientCall::NamedCall> GameDialogCallback::NameTable() const {
    return {{u"JsCallClient", kJsCallClient}, {u"getGsName", kGetGsName}, {u"getNewMsg", kGetNewMsg},
            {u"Ri360Ziva", kRi360Ziva}};
}

CGameDialog* GameDialogCallback::ShownDialog() const { return m_dialog.GetWindow() ? &m_dialog : nullptr; }

bool GameDialogCallback::AcceptsCaller(const platform::ScriptCaller& caller) const {
    CGameDialog* dialog = ShownDialog();
    if (!dialog) return false;  // nothing to act on anyway
    if (dialog->GetSkinConfig().GetGlobals().externalAnyOrigin == 1) return true;
    // A caller nobody can name, or a sandboxed frame (its address is not its
    // origin), is nobody the client obeys.
    if (!caller.identified || caller.opaqueOrigin) return false;
    if (GameDomain::Contains(dialog->GetGameDomain(), caller.url)) return true;
    return m_owner == Owner::GmChatPage && dialog->IsGmChatOrigin(caller.url);
}

bool GameDialogCallback::InvokeId(int dispatchId, const std::vector<ScriptValue>& arguments) {
    CGameDialog* dialog = ShownDialog();
    switch (dispatchId) {
        case kJsCallClient:
            if (dialog) RunCommand(*dialog, arguments);
            return true;
        case kGetGsName:
            if (!dialog) return false;
            dialog->AllowGmButton();
            if (!arguments.empty() && arguments.front().type == ScriptValue::Type::Bstr) {
                dialog->ShowGmName(arguments.front().text);
            }
            return true;
        case kGetNewMsg:
            if (!dialog) return false;
            dialog->GmMessageArrived();
            return true;
        case kRi360Ziva:
            if (!dialog) return false;
            dialog->LayOutAgain();
            return true;
        default:
            return true;
    }
}

int GameDialogCallback::CommandNumber(const ScriptValue& value) {
    switch (value.type) {
        case ScriptValue::Type::Int:
        case ScriptValue::Type::UInt:
            return static_cast<int>(std::clamp<std::int64_t>(value.integer, INT_MIN, INT_MAX));
        case ScriptValue::Type::Bstr:
            return ReadLeadingNumber(NarrowForNumber(value.text).c_str());
        default:
            return 0;
    }
}

void GameDialogCallback::RunCommand(CGameDialog& dialog, const std::vector<ScriptValue>& arguments) {
    if (arguments.empty()) return;
    std::string data;
    switch (CommandNumber(arguments.front())) {
        case kClose:
            dialog.EndDialogOk();
            break;
        case kRelaunch:
            dialog.CloseGame();
            break;
        case kSetFeedbackAddress:
            if (DataText(dialog, arguments, data)) SetFeedbackAddress(dialog, data);
            break;
        case kSetTitle:
            if (DataText(dialog, arguments, data)) SetTitle(dialog, data);
            break;
        default:
            // 3 and 5 are accepted and change nothing anyone reads.
            break;
    }
}

// The data is the second script argument: pages call JsCallClient(command,
// data) and sometimes add a third value, and in both forms the second one is
// the text meant.
bool GameDialogCallback::DataText(CGameDialog& dialog, const std::vector<ScriptValue>& arguments,
                                  std::string& text) {
    if (arguments.size() < 2 || arguments[1].type != ScriptValue::Type::Bstr) return false;
    std::string oem;
    if (!dialog.GetPlatform().GetText().Utf16ToOem(arguments[1].text, oem) || oem.size() >= kMaxDataBytes) {
        return false;
    }
    text = std::move(oem);
    return true;
}

void GameDialogCallback::SetFeedbackAddress(CGameDialog& dialog, const std::string& address) {
    CxSkinButton* button = dialog.FindButtonByType(ButtonType::Feedback);
    // Page script may only hand the button a web address.
    if (!button || !IsWebAddress(address)) return;
    button->SetLinkUrl(address);
}

void GameDialogCallback::SetTitle(CGameDialog& dialog, const std::string& text) { dialog.SetTitleSuffix(text); }
