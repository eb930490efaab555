#include "platform/AnsiFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zr4;

namespace {

// Runs `body` in a child process of its own and returns how it ended (waitpid's status): what
// ends a process (a signal) cannot be seen from inside the test program. The child leaves with
// body's result and runs nothing of the parent's at its end.
int InChildProcess(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string Ending(int status) {
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")";
    return "left with " + std::to_string(WEXITSTATUS(status));
}

// A save of `path` in a child process that is killed during its sync, as a power cut or a kill
// would end it; returns how the child ended.
int SaveKilledDuringItsSync(const QString& path) {
    return InChildProcess([&] {
        SetFileSyncForTests([](int) {
            ::raise(SIGKILL);
            return 0;
        });
        QString why;
        WriteFileAtomically(path, QByteArray(70000, 'n'), &why);
        return 1;
    });
}

bool UnnamedFilesOffered(const QString& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

QString FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name).join(" ");
}

unsigned ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

volatile sig_atomic_t g_handled = 0;

} // namespace

TEST(AnsiFile, CodePage1252RoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    QString text = FromAnsi(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC)); // euro sign
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    EXPECT_EQ(ToAnsi(text), all);
    EXPECT_EQ(ToAnsi(QString::fromUtf8("\xE2\x82\xAC \xC3\xA9 \xE4\xB8\xAD")), QByteArray("\x80 \xE9 ?"));
}

TEST(AnsiFile, AtomicWriteReplacesOrKeepsOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "first\r\n", &error)) << error.toStdString();
    ASSERT_TRUE(WriteFileAtomically(path, "second\r\n", &error));
    QByteArray read;
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "second\r\n");

    // A folder that cannot be written: the old file stays as it was.
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(WriteFileAtomically(path, "third", &error));
        EXPECT_TRUE(error.contains("a.txt"));
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A target inside a missing folder fails with a message naming it.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("missing/b.txt"), "x", &error));
    EXPECT_TRUE(error.contains("b.txt"));
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "second\r\n");
    EXPECT_FALSE(ReadUserFile(dir.filePath("none.txt"), kConfigurationFileKind, &read, &error));
    EXPECT_EQ(error, QString("The file \"%1\" does not exist.").arg(dir.filePath("none.txt")));
}

// A full disk (here: a file-size limit) shows only when the buffered bytes are flushed; the
// write must fail there and leave the old file byte for byte.
TEST(AnsiFile, AWriteThatHitsAFullDiskFailsAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.txt");
    const QByteArray old(620, 'o');
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, old, &error));
    for (const qsizetype size : {qsizetype(300), qsizetype(100000)}) { // buffered, and written at once
        SCOPED_TRACE(size);
        bool written = true;
        {
            zr4::test::FileSizeLimit limit(200);
            written = WriteFileAtomically(path, QByteArray(size, 'n'), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.startsWith("Cannot write \"" + path + "\": ")) << error.toStdString();
        EXPECT_TRUE(error.contains("The old file, if any, is unchanged")) << error.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"cfg.txt"})
            << "no temporary file left";
    }
}

