#include "base/PngDecoder.h"

#include <png.h>

#include <cstring>

bool PngDecoder::Decode(const std::uint8_t* data, std::size_t size, Picture& picture) const {
    picture = Picture{};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!data || size == 0 || !png_image_begin_read_from_memory(&image, data, size)) return false;
    if (!IsDecodablePictureSize(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // BGRA in memory is 0xAARRGGBB in a little-endian word; libpng's simplified API
    // returns straight (non-premultiplied) alpha for this format.
    image.format = PNG_FORMAT_BGRA;
    Picture decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.pixels.resize(decoded.Area());
    if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    picture = std::move(decoded);
    return true;
}
