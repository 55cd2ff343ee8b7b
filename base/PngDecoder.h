#pragma once

#include "base/Picture.h"

// PNG decoding with libpng, for the Linux build and the skin tool. Any PNG
// colour type and depth comes out as 8-bit straight-alpha BGRA.
class PngDecoder : public PictureDecoder {
public:
    bool Decode(const std::uint8_t* data, std::size_t size, Picture& picture) const override;
};