// A program started under a file-size limit ("ulimit -f", LimitFSIZE) gets SIGXFSZ from a write
// past it, whose default action ends the program. The writer turns the limit into a failed
// write whatever the process does with the signal: the program goes on, the old file stays, no
// temporary file is left, and no signal reaches the process later. A signal that was pending
// before the save is not the save's: it stays.
TEST(AnsiFile, AFileSizeLimitIsAFailedWriteWhateverTheSignalsSetUp) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.txt");
    const QByteArray old(620, 'o');
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, old, &error));
    enum class SetUp { DefaultAction, Ignored, Handler, BlockedAndPending };
    for (const SetUp setUp :
         {SetUp::DefaultAction, SetUp::Ignored, SetUp::Handler, SetUp::BlockedAndPending}) {
        SCOPED_TRACE(static_cast<int>(setUp));
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
            const int status = InChildProcess([&] {
                struct sigaction action {};
                action.sa_handler = setUp == SetUp::Ignored   ? SIG_IGN
                                    : setUp == SetUp::Handler ? +[](int) { g_handled = 1; }
                                                              : SIG_DFL;
                ::sigaction(SIGXFSZ, &action, nullptr);
                sigset_t xfsz;
                sigemptyset(&xfsz);
                sigaddset(&xfsz, SIGXFSZ);
                ::pthread_sigmask(setUp == SetUp::BlockedAndPending ? SIG_BLOCK : SIG_UNBLOCK, &xfsz,
                                  nullptr);
                if (setUp == SetUp::BlockedAndPending)
                    ::raise(SIGXFSZ);
                AllowUnnamedTemporaryForTests(unnamed);
                rlimit limit{};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 200;
                ::setrlimit(RLIMIT_FSIZE, &limit);
                QString why;
                const bool written = WriteFileAtomically(path, QByteArray(100000, 'n'), &why);
                if (written)
                    return 10;
                if (!why.startsWith("Cannot write \"" + path + "\": ") ||
                    !why.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                    return 11;
                sigset_t pending;
                ::sigpending(&pending);
                if (sigismember(&pending, SIGXFSZ) != (setUp == SetUp::BlockedAndPending ? 1 : 0))
                    return 12;
                if (g_handled)
                    return 13;
                // Nothing is left to reach the process once the signal may come through.
                ::pthread_sigmask(SIG_UNBLOCK, &xfsz, nullptr);
                return setUp == SetUp::BlockedAndPending ? 14 : 0; // a pending default action ends it here
            });
            if (setUp == SetUp::BlockedAndPending)
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
                    << "the signal pending before the save was taken away: " << Ending(status);
            else
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Ending(status);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old);
            EXPECT_EQ(FilesIn(dir.path()), "cfg.txt") << "no temporary file left";
        }
    }
}

// A save killed while its bytes are synced to the disk (a long sync on a slow or failing disk,
// then the user or the session ends the program) leaves the old file and nothing else: the
// temporary file has no name until just before the rename. Other files in the folder, whatever
// their names, stay.
TEST(AnsiFile, ASaveKilledDuringItsSyncLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    if (!UnnamedFilesOffered(dir.path()))
        GTEST_SKIP() << "the file system of " << dir.path().toStdString() << " offers no unnamed files";
    const QString path = dir.filePath("cfg.txt");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "old\r\n", &error));
    QFile someoneElses(dir.filePath(".zr4-keep00"));
    ASSERT_TRUE(someoneElses.open(QIODevice::WriteOnly));
    someoneElses.close();
    for (int save = 0; save < 3; ++save) {
        const int status = SaveKilledDuringItsSync(path);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << Ending(status);
    }
    EXPECT_EQ(FilesIn(dir.path()), ".zr4-keep00 cfg.txt");
    QByteArray read;
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "old\r\n");

    // The next save works as ever, and keeps the file's permissions.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteFileAtomically(path, "new\r\n", &error)) << error.toStdString();
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "new\r\n");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(FilesIn(dir.path()), ".zr4-keep00 cfg.txt");
}

// Where the file system offers no unnamed file, the named temporary file does the same work.
TEST(AnsiFile, TheNamedTemporaryFileSavesWhereNoUnnamedOneIsOffered) {
    QTemporaryDir dir;
    AllowUnnamedTemporaryForTests(false);
    struct Restore {
        ~Restore() { AllowUnnamedTemporaryForTests(true); }
    } restore;
    const QString path = dir.filePath("cfg.txt");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "first\r\n", &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(WriteFileAtomically(path, "second\r\n", &error)) << error.toStdString();
    QByteArray read;
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "second\r\n");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(FilesIn(dir.path()), "cfg.txt");
}

