#pragma once

#include "base/Picture.h"

// A picture whose every pixel differs (alpha included), so that a copy shows
// exactly which pixels it took.
inline Picture NumberedPicture(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height; ++i) picture.pixels.push_back(0x11000000u * (i % 15) + static_cast<unsigned>(i));
    return picture;
}
