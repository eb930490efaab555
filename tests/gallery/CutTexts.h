#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zr4::test {

// The texts of a window that its controls do not show whole at their present size: a label,
// button, box title, list text, numeric or text edit, or table heading narrower or lower than
// its text, a control that reaches past its window's edge (however deep it sits), two shown
// controls of one holder that cover each other, and a caption wider than the window can show in
// its title bar. Each line names the control (its object name or class and text).
QStringList CutTexts(QWidget* window);

} // namespace zr4::test
