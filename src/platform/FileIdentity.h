#pragma once

#include <QString>

namespace zr4 {

// Whether two names reach one file. An existing file is what it is on its device (device and
// inode), so a hard link, a bind mount or a share mounted twice is seen through as well as a
// symbolic link or "../"; a name of no existing file is compared by its cleaned absolute path,
// its folder seen through as far as the folder exists. An empty name reaches no file.
bool SameFile(const QString& a, const QString& b);

} // namespace zr4
