/*
 * Checks cutting a rectangle out of a picture, including rectangles that leave the source.
 */
#include "base/Picture.h"

#include <gtest/gtest.h>

#include "support/NumberedPicture.h"

namespace {

TEST(CopyBitmapRect, CopiesPixelsWithTheirAlpha) {
    const Picture sheet = NumberedPicture(4, 3);
    const Picture piece = CopyBitmapRect(sheet, 1, 1, 2, 2);
    ASSERT_TRUE(piece.IsValid());
    EXPECT_EQ(piece.pixels, (std::vector<std::uint32_t>{sheet.At(1, 1), sheet.At(2, 1), sheet.At(1, 2), sheet.At(2, 2)}));
}

TEST(CopyBitmapRect, OutsideTheSourceIsTransparent) {
    const Picture sheet = NumberedPicture(2, 2);
    // Columns -1 to 1 of rows 1 and 2 are asked for, and only two of those six pixels exist.
    const Picture piece = CopyBitmapRect(sheet, -1, 1, 3, 2);
    EXPECT_EQ(piece.pixels, (std::vector<std::uint32_t>{0, sheet.At(0, 1), sheet.At(1, 1), 0, 0, 0}));
    EXPECT_FALSE(CopyBitmapRect(sheet, 0, 0, 0, 5).IsValid());
    // An index formed as y * width + x would overflow an int here.
    EXPECT_EQ(CopyBitmapRect(sheet, 2147483000, 2147483000, 2, 2).pixels, std::vector<std::uint32_t>(4, 0));
}

}  // namespace
