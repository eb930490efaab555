#pragma once

#include <QByteArray>
#include <QString>

// The program's text files (configuration, project, calibration) are in the Windows ANSI
// code page 1252 with CR LF line ends, so that they move unchanged between this program and
// the files boards already have.
namespace zr4 {

QByteArray ToAnsi(const QString& text); // a character outside the code page becomes "?"
QString FromAnsi(const QByteArray& bytes);
bool FitsAnsi(const QString& text); // every character is kept by the code page

// Writes the whole file or nothing: the bytes go to a temporary file with a short name of its
// own in the same folder; every write, the sync to the disk (fsync) and the close are checked (a
// full disk, a file-size limit or a failing disk shows there), and only then does a rename put
// it in the target's place, with the old file's permissions. On failure returns false, removes
// the temporary file, leaves the old file byte for byte as it was and puts a sentence that names
// the file, says the system's reason and what a user can do into *error. A target that exists
// but is no regular file (a folder, a device, a pipe) or is marked read-only is not replaced; a
// symbolic link is kept and the file it names is replaced.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error);

// Test seam: the call with which WriteFileAtomically makes the written bytes durable (fsync by
// default). Tests put in one that fails, as a failing disk or an NFS server over quota makes
// fsync fail; nullptr restores fsync. The program itself never calls this.
using FileSyncCall = int (*)(int fd);
void SetFileSyncForTests(FileSyncCall call);

// A kind of file the user chooses, with the most it may hold: far more than any real file of
// the kind, far less than what would stall the program or exhaust its memory.
struct UserFileKind {
    const char* name; // "a configuration file", as a message names it
    qint64 maxBytes;
    bool text = true; // a text file: a leading UTF-8 byte-order mark is no part of its text
};
inline constexpr UserFileKind kConfigurationFileKind{"a configuration file", 256 * 1024};
inline constexpr UserFileKind kProjectFileKind{"a project file", 64 * 1024};
inline constexpr UserFileKind kContrastTableFileKind{"a contrast table file", 256 * 1024};
inline constexpr UserFileKind kEdidFileKind{"an EDID file", 64 * 1024};
inline constexpr UserFileKind kFpgaImageKind{"an FPGA image", 64 * 1024 * 1024, false};

// Reads a whole file that the user chose (or that a file or setting names). Before a byte is
// read it refuses what is not a regular file (a pipe or a device would never end) and a file
// longer than the kind's limit; a file that grows past the limit while it is read is refused
// too. On failure returns false and puts a sentence naming the file into *error. Of a text file
// the bytes come without the UTF-8 byte-order mark that many editors put at its start.
bool ReadUserFile(const QString& path, const UserFileKind& kind, QByteArray* bytes, QString* error);

// "256 KB", "64 MB", "1000 bytes": a size as the messages say it.
QString SizeText(qint64 bytes);

} // namespace zr4
