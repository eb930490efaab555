#include "platform/ErrorBoxes.h"

#include "base/VbCompat.h"
#include "platform/Dialogs.h"

#include <QString>

namespace zr4 {

ZrError AsZrError(const std::exception& e) {
    if (const auto* z = dynamic_cast<const ZrError*>(&e))
        return *z;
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

} // namespace zr4
