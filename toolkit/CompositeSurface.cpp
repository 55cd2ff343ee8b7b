/*
 * Composes pictures into one straight-alpha pixel buffer. Both drawing calls go through
 * ForEachPixel, which clips the picture to the surface and lets a per-pixel function compute the
 * new value.
 */
#include "toolkit/CompositeSurface.h"

#include <algorithm>
#include <cstdint>

namespace {

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// Straight-alpha source-over of one pixel (0xAARRGGBB).
std::uint32_t Over(std::uint32_t source, std::uint32_t destination) {
    const std::uint32_t sa = Channel(source, 24);
    if (sa == 255) return source;
    // Also keeps the divisor below from being zero: past this point coverage is at least 255.
    if (sa == 0) return destination;
    const std::uint32_t da = Channel(destination, 24);
    // Coverage scaled by 255: sa*255 + da*(255 - sa).
    const std::uint32_t coverage = sa * 255 + da * (255 - sa);
    // Example: alpha 128 over alpha 255 gives coverage 65025 and result alpha 255; a channel of
    // 200 over 100 gives 9766500 / 65025, rounded to 150. The largest sum, 255 * 65025, fits in 32
    // bits.
    std::uint32_t result = ((coverage + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t mixed = Channel(source, shift) * sa * 255 + Channel(destination, shift) * da * (255 - sa);
        result |= ((mixed + coverage / 2) / coverage) << shift;
    }
    return result;
}

}  // namespace

CompositeSurface::CompositeSurface(int width, int height) {
    if (width <= 0 || height <= 0) return;
    m_picture.width = width;
    m_picture.height = height;
    m_picture.pixels.assign(m_picture.Area(), 0u);
}

template <class Combine>
void CompositeSurface::ForEachPixel(const Picture& picture, platform::Point at, Combine combine) {
    if (!picture.IsValid() || !m_picture.IsValid()) return;
    // Wide arithmetic: a far-off position must not wrap round into the surface.
    const long long left = std::max<long long>(at.x, 0);
    const long long top = std::max<long long>(at.y, 0);
    // Example: a picture 50 wide at x = -10 on a surface 30 wide covers columns 0 to 29 and is
    // read from its column 10 on. A picture wholly outside gives an empty range.
    const long long right = std::min<long long>(static_cast<long long>(at.x) + picture.width, m_picture.width);
    const long long bottom = std::min<long long>(static_cast<long long>(at.y) + picture.height, m_picture.height);
    for (long long y = top; y < bottom; ++y) {
        for (long long x = left; x < right; ++x) {
            std::uint32_t& target = m_picture.pixels[static_cast<std::size_t>(y * m_picture.width + x)];
            target = combine(picture.At(static_cast<int>(x - at.x), static_cast<int>(y - at.y)), target);
        }
    }
}

void CompositeSurface::BlendPicture(const Picture& picture, platform::Point at) {
    ForEachPixel(picture, at, Over);
}

void CompositeSurface::CopyPicture(const Picture& picture, platform::Point at) {
    ForEachPixel(picture, at, [](std::uint32_t source, std::uint32_t) { return source; });
}
