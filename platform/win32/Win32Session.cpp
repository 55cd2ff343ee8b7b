/*
 * Sets up OLE and the common controls for the object's lifetime, and separately splits the command
 * line into ANSI arguments. OLE belongs to a thread, so the object must be destroyed on the thread
 * that made it.
 */
#include "platform/win32/Win32Session.h"

#include "platform/win32/Win32Api.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/WideText.h"

namespace platform::win32 {

// Libraries come from the system folder only, before OLE or anything else
// loads one.
Win32Session::Win32Session() : m_oleStarted((LoadLibrariesFromSystemOnly(), SUCCEEDED(::OleInitialize(nullptr)))) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
    ::InitCommonControlsEx(&controls);
}

Win32Session::~Win32Session() {
    // Only a successful start is balanced by an uninitialise.
    if (m_oleStarted) ::OleUninitialize();
}

std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words) return arguments;
    // Starts at 1 to skip the program's name.
    for (int i = 1; i < count; ++i) arguments.push_back(WideToAnsi(words[i]));
    ::LocalFree(words);
    return arguments;
}

}  // namespace platform::win32
