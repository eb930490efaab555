#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The project file (".zrp"): which configuration file each of the board's eight tables takes,
// which table windows were open, and the serial port. Ten lines with CR LF, in code page 1252,
// so that project files move unchanged between this program and the machines that made them.
namespace zr4 {

struct ProjectFileContent {
    std::array<QString, 8> FileNames;     // full path as stored in the slot; "" for an empty slot
    std::uint8_t OpenWindows = 0;         // bit i set when table i's window is open
    QString Port = QStringLiteral("255"); // COM port number as text; "255" when none was chosen
};

// How far a read got before it stopped: the window keeps what was taken before a failure.
enum class ProjectReadStage { Nothing, Names, Mask, Port };

// The ten lines of the file, each ended by CR LF, in code page 1252. An empty slot is "empty".
QByteArray ProjectFileBytes(const ProjectFileContent& content);

// Writes the whole file or nothing: the old file stays until the new one is complete.
// A file that may not be written (read-only) is not replaced. Raises ZrError 75 with a text that
// names the file when the file cannot be written, and 0x80040006 when a slot's path holds
// characters that the file's code page cannot keep (the path would name another file).
void WriteProjectFile(const QString& path, const ProjectFileContent& content);

// Reads a project file line by line into `content`, in the order the lines are used: the slot
// names, then the mask, then the port; `reached` tells which of them were taken. Raises ZrError
// and stops at the first problem, keeping what was taken before it:
//   - a missing or unreadable file: 53 or 75 with the file system's reason;
//   - fewer than 21 fields when split at every CR and every LF: 0x80040006
//     "The project file is invalid.";
//   - a mask outside 0..255: 6 "Overflow" (after the names were taken).
// A slot line reading "empty" in any mix of case is an empty slot; any other text is kept as
// written. The mask is the line's leading number rounded to a byte; the port is the line's
// leading number written back as decimal text.
void ReadProjectFile(const QString& path, ProjectFileContent& content, ProjectReadStage& reached);

// The same reading, of a file's bytes (ReadProjectFile reads the file, refusing what is no
// regular file or is larger than a project file can be, then passes its bytes here).
void ParseProjectFile(const QByteArray& bytes, ProjectFileContent& content, ProjectReadStage& reached);

} // namespace zr4
