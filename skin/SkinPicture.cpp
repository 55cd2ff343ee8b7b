/*
 * Cuts one state image of a game picture out of its sheet.
 */
#include "skin/SkinPicture.h"

#include <algorithm>

#include "platform/Geometry.h"

Picture CutSkinPicture(const Picture& sheet, const GamePicEntry& pic, int state) {
    const int width = std::clamp(pic.width, 0, sheet.width);
    const int height = std::clamp(pic.height, 0, sheet.height);
    // Uses the unclamped height, widened before the sum: with y 10, height 20 and interval 2,
    // state 2 starts at 10 + 2 * 22 = 54.
    const long long step = static_cast<long long>(pic.height) + pic.interval;
    const int y = platform::ClampedSum(pic.y, static_cast<long long>(state) * step);
    return CopyBitmapRect(sheet, pic.x, y, width, height);
}
