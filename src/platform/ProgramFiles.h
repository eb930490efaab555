#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace zr4 {

// Where the program finds its own files (its defaults ZR4configure.ini, the manual): beside the
// program, as in the build folder, then in the data folder of an installation
// (<prefix>/share/zr4configure, found from the program's own place <prefix>/bin).
QStringList ProgramDataFolders();
// The first of those folders that holds a file of that name; empty when none does.
QString FindProgramFile(const QString& name);
// Tests point the lookup at folders of their own; an empty list restores the program's.
void SetProgramDataFolders(const QStringList& folders);

// The program's own icon (a board and its signal), drawn from its SVG at the sizes desktops
// use; the program sets it on every window.
QIcon ProgramIcon();

} // namespace zr4
