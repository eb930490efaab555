#pragma once

#include <QByteArray>
#include <QString>

// The program's text files (configuration, project, calibration) are in the Windows ANSI
// code page 1252 with CR LF line ends, so that they move unchanged between this program and
// the files boards already have.
namespace zr4 {

QByteArray ToAnsi(const QString& text);     // a character outside the code page becomes "?"
QString FromAnsi(const QByteArray& bytes);

// Writes the whole file or nothing: the bytes go to a temporary file in the same folder,
// which then replaces the target. On failure returns false, leaves the old file as it was
// and puts a sentence a user can act on into *error.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// Reads a whole file; on failure returns false and explains in *error.
bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error);

} // namespace zr4
