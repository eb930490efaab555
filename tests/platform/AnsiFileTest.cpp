#include "platform/AnsiFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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
    ASSERT_TRUE(ReadWholeFile(path, &read, &error));
    EXPECT_EQ(read, "second\r\n");

    // A folder that cannot be written: the old file stays as it was.
    if (geteuid() != 0) {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(WriteFileAtomically(path, "third", &error));
        EXPECT_TRUE(error.contains("a.txt"));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A target inside a missing folder fails with a message naming it.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("missing/b.txt"), "x", &error));
    EXPECT_TRUE(error.contains("b.txt"));
    ASSERT_TRUE(ReadWholeFile(path, &read, &error));
    EXPECT_EQ(read, "second\r\n");
    EXPECT_FALSE(ReadWholeFile(dir.filePath("none.txt"), &read, &error));
    EXPECT_EQ(error, QString("The file \"%1\" does not exist.").arg(dir.filePath("none.txt")));
}
