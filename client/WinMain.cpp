// The Windows client: the thread's COM apartment and the common controls,
// then the client itself.
#include "platform/win32/Win32Api.h"

#include "client/RunClient.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Session.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const platform::win32::Win32Session session;
    platform::win32::Win32Platform platform(instance);
    return RunClient(platform, platform::win32::CommandLineArguments());
}
