/*
 * Checks that cutting one state's picture out of a skin sheet stays inside the sheet, and that
 * rectangle arithmetic stops at the int limits instead of wrapping. The sheet's pixels are
 * numbered, so the first pixel of a cut tells where it was taken from. Both tests work through
 * extreme values next to ordinary ones.
 */
#include "skin/SkinPicture.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/Geometry.h"
#include "support/NumberedPicture.h"

namespace {

TEST(CutSkinPicture, ExtremeSkinNumbersStayInsideTheSheet) {
    const Picture sheet = NumberedPicture(8, 6);
    struct Case { const char* what; GamePicEntry pic; int state; int width, height; std::uint32_t first; };
    // In the first row, state 1 starts at y = 0 + 1 * (2 + 1) = 3, hence At(1, 3).
    const Case cases[] = {
        {"states stacked interval apart", {1, 0, 2, 2, 1, 3}, 1, 2, 2, sheet.At(1, 3)},
        {"60000 x 60000 is cut to the sheet", {0, 0, 60000, 60000, 0, 1}, 0, 8, 6, sheet.At(0, 0)},
        {"negative size is no picture", {0, 0, -5, INT_MIN, 0, 1}, 0, 0, 0, 0},
        {"the last state of extreme steps", {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, 3}, 2, 8, 6, 0},
        {"negative extremes", {INT_MIN, INT_MIN, 4, INT_MIN, INT_MIN, 3}, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Picture piece = CutSkinPicture(sheet, c.pic, c.state);
        EXPECT_EQ(piece.width, c.width) << c.what;
        EXPECT_EQ(piece.height, c.height) << c.what;
        if (piece.IsValid()) {
            EXPECT_EQ(piece.At(0, 0), c.first) << c.what;
        }
    }
}

TEST(Geometry, RectangleArithmeticSaturates) {
    using platform::Rect;
    // INT_MAX - 3 + 24 stops at INT_MAX, and INT_MIN + 1 - 20 stops at INT_MIN.
    EXPECT_EQ(Rect::FromSize(INT_MAX - 3, INT_MIN + 1, 24, -20), (Rect{INT_MAX - 3, INT_MIN + 1, INT_MAX, INT_MIN}));
    EXPECT_EQ((Rect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}).Width(), INT_MAX);
    EXPECT_EQ((Rect{INT_MAX, INT_MAX, INT_MIN, INT_MIN}).Height(), INT_MIN);
    EXPECT_EQ((Rect{1, 2, 3, 4}).Offset(INT_MAX, INT_MIN), (Rect{INT_MAX, INT_MIN + 2, INT_MAX, INT_MIN + 4}));
    EXPECT_EQ(Rect::FromSize(10, 20, 30, 40), (Rect{10, 20, 40, 60}));
}

}  // namespace
