#include "platform/AnsiFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zr4;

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
    ASSERT_TRUE(f.resize(kProjectFileKind.maxBytes));
    f.close();
    ASSERT_TRUE(ReadUserFile(atLimit, kProjectFileKind, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.size(), kProjectFileKind.maxBytes);
    ASSERT_TRUE(f.resize(kProjectFileKind.maxBytes + 1));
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

TEST(AnsiFile, SizesAreSaidInTheirLargestWholeUnit) {
    EXPECT_EQ(SizeText(64 * 1024), "64 KB");
    EXPECT_EQ(SizeText(64 * 1024 * 1024), "64 MB");
    EXPECT_EQ(SizeText(1000), "1000 bytes");
    EXPECT_EQ(SizeText(1536 * 1024), "1536 KB");
}
