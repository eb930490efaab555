#pragma once

// The forms' layouts are given in twips, 15 to a screen pixel.

namespace zr4 {

inline constexpr int kTwipsPerPixel = 15;

// A length in twips as whole pixels, the remainder dropped.
constexpr int Px(int twips) {
    return twips / kTwipsPerPixel;
}

} // namespace zr4
