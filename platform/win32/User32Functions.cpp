/*
 * Forwards layered-window calls to user32, looking the function up at each call. Where the
 * function does not exist the answer is FALSE, so callers handle it like a call that failed.
 */
#include "platform/win32/User32Functions.h"

namespace platform::win32 {

namespace {
using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// The caller supplies the function type, which must match the export, calling convention included;
// the casts check nothing.
template <class Function>
Function FindInUser32(const char* name) {
    // Finds the module already loaded and adds no reference, so there is nothing to free.
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    // GetProcAddress hands out a generic pointer; casting to the real type is its contract.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}
}  // namespace

BOOL CallUpdateLayeredWindow(HWND hwnd, HDC destination, POINT* position, SIZE* size, HDC source,
                             POINT* sourcePosition, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    auto update = FindInUser32<UpdateLayeredWindowFn>("UpdateLayeredWindow");
    return update ? update(hwnd, destination, position, size, source, sourcePosition, key, blend, flags) : FALSE;
}

BOOL CallSetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    auto set = FindInUser32<SetLayeredWindowAttributesFn>("SetLayeredWindowAttributes");
    return set ? set(hwnd, key, alpha, flags) : FALSE;
}

}  // namespace platform::win32
