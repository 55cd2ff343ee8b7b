// The Windows client: OLE and the common controls, the application's
// start-up, then its windows.
#include "platform/win32/Win32Api.h"

#include <string>
#include <vector>

#include "app/LauncherApp.h"
#include "game/GameDialog.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

namespace {

// The command line after the program's own path, in the ANSI code page as the
// rest of the program's texts.
std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(platform::win32::WideToAnsi(words[i]));
    ::LocalFree(words);
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The web view is an ActiveX control: this thread is its single-threaded apartment.
    const bool oleStarted = SUCCEEDED(::OleInitialize(nullptr));
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);

    int exitCode = 0;
    {
        platform::win32::Win32Platform platform(instance);
        LauncherApp app(platform, CGameDialog::Factory(platform), CommandLineArguments());
        app.InitInstance();
        exitCode = app.ExitInstance();
    }
    if (oleStarted) ::OleUninitialize();
    return exitCode;
}
