#pragma once

#include "base/Picture.h"
#include "platform/Geometry.h"

// The picture a layered window is composed in: starts fully transparent black,
// keeps straight alpha, and clips everything drawn to its own size.
class CompositeSurface {
public:
    CompositeSurface(int width, int height);

    int Width() const { return m_picture.width; }
    int Height() const { return m_picture.height; }
    const Picture& GetPicture() const { return m_picture; }

    // Source-over by the picture's per-pixel alpha, its top-left corner at `at`.
    void BlendPicture(const Picture& picture, platform::Point at);
    // Replaces the pixels under the picture, alpha included.
    void CopyPicture(const Picture& picture, platform::Point at);

private:
    template <class Combine>
    void ForEachPixel(const Picture& picture, platform::Point at, Combine combine);

    Picture m_picture;
};
