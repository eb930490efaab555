#include "platform/AnsiFile.h"

#include "platform/FileIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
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
    if (!StartsWithUtf8Mark(bytes))
        return FromAnsi(bytes);
    // Only the file's own mark is taken away: a text that itself starts with U+FEFF (a name in the
    // first line) keeps it, where QString::fromUtf8 would drop it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(bytes).sliced(kUtf8Mark.size()));
}

TextForm FormOf(const QByteArray& bytes) {
    return StartsWithUtf8Mark(bytes) ? TextForm::Utf8 : TextForm::Ansi;
}

QByteArray TextFileBytes(const QString& text, TextForm form) {
    if (form == TextForm::Ansi && FitsAnsi(text))
        return ToAnsi(text);
    return kUtf8Mark + text.toUtf8();
}

bool TextFileKeeps(const QString& text) {
    // Only half of a surrogate pair has no UTF-8.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

namespace {

// Why a whole file's bytes are no text that the program's text readers take, or the empty text.
// A NUL byte stands in no text of code page 1252 or UTF-8 but in every UTF-16 text of Latin
// letters and in binary files; read as code page 1252 they would give lines of rubbish that a
// save would then write over the file.
QString NoTextReason(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return QStringLiteral("starts with a UTF-16 byte-order mark");
    if (bytes.contains('\0'))
        return QStringLiteral("holds NUL bytes, as UTF-16 text and binary files do");
    if (StartsWithUtf8Mark(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoding itself, made into a text, tells whether every byte was UTF-8.
        [[maybe_unused]] const QString decoded = utf8(QByteArrayView(bytes).sliced(kUtf8Mark.size()));
        if (utf8.hasError())
            return QStringLiteral("starts with the UTF-8 byte-order mark but holds bytes that are no UTF-8");
    }
    return {};
}

// The refusal of a file of the kind that is no text of it: the kind's "invalid" sentence, then why.
QString NoTextError(const QString& path, const UserFileKind& kind, const QString& reason) {
    return QStringLiteral("%1 \"%2\" %3; the program reads text in code page 1252, or in UTF-8 after a "
                          "byte-order mark.")
        .arg(QString::fromLatin1(kind.invalid), path, reason);
}

} // namespace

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

// Who writes a named temporary file, in its name: this machine (with its process namespace),
// this boot and this process. A later save in the folder tells by it a file whose writer was
// killed before the rename (its process is gone, or the machine has started again since) from
// one that is being written, here or on another machine that shares the folder.
struct Writer {
    QByteArray machine; // six base-36 characters
    QByteArray boot;    // six base-36 characters; kUnknownBoot where the system does not tell
};
const QByteArray kUnknownBoot = "000000";
const QByteArray kTemporaryPrefix = ".zr4-";

QByteArray FirstLine(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readLine(256).trimmed();
}

QByteArray Base36Of(const QByteArray& text) {
    const QByteArray hash = QCryptographicHash::hash(text, QCryptographicHash::Sha1);
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | static_cast<unsigned char>(hash[i]);
    QByteArray out;
    for (int i = 0; i < 6; ++i, v /= 36)
        out += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
    return out == kUnknownBoot ? QByteArray("000001") : out;
}

const Writer& ThisWriter() {
    static const Writer writer = [] {
        char host[256] = {};
        (void)::gethostname(host, sizeof host - 1);
        char ns[128] = {};
        (void)::readlink("/proc/self/ns/pid", ns, sizeof ns - 1);
        const QByteArray boot = FirstLine("/proc/sys/kernel/random/boot_id");
        return Writer{Base36Of(FirstLine("/etc/machine-id") + '\n' + host + '\n' + ns),
                      boot.isEmpty() ? kUnknownBoot : Base36Of(boot)};
    }();
    return writer;
}

// A short name of its own in `folder`: ".zr4-", the machine and the boot, the process number and
// four random characters (at most 28 characters), so that a long target name does not make the
// temporary file's name longer than the file system allows.
QByteArray TemporaryName(const QByteArray& folder) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const Writer& me = ThisWriter();
    QByteArray candidate = folder + "/" + kTemporaryPrefix + me.machine + me.boot + "-" +
                           QByteArray::number(static_cast<qlonglong>(::getpid()), 36) + "-";
    for (int i = 0; i < 4; ++i)
        candidate += kLetters[QRandomGenerator::global()->bounded(36)];
    return candidate;
}

bool Base36(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    });
}

