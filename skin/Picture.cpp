/*
 * Cuts a rectangle out of a picture into a new one of the size asked for, leaving zero wherever
 * the rectangle lies outside the source.
 */
#include "skin/Picture.h"

#include <algorithm>

Picture CopyBitmapRect(const Picture& source, int x, int y, int width, int height) {
    Picture copy;
    if (width <= 0 || height <= 0) return copy;
    copy.width = width;
    copy.height = height;
    copy.pixels.assign(copy.Area(), 0);
    // Clip to the source in 64-bit so that huge offsets cannot overflow.
    const long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, source.width);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, source.height);
    for (long long row = top; row < bottom; ++row) {
        for (long long column = left; column < right; ++column) {
            // With x = -2, width 5 and a source 10 wide, source columns 0 to 2 land in columns 2
            // to 4 of the copy.
            copy.pixels[static_cast<std::size_t>((row - y) * width + (column - x))] =
                source.pixels[static_cast<std::size_t>(row * source.width + column)];
        }
    }
    return copy;
}
