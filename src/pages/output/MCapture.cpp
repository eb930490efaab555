/*
 * Captures a rectangle of what a widget shows as an RGB32 image. For framed controls it also works
 * out that rectangle from the widget's size less its frame and insets. CaptureControlImage sizes
 * the rectangle and hands it to CaptureWindowImage, which grabs the whole widget and copies out
 * the part wanted, mirrored on request.
 */
#include "pages/output/MCapture.h"

#include "base/VbCompat.h"

#include <QFrame>
#include <QPainter>
#include <QWidget>

namespace zr4 {

QImage CaptureWindowImage(const QWidget* window, bool client, int left, int top, int width, int height,
                          bool mirrorH, bool mirrorV) {
    if (!window || width <= 0 || height <= 0)
        return QImage();
    // The whole widget is grabbed and the wanted part copied out. Setting the device pixel ratio
    // to 1 makes drawImage copy the grab's pixels one to one into the result.
    QImage whole = const_cast<QWidget*>(window)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    whole.setDevicePixelRatio(1);
    if (client)
        if (const auto* frame = qobject_cast<const QFrame*>(window)) {
            const QRect inside = frame->contentsRect();
            left += inside.left();
            top += inside.top();
        }
    // A negative source extent runs from the given point backwards.
    const int x = mirrorH ? left - width : left;
    const int y = mirrorV ? top - height : top;
    QImage out(width, height, QImage::Format_RGB32);
    // Any part of the rectangle that lies outside the grab stays black.
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), whole, QRect(x, y, width, height));
    p.end();
    if (mirrorH || mirrorV)
        out = out.mirrored(mirrorH, mirrorV);
    return out;
}

QImage CaptureControlImage(const QWidget* window, std::int16_t border, std::int16_t mirrorH,
                           std::int16_t mirrorV, std::int16_t insetX, std::int16_t insetY,
                           std::int16_t& width, std::int16_t& height) {
    const QRect r = window ? window->rect() : QRect();
    auto fit16 = [](long v) {
        if (v < -32768 || v > 32767)
            RaiseOverflow();
        return static_cast<std::int16_t>(v);
    };
    if (width != -1)
        width = fit16(static_cast<long>(r.width()) - insetX - 2L * border);
    if (height != -1)
        height = fit16(static_cast<long>(r.height()) - insetY - 2L * border);
    const int x = mirrorH ? width : border + insetX;
    const int y = mirrorV ? height : border + insetY;
    return CaptureWindowImage(window, false, x, y, width, height, mirrorH != 0, mirrorV != 0);
}

} // namespace zr4
