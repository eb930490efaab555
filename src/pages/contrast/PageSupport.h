#pragma once

#include "shell/mdiZR4Setup.h" // ActiveWizard

#include "base/VbCompat.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QString>
#include <string>

namespace zr4 {

class frmZR4ModuleWizard;


// A numeric model text as the pages read it: its leading number, the point as separator.
inline double NumberOf(const std::string& text) {
    return Val(text);
}
// A value as the model keeps it: decimal text with the point and no trailing zeros.
inline std::string TextOf(double value) {
    return NumText(value);
}

// Index of the first checked button of a group, -1 when none is.
int CheckedIndex(const QButtonGroup& group);
// Checks no button of an exclusive group.
void ClearGroup(QButtonGroup& group);

} // namespace zr4
