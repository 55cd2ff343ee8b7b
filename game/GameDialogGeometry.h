#pragma once

#include <algorithm>
#include <climits>

// Positions come from the skin; a sum that would leave the int range stays at
// its edge instead of wrapping.
inline int ClampedSum(long long a, long long b) {
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}
