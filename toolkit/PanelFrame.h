#pragma once

#include "platform/Canvas.h"

// The look of the client's small panels (the GM chat window, the server panel):
// a background with a frame of frameWidth pixels along all four edges.
void PaintPanelFrame(platform::Canvas& canvas, int width, int height, platform::Color background,
                     platform::Color frame, int frameWidth);
