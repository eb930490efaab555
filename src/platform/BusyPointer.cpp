/*
 * Keeps the hourglass on the toolkit's override-cursor stack, pushed only when it is not already
 * on top.
 */
#include "platform/BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace zr4 {

bool BusyPointerShown() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

void ShowBusyPointer() {
    if (!BusyPointerShown())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void ResetMousePointer() {
    // Pops until the top is no longer the hourglass, however many times it was pushed.
    while (BusyPointerShown())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace zr4
