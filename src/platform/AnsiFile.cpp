#include "platform/AnsiFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr4 {

namespace {
// Code points of bytes 0x80..0x9F in code page 1252; 0 marks the five unassigned bytes.
const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QByteArray ToAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        bool unassigned = u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0; // read back as themselves
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || unassigned) {
            out.append(static_cast<char>(u));
            continue;
        }
        char c = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] != 0 && kHigh[i] == u)
                c = static_cast<char>(0x80 + i);
        out.append(c);
    }
    return out;
}

QString FromAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

bool FitsAnsi(const QString& text) {
    return FromAnsi(ToAnsi(text)) == text;
}

namespace {
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
} // namespace

bool StartsWithUtf8Mark(const QByteArray& bytes) {
    return bytes.startsWith(kUtf8Mark);
}

QString FileText(const QByteArray& bytes) {
    if (StartsWithUtf8Mark(bytes))
        return QString::fromUtf8(bytes.constData() + kUtf8Mark.size(), bytes.size() - kUtf8Mark.size());
    return FromAnsi(bytes);
}

namespace {

sigset_t FileSizeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    return set;
}

bool FileSizeSignalPending() {
    sigset_t pending;
    sigemptyset(&pending);
    return ::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1;
}

} // namespace

// The signal mask is the thread's own, so blocking is safe while other threads run; a limit
// read beforehand (getrlimit) could change under the write, and a handler is the process's.
FileSizeLimitGuard::FileSizeLimitGuard() {
    pendingBefore_ = FileSizeSignalPending();
    const sigset_t set = FileSizeSignal();
    ::pthread_sigmask(SIG_BLOCK, &set, &oldMask_);
}

