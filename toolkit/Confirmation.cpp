/*
 * Asks OK or Cancel questions through the platform's message box and derives a UTF-8 caption from
 * the program's file name.
 */
#include "toolkit/Confirmation.h"

#include "base/Paths.h"

bool AskConfirmation(platform::Platform& platform, platform::WindowId owner, const std::string& textAnsi,
                     const std::string& captionUtf8) {
    // Any answer other than Ok counts as a refusal.
    return platform.GetUi().ShowMessageBox(owner, platform.GetText().AnsiToUtf8(textAnsi), captionUtf8,
                                           platform::MessageBoxFlag::kConfirm) == platform::MessageBoxAnswer::Ok;
}

std::string ProgramCaption(platform::Platform& platform) {
    return platform.GetText().FileNameToUtf8(ExecutableName(platform.GetSystem().ModulePath()));
}
