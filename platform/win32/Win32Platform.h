#pragma once

#include "platform/win32/Win32Api.h"

#include "platform/Platform.h"
#include "platform/win32/GdiplusPictureDecoder.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Http.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32TextCodec.h"
#include "platform/win32/Win32Ui.h"

namespace platform::win32 {

// The Windows backend as one object, made by WinMain on the user-interface
// thread (which must have OLE initialised: the web view is an ActiveX control).
class Win32Platform : public platform::Platform {
public:
    explicit Win32Platform(HINSTANCE instance) : m_ui(instance) {
        m_http.SetStopCheck([this] { return m_system.StopRequested(); });
        m_system.SetPageCacheCleaner([this] { m_ui.ClearWebView2Caches(); });
    }
    // Workers end before anything they use goes.
    ~Win32Platform() override { m_system.StopWorkers(); }

    Ui& GetUi() override { return m_ui; }
    FileSystem& GetFiles() override { return m_files; }
    Http& GetHttp() override { return m_http; }
    System& GetSystem() override { return m_system; }
    TextCodec& GetText() override { return m_text; }
    Registry& GetRegistry() override { return m_registry; }
    const PictureDecoder& GetPictureDecoder() override { return m_decoder; }

private:
    GdiplusPictureDecoder m_decoder;  // first made, last gone: pictures outlive windows
    Win32TextCodec m_text;
    Win32FileSystem m_files;
    Win32Http m_http;
    Win32System m_system;
    Win32Registry m_registry;
    Win32Ui m_ui;
};

}  // namespace platform::win32
