#pragma once

#include "base/Picture.h"
#include "skin/SkinRecords.h"

// State image `state` (0 normal, 1 down, 2 over) of a [gamePic] entry: the
// states are stacked `interval` pixels apart below (x, y). A piece is never
// larger than the sheet it is cut from, whatever the skin's numbers.
Picture CutSkinPicture(const Picture& sheet, const GamePicEntry& pic, int state = 0);