// Where no unnamed file is offered (a FUSE or network file system), a save killed during its sync
// leaves its whole named temporary file; the next save in that folder removes it, since its name
// tells that this machine wrote it and that its process is gone. A temporary file of a writer
// that still runs, one of another machine, an old-style name and any other file stay.
TEST(AnsiFile, ATemporaryFileLeftByAKilledSaveIsRemovedByTheNextSave) {
    QTemporaryDir dir;
    AllowUnnamedTemporaryForTests(false);
    struct Restore {
        ~Restore() { AllowUnnamedTemporaryForTests(true); }
    } restore;
    const QString path = dir.filePath("cfg.txt");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "old\r\n", &error));
    const int status = SaveKilledDuringItsSync(path);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << Ending(status);
    const QStringList left = QDir(dir.path()).entryList({".zr4-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1) << FilesIn(dir.path()).toStdString();
    const QString stale = left[0];
    EXPECT_LE(stale.size(), 28);
    EXPECT_EQ(QFileInfo(dir.filePath(stale)).size(), 70000) << "a whole copy";

    // ".zr4-" machine(6) boot(6) "-" process "-" four characters.
    const QStringList parts = stale.mid(5).split('-');
    ASSERT_EQ(parts.size(), 3);
    const QString running = ".zr4-" + parts[0] + "-" + QString::number(::getppid(), 36) + "-abcd";
    const QString elsewhere = ".zr4-zzzzzz" + parts[0].mid(6) + "-" + parts[1] + "-abcd";
    for (const QString& name : {running, elsewhere, QString(".zr4-keep00"), QString(".zr4-notes.txt")}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(".zr4-" + parts[0] + "-" + parts[1] + "-dir0"));

    ASSERT_TRUE(WriteFileAtomically(path, "new\r\n", &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(stale)));
    for (const QString& name : {running, elsewhere, QString(".zr4-keep00"), QString(".zr4-notes.txt"),
                                ".zr4-" + parts[0] + "-" + parts[1] + "-dir0"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    QByteArray read;
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "new\r\n");
}

// The temporary file has a short name of its own: a file whose name is as long as the file
// system allows is saved again and again. The new file keeps the old one's permissions, and a
// symbolic link stays a link to the file it names.
TEST(AnsiFile, ASaveReplacesFilesOfTheLongestNameKeepingPermissionsAndLinks) {
    QTemporaryDir dir;
    const QString longName = dir.filePath(QString(251, 'n') + ".txt");
    ASSERT_EQ(QFileInfo(longName).fileName().toUtf8().size(), 255);
    const QString link = dir.filePath("link.txt");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(longName, "first\r\n", &error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(longName, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::link(longName, link));
    for (const QString& path : {longName, link}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(WriteFileAtomically(path, "again " + path.toUtf8(), &error)) << error.toStdString();
        QByteArray read;
        ASSERT_TRUE(ReadUserFile(longName, kConfigurationFileKind, &read, &error));
        EXPECT_EQ(read, "again " + path.toUtf8());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(longName).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
            << "no temporary file left";
    }
}

// A disk that fails at the sync (EIO, as a failing disk or an NFS server over quota reports it)
// fails the save: the old file stays byte for byte, the temporary file goes, and the box says why.
TEST(AnsiFile, ASyncThatFailsFailsTheSaveAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cfg.txt");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "old\r\n", &error));
    struct FailingSync {
        FailingSync() {
            SetFileSyncForTests([](int) {
                errno = EIO;
                return -1;
            });
        }
        ~FailingSync() { SetFileSyncForTests(nullptr); }
    };
    {
        FailingSync failing;
        EXPECT_FALSE(WriteFileAtomically(path, "new\r\n", &error));
    }
    EXPECT_EQ(error,
              "Cannot write \"" + path + "\": " + QString::fromLocal8Bit(std::strerror(EIO)) +
                  ". The old file, if any, is unchanged; free some space or choose another place, then "
                  "save again.");
    QByteArray read;
    ASSERT_TRUE(ReadUserFile(path, kConfigurationFileKind, &read, &error));
    EXPECT_EQ(read, "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"cfg.txt"});
}

TEST(AnsiFile, OnlyARegularFileWithinTheKindsLimitIsRead) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString notRegular =
        "\"%1\" is not a regular file (it is a folder, a device or a pipe) and cannot be "
        "read as a project file. Choose another file.";
    QByteArray read = "untouched";
    QString error;
    for (const QString& path : {pipe, QString("/dev/zero"), dir.path()}) {
        EXPECT_FALSE(ReadUserFile(path, kProjectFileKind, &read, &error));
        EXPECT_EQ(error, notRegular.arg(path));
    }
    EXPECT_EQ(read, "untouched");

    // At the limit it is read; one byte more and it is refused before it is read.
    const QString atLimit = dir.filePath("big.zrp");
    QFile f(atLimit);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(QByteArray(kProjectFileKind.maxBytes, 'x')), kProjectFileKind.maxBytes);
    f.close();
    ASSERT_TRUE(ReadUserFile(atLimit, kProjectFileKind, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.size(), kProjectFileKind.maxBytes);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_EQ(f.write("x"), 1);
    f.close();
    EXPECT_FALSE(ReadUserFile(atLimit, kProjectFileKind, &read, &error));
    EXPECT_EQ(error,
              "\"" + atLimit +
                  "\" is too large for a project file: it holds more than 64 KB, the most a project file "
                  "may hold. Choose another file.");

    // Nor is a pipe, a device or a folder replaced by a written file.
    for (const QString& path : {pipe, dir.path()}) {
        EXPECT_FALSE(WriteFileAtomically(path, "x", &error));
        EXPECT_EQ(error,
                  "Cannot write \"" + QFileInfo(path).absoluteFilePath() +
                      "\": it is not a regular file (a folder, a device or a pipe). Save under another "
                      "name.");
    }
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// Many editors start a "UTF-8" file with a byte-order mark: every text file is read past it, only
// at its start; an FPGA image is bytes and keeps it.
TEST(AnsiFile, ATextFileIsReadPastALeadingByteOrderMark) {
    QTemporaryDir dir;
    const QByteArray bom("\xEF\xBB\xBF");
    const struct {
        const char* name;
        QByteArray content, read;
        const UserFileKind* kind;
    } cases[] = {
        {"a.txt", bom + "ZR4 ICA=0\r\n", "ZR4 ICA=0\r\n", &kConfigurationFileKind},
        {"a.zrp", bom + "empty\r\n", "empty\r\n", &kProjectFileKind},
        {"a.cts", bom + "[ZR4 Contrast Table 1]", "[ZR4 Contrast Table 1]", &kContrastTableFileKind},
        {"e.txt", bom + "00 01", "00 01", &kEdidFileKind},
        {"only.txt", bom, "", &kConfigurationFileKind},
        {"twice.txt", bom + bom + "x", bom + "x", &kConfigurationFileKind},
        {"inside.txt", "x" + bom, "x" + bom, &kConfigurationFileKind},
        {"short.txt", "\xEF\xBB", "\xEF\xBB", &kConfigurationFileKind},
        {"image.bin", bom + "\x01", bom + "\x01", &kFpgaImageKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QString error;
        ASSERT_TRUE(WriteFileAtomically(path, c.content, &error)) << error.toStdString();
        QByteArray read;
        ASSERT_TRUE(ReadUserFile(path, *c.kind, &read, &error)) << error.toStdString();
        EXPECT_EQ(read, c.read);
    }
}

// A byte-order mark declares the text UTF-8: what follows it is read as UTF-8, so "é" stays "é".
// Without the mark a file is code page 1252, as ever; the mark counts only at the start.
TEST(AnsiFile, TextAfterAByteOrderMarkIsUtf8) {
    const QByteArray bom("\xEF\xBB\xBF");
    const QString cafe = QString::fromUtf8("/home/u/caf\xC3\xA9 \xE4\xB8\xAD.txt");
    EXPECT_EQ(FileText(bom + cafe.toUtf8()), cafe);
    EXPECT_EQ(FileText("/home/u/caf\xE9 \x80.txt"),
              QString::fromUtf8("/home/u/caf\xC3\xA9 \xE2\x82\xAC.txt"));
    EXPECT_EQ(FileText("x" + bom), FromAnsi("x" + bom));
    EXPECT_EQ(FileText(bom), QString());

    QTemporaryDir dir;
    const QString path = dir.filePath("p.zrp");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, bom + cafe.toUtf8() + "\r\n", &error));
    QString text;
    TextForm form = TextForm::Ansi;
    ASSERT_TRUE(ReadUserText(path, kProjectFileKind, &text, &error, &form)) << error.toStdString();
    EXPECT_EQ(text, cafe + "\r\n");
    EXPECT_EQ(form, TextForm::Utf8);
    ASSERT_TRUE(WriteFileAtomically(path, "caf\xE9\r\n", &error));
    ASSERT_TRUE(ReadUserText(path, kProjectFileKind, &text, &error, &form));
    EXPECT_EQ(text, QString::fromUtf8("caf\xC3\xA9\r\n"));
    EXPECT_EQ(form, TextForm::Ansi);
    EXPECT_FALSE(ReadUserText(dir.path(), kProjectFileKind, &text, &error));
}

// A file of the program's own text kinds that is no text of code page 1252 or UTF-8 (UTF-16, with
// or without its mark, a binary file, bytes that are no UTF-8 after a UTF-8 mark) is refused as
// invalid, with the kind's own sentence; other kinds (an EDID file, an FPGA image) are judged by
// their readers.
TEST(AnsiFile, AFileThatIsNoTextOfItsKindIsInvalid) {
    QTemporaryDir dir;
    QByteArray utf16;
    for (char c : QByteArray("empty\r\nempty\r\n"))
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"le.zrp", "\xFF\xFE" + utf16, "starts with a UTF-16 byte-order mark"},
        {"be.zrp", "\xFE\xFF" + utf16.mid(1) + '\0', "starts with a UTF-16 byte-order mark"},
        {"nomark.zrp", utf16, "holds NUL bytes, as UTF-16 text and binary files do"},
        {"binary.zrp",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\0",
                    9),
         "holds NUL bytes, as UTF-16 text and binary files do"},
        {"stray.zrp", "\xEF\xBB\xBF/home/caf\xE9.txt\r\n",
         "starts with the UTF-8 byte-order mark but holds bytes that are no UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        QString error;
        ASSERT_TRUE(WriteFileAtomically(path, c.bytes, &error));
        for (const UserFileKind* kind :
             {&kProjectFileKind, &kConfigurationFileKind, &kContrastTableFileKind}) {
            QString text;
            bool invalid = false;
            EXPECT_FALSE(ReadUserText(path, *kind, &text, &error, nullptr, &invalid));
            EXPECT_TRUE(invalid);
            EXPECT_EQ(error,
                      QString::fromLatin1(kind->invalid) + " \"" + path + "\" " + c.why +
                          "; the program reads text in code page 1252, or in UTF-8 after a byte-order mark.");
            QByteArray bytes;
            invalid = false;
            EXPECT_FALSE(ReadUserFile(path, *kind, &bytes, &error, &invalid));
            EXPECT_TRUE(invalid);
        }
        QByteArray bytes;
        bool invalid = true;
        EXPECT_TRUE(ReadUserFile(path, kFpgaImageKind, &bytes, &error, &invalid));
        EXPECT_FALSE(invalid);
        EXPECT_TRUE(ReadUserFile(path, kEdidFileKind, &bytes, &error));
    }
    // A file that cannot be read is no invalid file.
    QString text;
    QString error;
    bool invalid = true;
    EXPECT_FALSE(ReadUserText(dir.filePath("none.zrp"), kProjectFileKind, &text, &error, nullptr, &invalid));
    EXPECT_FALSE(invalid);
}

// One rule for every writer: a file read with a UTF-8 mark is written with it; a file read
// without one, or a new file, stays code page 1252 byte for byte while its whole text fits, and
// becomes UTF-8 with its mark as soon as one character does not, so that every text comes back.
TEST(AnsiFile, AFileIsWrittenInTheFormItWasReadOrInUtf8WhenCodePage1252CannotKeepIt) {
    const QByteArray mark("\xEF\xBB\xBF");
    const QString lodz = QString::fromUtf8("\xC5\x82\xC3\xB3"
                                           "d\xC5\xBA"
                                           "2.txt\r\n");
    const QString documents = QString::fromUtf8("/home/u/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5"
                                                "\xD0\xBD\xD1\x82\xD1\x8B/t.txt\r\n");
    const QString cafe = QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xC2\x81\r\n");
    const struct {
        const char* what;
        QString text;
        TextForm form;
        QByteArray bytes;
    } cases[] = {
        {"fits, read without a mark", cafe, TextForm::Ansi, "caf\xE9 \x80 \x81\r\n"},
        {"fits, read with a mark", cafe, TextForm::Utf8, mark + cafe.toUtf8()},
        {"Polish, read without a mark", lodz, TextForm::Ansi, mark + lodz.toUtf8()},
        {"Cyrillic, read without a mark", documents, TextForm::Ansi, mark + documents.toUtf8()},
        {"Cyrillic, read with a mark", documents, TextForm::Utf8, mark + documents.toUtf8()},
        {"one character past the code page", cafe + QChar(0x0100), TextForm::Ansi,
         mark + (cafe + QChar(0x0100)).toUtf8()},
        {"a text that starts with U+FEFF", QChar(0xFEFF) + QStringLiteral("p.txt\r\n"), TextForm::Ansi,
         mark + mark + "p.txt\r\n"},
        {"a pair of surrogates", QString::fromUtf8("\xF0\x9F\x98\x80.txt\r\n"), TextForm::Ansi,
         mark + "\xF0\x9F\x98\x80.txt\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = TextFileBytes(c.text, c.form);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_TRUE(TextFileKeeps(c.text));
        EXPECT_EQ(FileText(bytes), c.text) << "read back the same";

        QTemporaryDir dir;
        const QString path = dir.filePath("t.txt");
        QString error;
        ASSERT_TRUE(WriteFileAtomically(path, bytes, &error));
        QString text;
        TextForm form = TextForm::Ansi;
        ASSERT_TRUE(ReadUserText(path, kProjectFileKind, &text, &error, &form)) << error.toStdString();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(TextFileBytes(text, form), bytes) << "written again unchanged";
    }
    // Only a text without UTF-8 (half of a surrogate pair) cannot be kept by any form.
    for (const QString& half : {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
                                QString(QChar(0xDC00)), QStringLiteral("a") + QChar(0xD83D)})
        EXPECT_FALSE(TextFileKeeps(half));
}

TEST(AnsiFile, SizesAreSaidInTheirLargestWholeUnit) {
    EXPECT_EQ(SizeText(64 * 1024), "64 KB");
    EXPECT_EQ(SizeText(64 * 1024 * 1024), "64 MB");
    EXPECT_EQ(SizeText(1000), "1000 bytes");
    EXPECT_EQ(SizeText(1536 * 1024), "1536 KB");
}

// A stamp tells whether its file still holds the bytes read or written: by the bytes, so that the
// same bytes saved by renaming, or other bytes of the same size within the same tick, tell right.
// A file that is gone holds nothing a write could lose, and another file is not the stamp's.
TEST(AnsiFile, AStampTellsWhetherItsFileStillHoldsItsBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    const auto write = [](const QString& p, const QByteArray& bytes) {
        QString why;
        EXPECT_TRUE(WriteFileAtomically(p, bytes, &why)) << why.toStdString();
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        QString asked; // the path the writer means to write; the stamped one when empty
        bool changed;
    };
    const Case cases[] = {
        {"untouched", [] {}, {}, false},
        {"the same bytes under a new inode", [&] { write(path, "gain 0\r\n"); }, {}, false},
        {"other bytes of the same size", [&] { write(path, "gain 7\r\n"); }, {}, true},
        {"written in place",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("x");
         },
         {},
         true},
        {"grown past the kind's limit",
         [&] { write(path, QByteArray(kConfigurationFileKind.maxBytes + 1, 'x')); },
         {},
         true},
        {"no text of its kind any more", [&] { write(path, QByteArray("g\0a", 3)); }, {}, true},
        {"a folder now",
         [&] {
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QDir(dir.path()).mkdir("a.txt"));
         },
         {},
         true},
        {"gone", [&] { ASSERT_TRUE(QFile::remove(path)); }, {}, false},
        {"another file", [&] { write(dir.filePath("b.txt"), "other\r\n"); }, dir.filePath("b.txt"), false},
        {"the same file by another name", [&] { write(path, "gain 7\r\n"); }, dir.filePath("./sub/../a.txt"),
         true},
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path).removeRecursively();
        QFile::remove(path);
        write(path, "gain 0\r\n");
        QString text;
        QString why;
        FileStamp stamp;
        ASSERT_TRUE(ReadUserText(path, kConfigurationFileKind, &text, &why, nullptr, nullptr, &stamp));
        EXPECT_FALSE(FileChangedSince(stamp, path, kConfigurationFileKind));
        c.change();
        EXPECT_EQ(FileChangedSince(stamp, c.asked.isEmpty() ? path : c.asked, kConfigurationFileKind),
                  c.changed);
        EXPECT_EQ(FileChangedSince(StampOf(path, "gain 0\r\n"), c.asked.isEmpty() ? path : c.asked,
                                   kConfigurationFileKind),
                  c.changed)
            << "a write's stamp is the read's";
    }
    EXPECT_FALSE(FileChangedSince(FileStamp(), path, kConfigurationFileKind)) << "no stamp";
}
