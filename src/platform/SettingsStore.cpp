#include "platform/SettingsStore.h"

#include "platform/AnsiFile.h"
#include "platform/Dialogs.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <sys/stat.h>

namespace zr4 {

namespace {

// Where QSettings keeps the organisation "Kelvor", application "ZR4" for the user.
QString UserSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Kelvor/ZR4.conf");
}

// Something is there but it is no regular file (a pipe, a device, a folder): reading it could
// wait for ever (a pipe without a writer) or never end (a device), and writing it would not keep
// anything. The name is looked at without being opened.
bool NoRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Another writer holds the settings' lock for the few milliseconds of its write; one that holds
// it longer is waited for no longer than this.
constexpr int kLockWaitMs = 5000;

// Far more than the program's few settings, far less than what would stall it.
constexpr UserFileKind kSettingsFileKind{"the settings file", 4 * 1024 * 1024, false};

// The file's bytes as they are now: a file that is missing reads as no bytes; one that is there
// but cannot be read (or is no regular file) as nothing at all.
std::optional<QByteArray> FileBytesNow(const QString& path, bool* exists) {
    *exists = QFileInfo::exists(path);
    if (!*exists)
        return QByteArray();
    QByteArray bytes;
    QString error;
    if (!ReadUserFile(path, kSettingsFileKind, &bytes, &error))
        return std::nullopt;
    return bytes;
}

// What the file holds, read by QSettings, so that a file written by hand reads as ever.
bool ReadSettingsFile(const QString& path, QMap<QString, QVariant>* values) {
    values->clear();
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() == QSettings::AccessError)
        return false;
    for (const QString& key : file.allKeys())
        values->insert(key, file.value(key));
    return true;
}

// A key or a group's name as QSettings writes it into an INI file: letters, digits, "_", "-" and
// "." as they are, "/" (a group inside the section) as "\", any other character as %XX or %UXXXX.
void EscapedKey(const QString& key, QByteArray& out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if (u == '/') {
            out += '\\';
        } else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                   u == '-' || u == '.') {
            out += static_cast<char>(u);
        } else if (u <= 0xFF) {
            out += '%';
            out += kHex[u / 16];
            out += kHex[u % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(u >> shift) & 0xF];
        }
    }
}

// A text value as QSettings writes it: control characters, "\" and '"' escaped, other characters
// in UTF-8, and the whole in quotes when it holds ";", "," or "=" or starts or ends with a blank.
// The text of a value that holds bytes (a QByteArray, a streamed value) is one character per
// byte, and there every character from 0x7F on is escaped too, as QSettings does.
void EscapedText(const QString& text, QByteArray& out, bool bytes = false) {
    const qsizetype start = out.size();
    bool quotes = false;
    bool escapeNextHexDigit = false; // after \x.. a hexadecimal digit would be read as part of it
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == ';' || u == ',' || u == '=')
            quotes = true;
        const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (escapeNextHexDigit && hexDigit) {
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeNextHexDigit = false;
        switch (u) {
        case 0:
            out += "\\0";
            escapeNextHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(u);
            break;
        default:
            if (u <= 0x1F || (bytes && u >= 0x7F)) {
                out += "\\x" + QByteArray::number(u, 16);
                escapeNextHexDigit = true;
            } else if (u < 0x80) {
                out += static_cast<char>(u);
            } else {
                // A surrogate pair goes whole into UTF-8.
                const bool pair =
                    text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
                out += text.mid(i, pair ? 2 : 1).toUtf8();
                if (pair)
                    ++i;
            }
        }
    }
    if (quotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value's text before escaping, as QSettings writes it, so that a value read from a file written
// by hand or by QSettings (a rectangle, a byte array, a streamed value) is written back as the
// same value. A text that starts with "@" gets a second one, since "@" starts QSettings' own forms.
// *bytes tells a text of one character per byte.
QString ValueText(const QVariant& value, bool* bytes) {
    *bytes = false;
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        *bytes = true;
        return QStringLiteral("@ByteArray(") + QLatin1StringView(value.toByteArray()) + QLatin1Char(')');
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.startsWith('@'))
            text.prepend('@');
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(size.width()).arg(size.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(p.x()).arg(p.y());
    }
    default: {
        const bool dateTime = value.metaType().id() == QMetaType::QDateTime;
        QByteArray streamed;
        {
            QDataStream stream(&streamed, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        *bytes = true;
        return (dateTime ? QStringLiteral("@DateTime(") : QStringLiteral("@Variant(")) +
               QLatin1StringView(streamed) + QLatin1Char(')');
    }
    }
}

void EscapedValue(const QVariant& value, QByteArray& out) {
    const int type = value.metaType().id();
    bool bytes = false;
    if (type != QMetaType::QStringList && type != QMetaType::QVariantList) {
        const QString text = ValueText(value, &bytes);
        EscapedText(text, out, bytes);
        return;
    }
    const QVariantList list = value.toList();
    if (list.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ", ";
        const QString text = ValueText(list[i], &bytes);
        EscapedText(text, out, bytes);
    }
}

} // namespace

