/*
 * Turns any exception into a ZrError and shows it through the dialogs service in the page or menu
 * box form; the End variants reset the pointer first, so that the box never opens under the
 * hourglass.
 */
#include "platform/ErrorBoxes.h"

#include "base/VbCompat.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"

#include <QString>

namespace zr4 {

ZrError AsZrError(const std::exception& e) {
    if (const auto* z = dynamic_cast<const ZrError*>(&e))
        return *z;
    // Any other exception becomes error 51, carrying its what() text.
    return ZrError(51, e.what());
}

void ShowPageError(const std::exception& e) {
    UI().MsgBox(QString::fromStdString(PageErrorText(AsZrError(e))));
}

void ShowMenuError(const std::exception& e) {
    UI().MsgBox(QString::fromStdString(MenuErrorText(AsZrError(e))));
}

void ShowProgramError(const std::exception& e) {
    UI().MsgBox(QString::fromStdString(MenuErrorText(AsZrError(e))), MsgButtons::OK, "ZR4configure");
}

void EndWithPageError(const std::exception& e) {
    ResetMousePointer();
    ShowPageError(e);
}

void EndWithMenuError(const std::exception& e) {
    ResetMousePointer();
    ShowMenuError(e);
}

void EndWithProgramError(const std::exception& e) {
    ResetMousePointer();
    ShowProgramError(e);
}

} // namespace zr4
