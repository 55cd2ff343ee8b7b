#pragma once

#include <string>
#include <vector>

namespace platform::win32 {

// What the UI thread needs before any window: a single-threaded COM apartment
// (the web view is an ActiveX control) and the common controls. Outlives the
// Win32Platform of the same thread.
class Win32Session {
public:
    Win32Session();
    ~Win32Session();
    Win32Session(const Win32Session&) = delete;
    Win32Session& operator=(const Win32Session&) = delete;

private:
    bool m_oleStarted = false;
};

// The command line after the program's own path, in the ANSI code page as the
// rest of the program's texts.
std::vector<std::string> CommandLineArguments();

}  // namespace platform::win32
