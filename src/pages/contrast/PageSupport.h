#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QString>

namespace zr4 {

// Index of the first checked button of a group, -1 when none is.
int CheckedIndex(const QButtonGroup& group);
// Checks no button of an exclusive group.
void ClearGroup(QButtonGroup& group);

} // namespace zr4
