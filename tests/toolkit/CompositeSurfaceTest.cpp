/*
 * Checks how a surface puts pictures together: uniform pictures are copied or blended in, and the
 * result is read back through GetPicture. One test pins the alpha arithmetic on a single pixel,
 * the other the clipping of pictures that reach past the edges.
 */
#include "toolkit/CompositeSurface.h"

#include <gtest/gtest.h>

namespace {

Picture Solid(int width, int height, std::uint32_t pixel) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(picture.Area(), pixel);
    return picture;
}

TEST(CompositeSurface, BlendsWithStraightAlpha) {
    struct Case {
        std::uint32_t below, above, expected;
    };
    // For half over half, alpha is 128 + 128 * 127 / 255 = 192 (0xC0). Each colour is weighted by
    // its share of that, 128 and about 64, so red is 170 (0xAA) and blue 85 (0x55).
    const Case cases[] = {
        {0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u},  // opaque covers
        {0xFF0000FFu, 0x00FF0000u, 0xFF0000FFu},  // transparent leaves
        {0x00000000u, 0x80FF0000u, 0x80FF0000u},  // on nothing: the source as it is
        {0xFF0000FFu, 0x80FF0000u, 0xFF80007Fu},  // half red over blue
        {0x800000FFu, 0x80FF0000u, 0xC0AA0055u},  // half over half
    };
    for (const Case& c : cases) {
        CompositeSurface surface(1, 1);
        surface.CopyPicture(Solid(1, 1, c.below), {0, 0});
        surface.BlendPicture(Solid(1, 1, c.above), {0, 0});
        EXPECT_EQ(surface.GetPicture().At(0, 0), c.expected) << std::hex << c.below << " " << c.above;
    }
}

TEST(CompositeSurface, StartsTransparentAndClipsAtItsEdges) {
    CompositeSurface surface(3, 2);
    EXPECT_EQ(surface.GetPicture().pixels, std::vector<std::uint32_t>(6, 0u));
    // Of this picture only the right column of the top row lands inside, at (0, 1), which is index
    // 1 * 3 + 0 = 3 of the row-by-row pixels.
    surface.BlendPicture(Solid(2, 2, 0xFF112233u), {-1, 1});
    surface.CopyPicture(Solid(5, 5, 0x10445566u), {2, -3});
    EXPECT_EQ(surface.GetPicture().pixels,
              (std::vector<std::uint32_t>{0, 0, 0x10445566u, 0xFF112233u, 0, 0x10445566u}));
    // Far outside and empty pictures change nothing.
    surface.BlendPicture(Solid(2, 2, 0xFFFFFFFFu), {2147483647, 5});
    surface.BlendPicture(Picture{}, {0, 0});
    EXPECT_EQ(surface.GetPicture().At(0, 0), 0u);
}

}  // namespace
