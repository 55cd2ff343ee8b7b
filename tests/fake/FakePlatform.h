#pragma once

#include "base/PngDecoder.h"
#include "fake/FakeCanvas.h"
#include "fake/FakeFileSystem.h"
#include "fake/FakeHttp.h"
#include "fake/FakeSystem.h"
#include "fake/FakeTextCodec.h"
#include "fake/FakeUi.h"
#include "platform/Platform.h"

namespace fake {

// The test backend: records what the behaviour asks for and lets a test fire
// events, deterministically, on the test's own thread.
class FakePlatform : public platform::Platform {
public:
    platform::Ui& GetUi() override { return ui; }
    platform::FileSystem& GetFiles() override { return files; }
    platform::Http& GetHttp() override { return http; }
    platform::System& GetSystem() override { return system; }
    platform::TextCodec& GetText() override { return text; }
    platform::Registry& GetRegistry() override { return registry; }
    const PictureDecoder& GetPictureDecoder() override { return decoder; }

    FakeUi ui;
    FakeFileSystem files;
    FakeHttp http;
    FakeSystem system;
    FakeTextCodec text;
    FakeRegistry registry;
    PngDecoder decoder;
};

}  // namespace fake
