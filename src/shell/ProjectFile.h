#pragma once

#include "platform/AnsiFile.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The project file (".zrp"): which configuration file each of the board's eight tables takes,
// which table windows were open, and the serial port. Ten lines with CR LF, in code page 1252,
// so that project files move unchanged between this program and the machines that made them;
// a file read as UTF-8 after a byte-order mark is written back so, and so is one whose slot names
// need characters outside the code page (TextForm).
namespace zr4 {

struct ProjectFileContent {
    std::array<QString, 8> FileNames;     // full path as stored in the slot; "" for an empty slot
    std::uint8_t OpenWindows = 0;         // bit i set when table i's window is open
    QString Port = QStringLiteral("255"); // COM port number as text; "255" when none was chosen
    TextForm Form = TextForm::Ansi;       // the form the file was read in and is written in
};

// How far a read got before it stopped: the window keeps what was taken before a failure.
enum class ProjectReadStage { Nothing, Names, Mask, Port };

// The ten lines of the file, each ended by CR LF, in the content's form. An empty slot is "empty".
QByteArray ProjectFileBytes(const ProjectFileContent& content);

// Writes the whole file or nothing: the old file stays until the new one is complete.
// A file that may not be written (read-only) is not replaced. Raises ZrError 75 with a text that
// names the file when the file cannot be written, and 0x80040006 when a slot's path holds a line
// break or a text that has no UTF-8 (it would name another file). Gives the stamp of what was
// written.
FileStamp WriteProjectFile(const QString& path, const ProjectFileContent& content);

// Reads a project file line by line into `content`, in the order the lines are used: the slot
// names, then the mask, then the port; `reached` tells which of them were taken. A line ends
// with CR LF, LF or CR (a copy made on another system reads the same); the text is code page
// 1252, or UTF-8 after a byte-order mark (content.Form tells which). Raises ZrError and stops at the first
// problem, keeping what was taken before it:
//   - a missing or unreadable file: 53 or 75 with the file system's reason;
//   - a file that is no text of a project (NUL bytes: UTF-16 text or a binary file):
//     0x80040006 "The project file is invalid." followed by why;
//   - fewer than ten lines ended by a line break, or an empty line among the ten (no file name,
//     no "empty", no number: the lines are not a project's, for example a copy with doubled line
//     breaks): 0x80040006 "The project file is invalid." followed by what is wrong;
//   - a mask outside 0..255: 6 "Overflow" (after the names were taken).
// Lines after the tenth are ignored. A slot line reading "empty" in any mix of case is an empty
// slot; any other text is kept as written. The mask is the line's leading number rounded to a
// byte; the port is the line's leading number written back as decimal text. *stamp, when given,
// gets the stamp of the bytes read.
void ReadProjectFile(const QString& path, ProjectFileContent& content, ProjectReadStage& reached,
                     FileStamp* stamp = nullptr);

// The same reading, of a file's bytes (ReadProjectFile reads the file, refusing what is no
// regular file or is larger than a project file can be, then passes its text here).
void ParseProjectFile(const QByteArray& bytes, ProjectFileContent& content, ProjectReadStage& reached);
void ParseProjectText(const QString& text, ProjectFileContent& content, ProjectReadStage& reached);

// A name written on another system: one with a drive letter (C:\cfg\a.txt, C:a.txt), a UNC
// prefix (\\server\share\a.txt) or a backslash, unless it is an absolute path of this system.
// Unless the project's folder holds a file of that very name (TablePathInProject), it names no file
// here and is not looked up anywhere else: a project made on such a system keeps it as written
// wherever the project is saved, and its slot shows it as not found.
bool NamesAnotherSystemsFile(const QString& name);
// True when a slot's file name names an existing file of this system (never one of another system).
bool TableFileExists(const QString& fileName);

// The file a slot line names: a relative name is taken from the folder of the project file,
// never from the program's working folder, and cleaned of "." and ".." where that names the same
// file; an absolute name stays as it is. A name that looks
// like another system's is looked up as written first (a Linux file may hold a backslash in its
// name, "we\\ird.txt"): only when the project's folder has no such file does it stay as written.
QString TablePathInProject(const QString& projectFile, const QString& name);
// What a project file at `projectFile` keeps for a slot's file `fullPath`: the name the slot was
// read with (`nameAsRead`, "" for none) while it still names that file from there, so that a
// project saved again stays as it was; otherwise the full path.
QString TableNameToStore(const QString& projectFile, const QString& fullPath, const QString& nameAsRead);

} // namespace zr4
