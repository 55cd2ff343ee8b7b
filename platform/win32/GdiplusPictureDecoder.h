#pragma once

#include <cstdint>

#include "base/Picture.h"

namespace platform::win32 {

// PNG (and whatever else GDI+ reads) into straight-alpha BGRA. Owns GDI+ for
// the process: started when made, shut down when destroyed.
class GdiplusPictureDecoder : public PictureDecoder {
public:
    GdiplusPictureDecoder();
    ~GdiplusPictureDecoder() override;
    GdiplusPictureDecoder(const GdiplusPictureDecoder&) = delete;
    GdiplusPictureDecoder& operator=(const GdiplusPictureDecoder&) = delete;

    bool Decode(const std::uint8_t* data, std::size_t size, Picture& picture) const override;

private:
    std::uintptr_t m_token = 0;  // 0: GDI+ did not start
};

}  // namespace platform::win32
