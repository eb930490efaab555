#pragma once

#include <QString>

namespace zr4 {

// The most characters a path takes in a sentence of a message box.
inline constexpr qsizetype kShortPathChars = 80;

// A path as a sentence of a message box names it: at most `most` characters, shortened in its
// middle with "…", so that its start (where it lies) and its end (the file's own name) stay. The
// file's name is kept whole where it fits; a longer name keeps its end.
QString MiddleShortenedPath(const QString& path, qsizetype most = kShortPathChars);

} // namespace zr4
