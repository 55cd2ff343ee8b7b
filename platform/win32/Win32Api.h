#pragma once

// Every file of the Windows backend includes this first, before any header of
// the portable code, so that windows.h is complete here (the portable code
// only ever sees its base part, through SimpleIni).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>
#include <windowsx.h>

// These macros would rename members of the platform boundary and of the skin
// (Canvas::DrawText, TopWindow::IsMinimized, SkinConfig::LoadImage) in this
// backend only.
#undef DrawText
#undef IsMinimized
#undef LoadImage
