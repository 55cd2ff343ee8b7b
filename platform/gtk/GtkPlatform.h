#pragma once

#include <string>

#include "base/PngDecoder.h"
#include "platform/gtk/GtkFileSystem.h"
#include "platform/gtk/GtkHttp.h"
#include "platform/gtk/GtkRegistry.h"
#include "platform/gtk/GtkSystem.h"
#include "platform/gtk/GtkTextCodec.h"
#include "platform/gtk/GtkUi.h"
#include "platform/Platform.h"

namespace platform::gtk {

// The Linux platform: every service of the backend in one object. Made on the
// user-interface thread after gtk_init.
class GtkPlatform : public platform::Platform {
public:
    // The folder under the user's configuration folder that holds the
    // settings store.
    static constexpr const char* kConfigFolder = "velmoraquillon";

    GtkPlatform();
    // Workers end before anything they use goes.
    ~GtkPlatform() override { m_system.StopWorkers(); }

    Ui& GetUi() override { return m_ui; }
    FileSystem& GetFiles() override { return m_files; }
    Http& GetHttp() override { return m_http; }
    System& GetSystem() override { return m_system; }
    TextCodec& GetText() override { return m_text; }
    Registry& GetRegistry() override { return m_registry; }
    const PictureDecoder& GetPictureDecoder() override { return m_decoder; }

private:
    // The codec first: the Ui converts texts with it.
    GtkTextCodec m_text;
    GtkUi m_ui;
    GtkFileSystem m_files;
    GtkHttp m_http;
    GtkSystem m_system;
    GtkRegistry m_registry;
    PngDecoder m_decoder;
};

}  // namespace platform::gtk
