/*
 * Helpers that write table files for the shell tests and make a file unreadable for one scope.
 * Configuration files are written either through WriteConnectionFileTo or as raw CR LF lines
 * through WriteFileAtomically, and ReplaceSyncLine patches the bytes that FileBytes reads back.
 * UnreadableFile changes permissions, and under root also the file-system identity, in its
 * constructor, and puts both back in its destructor.
 */
#include "ProjectTestSupport.h"

#include "platform/AnsiFile.h"
#include "shell/ConnectionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace zr4::test {

clsQYModuleProperties ValidTable() {
    clsQYModuleProperties m;
    m.InputHTotal(0, "1344");
    m.InputHActive(0, "1024");
    m.InputHPulseWidth(0, "136");
    m.InputHBackPorch(0, "160");
    m.InputVTotal(0, "806");
    m.InputVActive(0, "768");
    m.InputVPulseWidth(0, "6");
    m.InputVBackPorchOdd(0, "29");
    m.InputLineTime(0, "20.677");
    m.OutputHTotal(0, "1344");
    m.OutputHActive(0, "1024");
    m.OutputHPulseWidth(0, "136");
    m.OutputHBackPorch(0, "160");
    m.OutputVTotal(0, "806");
    m.OutputVActive(0, "768");
    m.OutputVPulseWidth(0, "6");
    m.OutputVBackPorch(0, "29");
    m.OutputPixelClock(0, "65");
    return m;
}

void WriteConfigFile(const QString& path, const clsQYModuleProperties& module, bool oldStyle) {
    WriteConnectionFileTo(path, module, oldStyle);
}

void ReplaceSyncLine(const QString& path, const std::string& line) {
    QByteArray bytes = FileBytes(path);
    const qsizetype start = bytes.indexOf("ZR4 OSYNC=");
    ASSERT_GE(start, 0) << path.toStdString();
    // The end is the next CR LF after the match, so the line's own CR LF stays: "ZR4 OSYNC=RATIO 1
    // 2\r\n" becomes `line` followed by "\r\n".
    const qsizetype end = bytes.indexOf("\r\n", start);
    bytes.replace(start, end - start, QByteArray::fromStdString(line));
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error.toStdString();
}

void WriteLines(const QString& path, const std::vector<std::string>& lines) {
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += ToAnsi(QString::fromStdString(line)) + "\r\n";
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << error.toStdString();
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

UnreadableFile::UnreadableFile(const QString& path)
    : path_(path), folder_(QFileInfo(path).absolutePath()),
      folderPermissions_(static_cast<int>(QFile::permissions(folder_))) {
    // Leaves only the owner's write bit, so the owner can no longer read the file.
    EXPECT_TRUE(QFile::setPermissions(path_, QFileDevice::WriteOwner));
    if (geteuid() == 0) {
        // The other files of the folder stay readable for "nobody" (files written whole are
        // created for their owner only).
        QFile::setPermissions(folder_, QFile::permissions(folder_) | QFileDevice::ExeOther);
        for (const QFileInfo& other : QDir(folder_).entryInfoList(QDir::Files))
            if (other.absoluteFilePath() != QFileInfo(path_).absoluteFilePath())
                QFile::setPermissions(other.absoluteFilePath(), other.permissions() | QFileDevice::ReadOther);
        // The group goes too: root's group would otherwise be judged by the group bits.
        constexpr uid_t kNobody = 65534;
        // The group goes first, while the file-system user is still root.
        setfsgid(kNobody);
        setfsuid(kNobody);
        // setfsuid returns the previous file-system user, so this repeated call gives 65534 back
        // only if the first call took effect.
        asNobody_ = static_cast<uid_t>(setfsuid(kNobody)) == kNobody;
        EXPECT_TRUE(asNobody_) << "could not drop the file-system user";
    }
    QFile probe(path_);
    EXPECT_FALSE(probe.open(QIODevice::ReadOnly)) << "the file is still readable";
}

UnreadableFile::~UnreadableFile() {
    if (asNobody_) {
        // The user is restored before the group, the reverse of the constructor's order, and
        // before the permissions, which are then changed as root again.
        setfsuid(0);
        setfsgid(0);
    }
    // The file gets read and write for its owner; the folder gets back exactly what the
    // constructor saved.
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(folder_, QFileDevice::Permissions(folderPermissions_));
}

} // namespace zr4::test