QByteArray SettingsFileBytes(const QMap<QString, QVariant>& values) {
    // The keys outside a group go into "[General]", each group's into a section of its name.
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf('/');
        if (slash < 0)
            sections[QString()].insert(it.key(), it.value());
        else
            sections[it.key().left(slash)].insert(it.key().mid(slash + 1), it.value());
    }
    QByteArray out;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray name;
        EscapedKey(section.key(), name);
        if (name.isEmpty())
            name = "General";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            name = "%General"; // a group of that name, not the keys outside a group
        out += "[" + name + "]\n";
        for (auto it = section->cbegin(); it != section->cend(); ++it) {
            EscapedKey(it.key(), out);
            out += '=';
            EscapedValue(it.value(), out);
            out += '\n';
        }
    }
    return out;
}

SettingsStore::SettingsStore() : SettingsStore(UserSettingsFile()) {}

SettingsStore::SettingsStore(const QString& iniFile) {
    if (!NoRegularFile(iniFile)) {
        file_ = iniFile;
        bool exists = false;
        const std::optional<QByteArray> bytes = FileBytesNow(file_, &exists);
        // A file that cannot be read starts the run with the defaults; its first write tries to
        // read it again and, failing, says so and leaves it as it is.
        if (bytes && (!exists || ReadSettingsFile(file_, &values_))) {
            disk_ = values_;
            diskBytes_ = bytes;
            diskExists_ = exists;
        }
        return;
    }
    // The program starts with its defaults and keeps what changes for this run only.
    failureShown_ = true;
    UI().MsgBox(QStringLiteral("The settings file \"%1\" is no regular file (a folder, a device or a pipe). "
                               "The program starts with its default settings and keeps no change. Remove "
                               "it or put a file in its place.")
                    .arg(iniFile),
                MsgButtons::OK, QStringLiteral("ZR4configure"), MsgIcon::Exclamation);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::GetString(const QString& name, const QString& defaultValue) const {
    return values_.value(name, defaultValue).toString();
}

int SettingsStore::GetNumber(const QString& name, int defaultValue) const {
    bool ok = false;
    const int v = values_.value(name, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void SettingsStore::SetString(const QString& name, const QString& value) {
    Put(name, value);
}
void SettingsStore::SetNumber(const QString& name, int value) {
    Put(name, value);
}
void SettingsStore::Delete(const QString& name) {
    Put(name, std::nullopt);
}
bool SettingsStore::Contains(const QString& name) const {
    return values_.contains(name);
}
void SettingsStore::Sync() {
    Write();
}

void SettingsStore::Put(const QString& name, const std::optional<QVariant>& value) {
    if (value)
        values_.insert(name, *value);
    else
        values_.remove(name);
    if (file_.isEmpty())
        return;
    unwritten_.insert(name, value);
    Write();
}

namespace {

// "ZR4File" followed by a number: an entry of the list of that name.
bool InList(const QString& key, const QString& list) {
    if (!key.startsWith(list) || key.size() == list.size())
        return false;
    for (qsizetype i = list.size(); i < key.size(); ++i)
        if (key[i] < QLatin1Char('0') || key[i] > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

void SettingsStore::TakeList(const QString& list) {
    for (auto it = values_.begin(); it != values_.end();)
        it = InList(it.key(), list) ? values_.erase(it) : std::next(it);
    ownLists_.insert(list);
    if (file_.isEmpty())
        return;
    listsUnwritten_ = true;
    Write();
}

void SettingsStore::LeaveList(const QString& list) {
    ownLists_.remove(list);
}

void SettingsStore::Write() {
    // Written at once, so that a failure (a read-only file, a full disk) is seen while the user
    // is still there, and said once: every later write would fail the same way. Without a change
    // the file is left as it is (a file written by hand keeps its form). The box comes after the
    // lock has been let go: another instance would otherwise wait on it for as long as the box
    // is open.
    if (file_.isEmpty() || (unwritten_.isEmpty() && !listsUnwritten_))
        return;
    const QString reason = WriteUnderLock();
    if (reason.isEmpty() || failureShown_)
        return;
    failureShown_ = true;
    UI().MsgBox(QStringLiteral("The program's settings cannot be written to \"%1\": %2. The file keeps the "
                               "settings it had; changes made now are kept until the program ends, and are "
                               "written with the first change after that is put right.")
                    .arg(file_, reason),
                MsgButtons::OK, QStringLiteral("ZR4configure"), MsgIcon::Exclamation);
}

QString SettingsStore::WriteUnderLock() {
    // Another instance writing at the same moment could otherwise read the file before this
    // write's rename and put its file over this one, or this one over its, and the keys of one
    // would be lost. The lock is the one QSettings takes (the file's name and ".lock"), so that
    // a writer through QSettings waits too. A lock that cannot be had (a full disk, a read-only
    // folder, a holder that never lets go) does not stop the write, which says its own failure;
    // nor does a lock name that is no regular file, which QLockFile would open and wait on (a pipe)
    // or take for a stale lock it cannot remove (a folder).
    (void)QDir().mkpath(QFileInfo(file_).absolutePath());
    const QString lockName = file_ + QStringLiteral(".lock");
    QLockFile lock(lockName);
    if (!NoRegularFile(lockName)) {
        const FileSizeLimitGuard sizeLimitFails; // the lock file is written too
        (void)lock.tryLock(kLockWaitMs);
    }
    // What another instance of the program wrote since this one last read or wrote the file
    // stays; this run's changes go on top of it. A file that cannot be read is not replaced:
    // its keys would be lost.
    const QString unreadable = QStringLiteral("the file cannot be read, and is not replaced, so that none of "
                                              "its settings is lost");
    bool exists = false;
    const std::optional<QByteArray> now = FileBytesNow(file_, &exists);
    if (!now)
        return unreadable;
    QMap<QString, QVariant> merged = disk_;
    if (!diskBytes_ || *now != *diskBytes_ || exists != diskExists_) {
        if (exists && !ReadSettingsFile(file_, &merged))
            return unreadable;
        if (!exists)
            merged.clear();
    }
    for (auto it = unwritten_.cbegin(); it != unwritten_.cend(); ++it) {
        if (it.value())
            merged.insert(it.key(), *it.value());
        else
            merged.remove(it.key());
    }
    // A list this run owns holds this run's entries only, whatever another instance put there.
    for (const QString& list : ownLists_) {
        for (auto it = merged.begin(); it != merged.end();)
            it = InList(it.key(), list) ? merged.erase(it) : std::next(it);
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (InList(it.key(), list))
                merged.insert(it.key(), it.value());
    }
    values_ = merged;
    const QByteArray bytes = SettingsFileBytes(merged);
    if (!(exists && bytes == *now)) {
        QString error;
        QString reason;
        if (!WriteFileAtomically(file_, bytes, &error, &reason))
            return reason;
    }
    disk_ = merged;
    diskBytes_ = bytes;
    diskExists_ = true;
    unwritten_.clear();
    listsUnwritten_ = false;
    return {};
}

namespace {
SettingsStore* g_store = nullptr;
} // namespace

SettingsStore& Settings() {
    if (g_store)
        return *g_store;
    static SettingsStore user;
    return user;
}

void SetSettings(SettingsStore* store) {
    g_store = store;
}

} // namespace zr4
