#pragma once

#include "shell/mdiZR4Setup.h" // ActiveWizard

#include <QAbstractButton>
#include <QButtonGroup>
#include <QString>

namespace zr4 {

class frmZR4ModuleWizard;

// Index of the first checked button of a group, -1 when none is.
int CheckedIndex(const QButtonGroup& group);
// Checks no button of an exclusive group.
void ClearGroup(QButtonGroup& group);

} // namespace zr4
