/*
 * Fills the whole panel first, then lays four strips over its edges; rectangles are left, top,
 * right, bottom, and the strips overlap in the corners.
 */
#include "toolkit/PanelFrame.h"

void PaintPanelFrame(platform::Canvas& canvas, int width, int height, platform::Color background,
                     platform::Color frame, int frameWidth) {
    canvas.FillRect({0, 0, width, height}, background);
    canvas.FillRect({0, 0, width, frameWidth}, frame);
    canvas.FillRect({width - frameWidth, 0, width, height}, frame);
    canvas.FillRect({0, 0, frameWidth, height}, frame);
    canvas.FillRect({0, height - frameWidth, width, height}, frame);
}
