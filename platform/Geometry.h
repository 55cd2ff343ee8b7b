#pragma once

#include <algorithm>
#include <climits>

namespace platform {

// Positions and sizes come from the skin unchecked: a sum that would leave the
// int range stays at its edge instead of overflowing. All rectangle arithmetic
// on skin numbers goes through here.
inline int ClampedSum(long long a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// Edges as Windows keeps them: right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return ClampedSum(right, -static_cast<long long>(left)); }
    int Height() const { return ClampedSum(bottom, -static_cast<long long>(top)); }
    Rect Offset(int dx, int dy) const {
        return {ClampedSum(left, dx), ClampedSum(top, dy), ClampedSum(right, dx), ClampedSum(bottom, dy)};
    }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    static Rect FromSize(int x, int y, int width, int height) {
        return {x, y, ClampedSum(x, width), ClampedSum(y, height)};
    }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A GDI colour reference, 0x00BBGGRR.
using Color = unsigned int;

}  // namespace platform
