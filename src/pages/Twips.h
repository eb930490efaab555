#pragma once

// The forms' layouts are given in twips, 15 to a screen pixel.

#include <cmath>

namespace zr4 {

inline constexpr int kTwipsPerPixel = 15;

// A designed length in twips as whole pixels, the remainder dropped: the layouts as drawn.
constexpr int Px(int twips) {
    return twips / kTwipsPerPixel;
}

// A computed length in twips, which may hold a fraction, to the nearest pixel (halves away from
// zero): the placements the positioning box works out.
inline int NearestPx(double twips) {
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

} // namespace zr4