// Whether `name` is a temporary file of this program whose writer is gone: written on this
// machine, and in an earlier boot or by a process that no longer runs. Any other name, an old
// form of ours among them, is not ours to judge.
bool StaleTemporary(QByteArrayView name) {
    if (!name.startsWith(kTemporaryPrefix))
        return false;
    const QByteArrayView rest = name.sliced(kTemporaryPrefix.size());
    const qsizetype dash = rest.indexOf('-');
    const qsizetype lastDash = rest.lastIndexOf('-');
    if (dash != 12 || lastDash == dash || rest.size() - lastDash != 5)
        return false;
    const QByteArrayView machine = rest.first(6);
    const QByteArrayView boot = rest.sliced(6, 6);
    const QByteArrayView process = rest.sliced(13, lastDash - 13);
    if (!Base36(machine) || !Base36(boot) || !Base36(process) || process.size() > 7 ||
        !Base36(rest.sliced(lastDash + 1)))
        return false;
    const Writer& me = ThisWriter();
    if (machine != me.machine)
        return false;
    if (me.boot != kUnknownBoot && boot != me.boot)
        return true; // the machine has started again since: no process of then still runs
    bool ok = false;
    const qlonglong pid = QByteArray(process.data(), process.size()).toLongLong(&ok, 36);
    if (!ok || pid <= 0 || pid > (1 << 22) || pid == ::getpid())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes from `folder` the temporary files of this program whose writers were killed before
// their rename (only regular files under such a name; a link or a folder stays). Where unnamed
// temporary files are offered none is left, so this is for the other file systems.
void RemoveStaleTemporaries(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!StaleTemporary(QByteArrayView(entry->d_name)))
            continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            (void)::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir);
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

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, QString* reason) {
    // The sentence is made of the file's name, the reason and the advice.
    auto fail = [&](const QString& sentence, const QString& why) {
        if (error)
            *error = sentence.arg(QFileInfo(path).absoluteFilePath(), why);
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo target(FinalTarget(path));
    // A folder, a device or a pipe under that name is not replaced by a file.
    if (target.exists() && !target.isFile())
        return fail(QStringLiteral("Cannot write \"%1\": %2. Save under another name."),
                    QStringLiteral("it is not a regular file (a folder, a device or a pipe)"));
    // A file marked read-only is not replaced, even for a user whom the system would let do it;
    // nor is one this user may not write: the rename that the folder allows would take it over.
    // Every writer of the program keeps this one rule and says it in this one sentence.
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const bool mayNotWrite = target.exists() &&
                             ::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) != 0 &&
                             errno == EACCES;
    if (target.exists() && (!(target.permissions() & kAnyWrite) || mayNotWrite))
        return fail(QStringLiteral("Cannot write \"%1\": %2. Save under another name, or make the file "
                                   "writable first."),
                    QStringLiteral("the file is read-only"));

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
        if (!unnamed)
            RemoveStaleTemporaries(folder);
        const int fd = unnamed ? CreateUnnamedTemporary(folder) : CreateNamedTemporary(folder, &temporary);
        if (fd < 0) {
            if (unnamed)
                continue;
            return fail(
                QStringLiteral("Cannot write \"%1\": %2. Choose another folder or check its permissions."),
                SystemReason(errno));
        }
        auto giveUp = [&](int why, bool open) {
            if (open)
                ::close(fd);
            if (!temporary.isEmpty())
                ::unlink(temporary.constData());
            return fail(notWritten, SystemReason(why));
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
    return fail(notWritten, SystemReason(EIO)); // not reached: the named way always ends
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

namespace {

// The whole file, refused when its kind is one of the program's text files and it is no text.
bool ReadWholeText(const QString& path, const UserFileKind& kind, QByteArray* bytes, QString* error,
                   bool* invalid) {
    if (invalid)
        *invalid = false;
    if (!ReadWhole(path, kind, bytes, error))
        return false;
    if (!kind.invalid)
        return true;
    const QString reason = NoTextReason(*bytes);
    if (reason.isEmpty())
        return true;
    if (invalid)
        *invalid = true;
    if (error)
        *error = NoTextError(path, kind, reason);
    return false;
}

} // namespace

bool ReadUserFile(const QString& path, const UserFileKind& kind, QByteArray* bytes, QString* error,
                  bool* invalid) {
    QByteArray out;
    if (!ReadWholeText(path, kind, &out, error, invalid))
        return false;
    if (kind.text && StartsWithUtf8Mark(out))
        out.remove(0, kUtf8Mark.size());
    *bytes = std::move(out);
    return true;
}

FileStamp StampOf(const QString& path, const QByteArray& bytes) {
    return {path, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

bool FileChangedSince(const FileStamp& stamp, const QString& path, const UserFileKind& kind) {
    if (stamp.path.isEmpty() || !SameFile(stamp.path, path))
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
        return false;
    QByteArray bytes;
    if (!ReadWholeText(path, kind, &bytes, nullptr, nullptr))
        return true;
    return StampOf(path, bytes).digest != stamp.digest;
}

bool ReadUserText(const QString& path, const UserFileKind& kind, QString* text, QString* error,
                  TextForm* form, bool* invalid, FileStamp* stamp) {
    QByteArray bytes;
    if (!ReadWholeText(path, kind, &bytes, error, invalid))
        return false;
    if (form)
        *form = FormOf(bytes);
    if (stamp)
        *stamp = StampOf(path, bytes);
    *text = FileText(bytes);
    return true;
}

} // namespace zr4