FileSizeLimitGuard::~FileSizeLimitGuard() {
    if (!pendingBefore_) {
        // A write past the limit left the signal pending on this thread: it is taken here, so
        // that it does not end the program once the mask is put back.
        const sigset_t set = FileSizeSignal();
        const timespec now{};
        while (FileSizeSignalPending() && ::sigtimedwait(&set, nullptr, &now) == SIGXFSZ) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}

namespace {

FileSyncCall g_fileSync = nullptr;
bool g_unnamedAllowed = true;

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a name stands for: a symbolic link is followed to the file it names (also when that
// does not exist yet), so that saving through a link replaces the file and keeps the link.
QString FinalTarget(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// A short name of its own in `folder` (".zr4-" and six characters): a long target name must not
// make the temporary file's name longer than the file system allows.
QByteArray TemporaryName(const QByteArray& folder) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray candidate = folder + "/.zr4-";
    for (int i = 0; i < 6; ++i)
        candidate += kLetters[QRandomGenerator::global()->bounded(36)];
    return candidate;
}

// Creates a new, empty file under a name of its own in `folder`.
int CreateNamedTemporary(const QByteArray& folder, QByteArray* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = TemporaryName(folder);
        int fd = -1;
        do
            fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) {
            *name = candidate;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Creates a file without a name in `folder`, or returns -1 where the file system (or the system)
// offers none.
int CreateUnnamedTemporary(const QByteArray& folder) {
#ifdef O_TMPFILE
    if (!g_unnamedAllowed)
        return -1;
    int fd = -1;
    do
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

// Gives the unnamed file open as `fd` a short name of its own in `folder`: through the process's
// view of its files, or, where that is not mounted, by the descriptor itself (which needs a
// privilege). False when neither works.
bool NameUnnamedTemporary(int fd, const QByteArray& folder, QByteArray* name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = TemporaryName(folder);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, candidate.constData(), AT_EMPTY_PATH) == 0)) {
            *name = candidate;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

void SetFileSyncForTests(FileSyncCall call) {
    g_fileSync = call;
}

void AllowUnnamedTemporaryForTests(bool allowed) {
    g_unnamedAllowed = allowed;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(FinalTarget(path));
    const QString shown = QFileInfo(path).absoluteFilePath();
    // A folder, a device or a pipe under that name is not replaced by a file.
    if (target.exists() && !target.isFile())
        return fail(QStringLiteral("Cannot write \"%1\": it is not a regular file (a folder, a device or a "
                                   "pipe). Save under another name.")
                        .arg(shown));
    // A file marked read-only is not replaced, even for a user whom the system would let do it.
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && !(target.permissions() & kAnyWrite))
        return fail(QStringLiteral("Cannot write \"%1\": the file is read-only. Save under another name, or "
                                   "make the file writable first.")
                        .arg(shown));

    // The bytes go to a temporary file beside the target; only once every write, the sync to
    // the disk and the close have succeeded does a rename put it in the target's place. A full
    // disk, a file-size limit or a failing disk (EIO at the sync) therefore leaves the old file
    // byte for byte.
    const FileSizeLimitGuard sizeLimitFails;
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    const QString notWritten = QStringLiteral("Cannot write \"%1\": %2. The old file, if any, is unchanged; "
                                              "free some space or choose another place, then save again.");
    // The new file gets the old one's permissions; a new file those that the user's umask gives.
    // A file system without permissions (a FAT stick) refuses the change; the bytes still count.
    struct stat old {};
    const bool keepMode = target.exists() && ::stat(finalName.constData(), &old) == 0;

    // First without a name, so that nothing is left behind when the program is killed before the
    // rename; where that cannot be had, or cannot be given a name at the end, under a name.
    for (const bool unnamed : {true, false}) {
        QByteArray temporary;
        const int fd = unnamed ? CreateUnnamedTemporary(folder) : CreateNamedTemporary(folder, &temporary);
        if (fd < 0) {
            if (unnamed)
                continue;
            return fail(
                QStringLiteral("Cannot write \"%1\": %2. Choose another folder or check its permissions.")
                    .arg(shown, SystemReason(errno)));
        }
        auto giveUp = [&](int reason, bool open) {
            if (open)
                ::close(fd);
            if (!temporary.isEmpty())
                ::unlink(temporary.constData());
            return fail(notWritten.arg(shown, SystemReason(reason)));
        };
        if (keepMode)
            (void)::fchmod(fd, old.st_mode & 07777);
        if (!WriteAll(fd, bytes))
            return giveUp(errno, true);
        if ((g_fileSync ? g_fileSync(fd) : ::fsync(fd)) != 0)
            return giveUp(errno, true);
        if (unnamed && !NameUnnamedTemporary(fd, folder, &temporary)) {
            ::close(fd); // the unnamed file goes with its descriptor
            continue;
        }
        if (::close(fd) != 0)
            return giveUp(errno, false);
        if (::rename(temporary.constData(), finalName.constData()) != 0)
            return giveUp(errno, false);
        // The rename itself reaches the disk with the folder; the file is in place whatever this
        // says.
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    return fail(notWritten.arg(shown, SystemReason(EIO))); // not reached: the named way always ends
}

QString SizeText(qint64 bytes) {
    constexpr qint64 kKB = 1024;
    constexpr qint64 kMB = 1024 * kKB;
    if (bytes >= kMB && bytes % kMB == 0)
        return QStringLiteral("%1 MB").arg(bytes / kMB);
    if (bytes >= kKB && bytes % kKB == 0)
        return QStringLiteral("%1 KB").arg(bytes / kKB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

namespace {

// The whole file as it is, byte-order mark included.
bool ReadWhole(const QString& path, const UserFileKind& kind, QByteArray* bytes, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString kindName = QString::fromLatin1(kind.name);
    const QString tooLarge = QStringLiteral("\"%1\" is too large for %2: it holds more than %3, the most %2 "
                                            "may hold. Choose another file.")
                                 .arg(path, kindName, SizeText(kind.maxBytes));
    // Opened without waiting, so that a pipe with no writer cannot block the open itself; what
    // was opened is then looked at, not the name, which another program could change meanwhile.
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT)
            return fail(QStringLiteral("The file \"%1\" does not exist.").arg(path));
        return fail(
            QStringLiteral("Cannot read \"%1\": %2.").arg(path, QString::fromLocal8Bit(std::strerror(e))));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(QStringLiteral("Cannot read \"%1\": %2.")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(st.st_mode))
        return fail(
            QStringLiteral("\"%1\" is not a regular file (it is a folder, a device or a pipe) and cannot "
                           "be read as %2. Choose another file.")
                .arg(path, kindName));
    if (st.st_size > kind.maxBytes)
        return fail(tooLarge);

    QByteArray out;
    out.resize(static_cast<qsizetype>(st.st_size) + 1); // one more: a file that grew shows it
    qint64 got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > kind.maxBytes)
                return fail(tooLarge);
            out.resize(std::min<qint64>(kind.maxBytes + 1, 2 * out.size() + 4096));
        }
        const ssize_t n = ::read(fd, out.data() + got, static_cast<std::size_t>(out.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(QStringLiteral("Cannot read \"%1\": %2.")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        if (n == 0)
            break;
        got += n;
    }
    if (got > kind.maxBytes)
        return fail(tooLarge);
    out.resize(static_cast<qsizetype>(got));
    *bytes = std::move(out);
    return true;
}

} // namespace

bool ReadUserFile(const QString& path, const UserFileKind& kind, QByteArray* bytes, QString* error) {
    QByteArray out;
    if (!ReadWhole(path, kind, &out, error))
        return false;
    if (kind.text && StartsWithUtf8Mark(out))
        out.remove(0, kUtf8Mark.size());
    *bytes = std::move(out);
    return true;
}

bool ReadUserText(const QString& path, const UserFileKind& kind, QString* text, QString* error, bool* utf8) {
    QByteArray bytes;
    if (!ReadWhole(path, kind, &bytes, error))
        return false;
    if (utf8)
        *utf8 = StartsWithUtf8Mark(bytes);
    *text = FileText(bytes);
    return true;
}

} // namespace zr4
