#pragma once

#include <cstdint>
#include <vector>

// A decoded picture: 32-bit pixels 0xAARRGGBB (B, G, R, A in memory, as a
// 32-bit DIB holds them), rows top-down, alpha straight (not multiplied into
// the colours). Pictures without alpha are opaque.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool IsValid() const { return width > 0 && height > 0 && pixels.size() == Area(); }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::size_t Area() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

// The largest picture a decoder accepts: no side over 16384 pixels and no more
// than 16 M pixels (64 MiB decoded), checked from the header before any pixel
// buffer is allocated. A skin's pictures are far smaller.
inline constexpr unsigned long long kMaxPictureSide = 16384;
inline constexpr unsigned long long kMaxPicturePixels = 16ull * 1024 * 1024;
inline bool IsDecodablePictureSize(unsigned long long width, unsigned long long height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// Whether the bytes are a PNG whose header states a size over those limits:
// such a picture is refused before it reaches a decoder.
bool IsOversizedPng(const std::uint8_t* data, std::size_t size);

// Turns encoded picture bytes (PNG) into a Picture; the platform supplies it.
// Any thread (an update's own skin is checked on the worker).
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    virtual bool Decode(const std::uint8_t* data, std::size_t size, Picture& picture) const = 0;
};

// A new width x height picture holding the source's pixels from (x, y), alpha
// included. Pixels of the rectangle that lie outside the source are transparent.
Picture CopyBitmapRect(const Picture& source, int x, int y, int width, int height);
