#pragma once

#include <QByteArray>
#include <QString>
#include <signal.h>

// The program's text files (configuration, project, calibration) are in the Windows ANSI
// code page 1252 with CR LF line ends, so that they move unchanged between this program and
// the files boards already have.
namespace zr4 {

QByteArray ToAnsi(const QString& text); // a character outside the code page becomes "?"
QString FromAnsi(const QByteArray& bytes);
bool FitsAnsi(const QString& text); // every character is kept by the code page

// The text of a file's bytes: after a leading UTF-8 byte-order mark, which declares the text
// UTF-8 (many editors write one), the rest read as UTF-8; without it, code page 1252.
QString FileText(const QByteArray& bytes);
bool StartsWithUtf8Mark(const QByteArray& bytes);

// The form a text file is kept in. A file read with a UTF-8 byte-order mark is written back with
// it, so that every character the reader took is written as it was read. A file read without the
// mark, and a new file, is written in code page 1252, byte for byte as the files boards already
// have, as long as its whole text fits the code page; a text that needs a character outside it (a
// path under a folder named in Cyrillic) is written as UTF-8 with its mark, which the reader takes,
// so that every name the program accepts can be saved and read back the same. Every writer of the
// program's text files (configuration, project and contrast table files) takes its bytes from here.
enum class TextForm { Ansi, Utf8 };
TextForm FormOf(const QByteArray& bytes);
QByteArray TextFileBytes(const QString& text, TextForm form);
// Every character of the text is written as it is, in whichever form TextFileBytes picks: false
// only for a text that has no UTF-8 (a lone surrogate).
bool TextFileKeeps(const QString& text);

// While one lives, a write on this thread past the process's file-size limit (RLIMIT_FSIZE,
// "ulimit -f") fails with EFBIG and does not end the program, whatever the process does with
// SIGXFSZ: the signal is blocked on this thread meanwhile, and one that the writes raised is
// taken away before the thread's signal mask is put back (one that was pending before stays).
class FileSizeLimitGuard {
  public:
    FileSizeLimitGuard();
    ~FileSizeLimitGuard();
    FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
    FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

  private:
    sigset_t oldMask_{};
    bool pendingBefore_ = false;
};

// Writes the whole file or nothing: the bytes go to a temporary file in the same folder; every
// write, the sync to the disk (fsync) and the close are checked (a full disk, a file-size limit
// or a failing disk shows there), and only then does a rename put it in the target's place, with
// the old file's permissions. Where the file system offers it the temporary file has no name
// while it is written and synced (O_TMPFILE) and gets a short one of its own just before the
// rename, so that a program killed meanwhile leaves nothing behind; elsewhere it is created
// under that short name, which tells the machine, its boot and the process that wrote it, and
// such a save first removes the temporary files in that folder that a writer of this program
// left when it was killed (one of this machine whose process is gone, or of an earlier boot),
// never any other file. A file-size limit is a failed write, never the end of the program
// (FileSizeLimitGuard). On failure returns false, removes the temporary file, leaves the old
// file byte for byte as it was and puts a sentence that names the file, says the system's reason
// and what a user can do into *error. A target that exists but is no regular file (a folder, a
// device, a pipe), is marked read-only or may not be written by this user is not replaced; a
// symbolic link is kept and the file it names is replaced. *reason, when given, gets the reason
// alone ("the file is read-only", "No space left on device"), for a caller that says the failure
// in its own sentence.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         QString* reason = nullptr);

// Test seam: the call with which WriteFileAtomically makes the written bytes durable (fsync by
// default). Tests put in one that fails, as a failing disk or an NFS server over quota makes
// fsync fail; nullptr restores fsync. The program itself never calls this.
using FileSyncCall = int (*)(int fd);
void SetFileSyncForTests(FileSyncCall call);

// Test seam: false makes WriteFileAtomically use the named temporary file, as on a file system
// that offers no unnamed one; true (the default) restores the choice by the file system.
void AllowUnnamedTemporaryForTests(bool allowed);

// A kind of file the user chooses, with the most it may hold: far more than any real file of
// the kind, far less than what would stall the program or exhaust its memory.
struct UserFileKind {
    const char* name; // "a configuration file", as a message names it
    qint64 maxBytes;
    bool text = true; // a text file: a leading UTF-8 byte-order mark is no part of its text
    // For the program's own text files, the sentence that begins the refusal of a file that is
    // no text of the kind (NUL bytes, as in UTF-16 text or a binary file, or bytes that are not
    // UTF-8 after a UTF-8 byte-order mark); nullptr where the kind's reader judges that itself.
    const char* invalid = nullptr;
};
inline constexpr UserFileKind kConfigurationFileKind{"a configuration file", 256 * 1024, true,
                                                     "The configuration file is invalid."};
inline constexpr UserFileKind kProjectFileKind{"a project file", 64 * 1024, true,
                                               "The project file is invalid."};
inline constexpr UserFileKind kContrastTableFileKind{"a contrast table file", 256 * 1024, true,
                                                     "The contrast table file is invalid."};
inline constexpr UserFileKind kEdidFileKind{"an EDID file", 64 * 1024};
inline constexpr UserFileKind kFpgaImageKind{"an FPGA image", 64 * 1024 * 1024, false};

// Reads a whole file that the user chose (or that a file or setting names). Before a byte is
// read it refuses what is not a regular file (a pipe or a device would never end) and a file
// longer than the kind's limit; a file that grows past the limit while it is read is refused
// too, and so is a file of a kind with an `invalid` sentence that is no text of its kind. On
// failure returns false and puts a sentence naming the file into *error (*invalid, when given,
// tells whether the file was read but refused as no text of its kind). Of a text file the bytes
// come without the UTF-8 byte-order mark that many editors put at its start.
bool ReadUserFile(const QString& path, const UserFileKind& kind, QByteArray* bytes, QString* error,
                  bool* invalid = nullptr);

// What a window read from its file or last wrote into it: the file and a digest of its bytes. A
// window writes over only that: before it writes the file again it asks FileChangedSince, and a
// file that holds other bytes now (another window or program wrote it) is not written over
// unasked. The bytes tell, not the file's time, which two writes within one tick leave equal, and
// not its inode, which an editor that saves by renaming changes while the bytes may stay.
struct FileStamp {
    QString path;      // the file as the window names it; "" for none
    QByteArray digest; // SHA-256 of its bytes
};
FileStamp StampOf(const QString& path, const QByteArray& bytes);
// True when `path` is the stamped file (SameFile) and now holds other bytes than the stamp's, or
// no longer reads as `kind` at all (no regular file, past the kind's limit, no text of the kind).
// False for another file (a Save As under a new name), for no stamp, and for a file that no longer
// exists: it holds nothing that a write could lose.
bool FileChangedSince(const FileStamp& stamp, const QString& path, const UserFileKind& kind);

// The same reading of a text file, as text (FileText): UTF-8 after a leading byte-order mark,
// else code page 1252. *form, when given, tells which, for the writer of the same file; *stamp,
// when given, gets the stamp of the bytes read.
bool ReadUserText(const QString& path, const UserFileKind& kind, QString* text, QString* error,
                  TextForm* form = nullptr, bool* invalid = nullptr, FileStamp* stamp = nullptr);

// "256 KB", "64 MB", "1000 bytes": a size as the messages say it.
QString SizeText(qint64 bytes);

} // namespace zr4
