#include "platform/AnsiFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    // A file marked read-only is not replaced, even for a user whom the system would let do it.
    const QFileInfo target(path);
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && target.isFile() && !(target.permissions() & kAnyWrite)) {
        if (error)
            *error =
                QStringLiteral("Cannot write \"%1\": the file is read-only. Save under another name, or make "
                               "the file writable first.")
                    .arg(target.absoluteFilePath());
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2. Choose another folder or check its permissions.")
                         .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2. The old file, if any, is unchanged.")
                         .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("The file \"%1\" does not exist.").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace zr4
