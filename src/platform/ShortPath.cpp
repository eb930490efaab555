#include "platform/ShortPath.h"

#include <algorithm>

namespace zr4 {

QString MiddleShortenedPath(const QString& path, qsizetype most) {
    if (path.size() <= most || most < 2)
        return path;
    const qsizetype kept = most - 1; // one character for the "…"
    // The name with the separator before it; a Windows name's separator is a backslash.
    const qsizetype nameLength =
        path.size() - std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // The end keeps the file's name and, where there is room, as much of its folders as the start.
    qsizetype tail = std::min(kept, std::max(nameLength, kept / 2));
    qsizetype head = kept - tail;
    // A character made of two UTF-16 units is kept whole or left out whole.
    if (head > 0 && path[head - 1].isHighSurrogate())
        --head;
    if (path[path.size() - tail].isLowSurrogate())
        --tail;
    return path.left(head) + QChar(0x2026) + path.right(tail);
}

} // namespace zr4
