#pragma once

#include "base/Picture.h"
#include "platform/FileSystem.h"
#include "platform/Http.h"
#include "platform/System.h"
#include "platform/Ui.h"

namespace platform {

// Everything the client's behaviour asks of the operating system. One object per
// process, made by the backend's entry point and passed down; no globals.
//
// Threads: every operation of the boundary belongs to the UI thread (the one
// that made the Platform and runs its loops) unless its header says "Any
// thread": all of FileSystem, Http, TextCodec and PictureDecoder::Decode, the
// System operations so marked, and Ui::PostWindowMessage. Workers come only
// from System::StartThread, which joins them before the Platform goes.
class Platform {
public:
    virtual ~Platform() = default;
    virtual Ui& GetUi() = 0;
    virtual FileSystem& GetFiles() = 0;
    virtual Http& GetHttp() = 0;
    virtual System& GetSystem() = 0;
    virtual TextCodec& GetText() = 0;
    virtual Registry& GetRegistry() = 0;
    virtual const PictureDecoder& GetPictureDecoder() = 0;
};

}  // namespace platform
