#pragma once

// Images of what a window shows: the positioning box's picture gets use them. The image owns
// its pixels, so nothing is left to free.

#include <QImage>
#include <cstdint>

class QWidget;

namespace zr4 {

// A width x height image of the window from (left, top); `client` counts from the client area
// (the inside of a frame), otherwise from the outer corner. A mirrored axis copies from the
// given point backwards (the image is mirrored about that axis).
QImage CaptureWindowImage(const QWidget* window, bool client, int left, int top, int width, int height,
                          bool mirrorH, bool mirrorV);

// The inside of a framed window: width and height are worked out from the window's size less
// the insets and the frame on both sides (and written back), unless given as -1; a result
// beyond 16 bits raises the overflow error.
QImage CaptureControlImage(const QWidget* window, std::int16_t border, std::int16_t mirrorH,
                           std::int16_t mirrorV, std::int16_t insetX, std::int16_t insetY,
                           std::int16_t& width, std::int16_t& height);

} // namespace zr4
