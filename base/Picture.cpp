/*
 * Copies clipped rectangles out of pictures and reads a PNG's stated size from its header bytes,
 * without decoding.
 */
#include "base/Picture.h"

#include <algorithm>
#include <cstring>

Picture CopyBitmapRect(const Picture& source, int x, int y, int width, int height) {
    Picture copy;
    if (width <= 0 || height <= 0) return copy;
    copy.width = width;
    copy.height = height;
    // Zero is fully transparent, so the pixels the clipped loops skip need no further work.
    copy.pixels.assign(copy.Area(), 0);
    // Clip to the source in 64-bit so that huge offsets cannot overflow.
    const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, source.width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, source.height);
    for (long long row = top; row < bottom; ++row) {
        for (long long column = left; column < right; ++column) {
            // Row and column count in the source; taking off y and x gives the place in the copy.
            // With x = -2, source column 0 lands in column 2.
            copy.pixels[static_cast<std::size_t>((row - y) * width + (column - x))] =
                source.pixels[static_cast<std::size_t>(row * source.width + column)];
        }
    }
    return copy;
}

bool IsOversizedPng(const std::uint8_t* data, std::size_t size) {
    // The signature, then the IHDR chunk: length, type, width and height big-endian.
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes reach to the end of the height: 8 + 4 + 4 + 4 + 4.
    if (!data || size < 24 || std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
    if (std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const auto word = [data](std::size_t at) {
        unsigned long long value = 0;
        // Bytes 00 00 40 01 build up to 0x4001 = 16385, one over the side limit.
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | data[at + i];
        return value;
    };
    const unsigned long long width = word(16), height = word(20);
    // A zero side is undecodable but not oversized, so it gives false.
    return width > 0 && height > 0 && !IsDecodablePictureSize(width, height);
}
