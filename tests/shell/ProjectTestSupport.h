#pragma once

#include "model/clsQYModuleProperties.h"

#include <QString>
#include <string>
#include <vector>

namespace zr4::test {

// A table configuration that every validation of a download accepts: 1024x768 in and out.
clsQYModuleProperties ValidTable();

// Writes a configuration file as a connection window saves one: the connection line, the
// generated lines of channel 0 in the chosen sequence style, and a final empty line.
void WriteConfigFile(const QString& path, const clsQYModuleProperties& module, bool oldStyle = false);

// Puts `line` in place of the file's "ZR4 OSYNC=" line (a file edited by hand).
void ReplaceSyncLine(const QString& path, const std::string& line);

// Writes raw lines, each ended by CR LF, in code page 1252.
void WriteLines(const QString& path, const std::vector<std::string>& lines);

// The file's bytes, or "" when it cannot be read.
QByteArray FileBytes(const QString& path);

// Makes a file unreadable while it lives: its permissions are cleared, and when the tests run as
// root (whom permissions do not stop) this thread's file-system user is "nobody" meanwhile, with
// the file's folder open for search so that the file is still seen. Files cannot be written in
// that folder while it lives.
class UnreadableFile {
  public:
    explicit UnreadableFile(const QString& path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

  private:
    QString path_;
    QString folder_;
    int folderPermissions_ = 0;
    bool asNobody_ = false;
};

} // namespace zr4::test
