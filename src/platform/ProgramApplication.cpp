/*
 * Wraps every event delivery in two layers. DeliverGuarded catches any exception that escapes a
 * handler. Inside it, HeldKeys decides whether Qt's own delivery runs for that event.
 */
#include "platform/ProgramApplication.h"

#include "base/VbCompat.h"
#include "platform/ErrorBoxes.h"
#include "platform/HeldKeys.h"

#include <exception>

namespace zr4 {

bool DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        EndWithProgramError(e);
    } catch (...) {
        EndWithProgramError(ZrError(51, "Internal error"));
    }
    // Reached only after EndWithProgramError has returned; false tells Qt the event was not
    // handled.
    return false;
}

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {
    HeldKeys::Instance().Watch();
}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] {
        return HeldKeys::Instance().Deliver(receiver, event,
                                            [&] { return QApplication::notify(receiver, event); });
    });
}

} // namespace zr4
