#include "platform/SettingsStore.h"

#include "platform/AnsiFile.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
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

} // namespace

SettingsStore::SettingsStore() : SettingsStore(UserSettingsFile()) {}

SettingsStore::SettingsStore(const QString& iniFile) {
    if (!NoRegularFile(iniFile)) {
        settings_ = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
        return;
    }
    // The program starts with its defaults and keeps what changes for this run only.
    failureShown_ = true;
    UI().MsgBox(QStringLiteral("The program's settings file \"%1\" is not a regular file (it is a folder, a "
                               "device or a pipe), so it is neither read nor written. The program starts "
                               "with its default settings; the list of files to open at the next start, "
                               "the feedback level and the port numbers will not be kept. Remove it or "
                               "put a file in its place.")
                    .arg(iniFile),
                MsgButtons::OK, QStringLiteral("ZR4configure"), MsgIcon::Exclamation);
}

SettingsStore::~SettingsStore() = default;

QVariant SettingsStore::Value(const QString& name, const QVariant& defaultValue) const {
    if (settings_)
        return settings_->value(name, defaultValue);
    return values_.value(name, defaultValue);
}

QString SettingsStore::GetString(const QString& name, const QString& defaultValue) const {
    return Value(name, defaultValue).toString();
}

int SettingsStore::GetNumber(const QString& name, int defaultValue) const {
    bool ok = false;
    int v = Value(name, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void SettingsStore::SetString(const QString& name, const QString& value) {
    Put(name, value);
}
void SettingsStore::SetNumber(const QString& name, int value) {
    Put(name, value);
}
void SettingsStore::Delete(const QString& name) {
    if (!settings_) {
        values_.remove(name);
        return;
    }
    settings_->remove(name);
    Written();
}
bool SettingsStore::Contains(const QString& name) const {
    return settings_ ? settings_->contains(name) : values_.contains(name);
}
void SettingsStore::Sync() {
    if (settings_)
        Written();
}

void SettingsStore::Put(const QString& name, const QVariant& value) {
    if (!settings_) {
        values_.insert(name, value);
        return;
    }
    settings_->setValue(name, value);
    Written();
}

void SettingsStore::Written() {
    // Written at once, so that a failure (a read-only home, a full disk) is seen while the user
    // is still there, and said once: every later write would fail the same way. A file-size
    // limit is such a failure too, not the end of the program.
    {
        const FileSizeLimitGuard sizeLimitFails;
        settings_->sync();
    }
    if (settings_->status() != QSettings::AccessError || failureShown_)
        return;
    failureShown_ = true;
    UI().MsgBox(
        QStringLiteral(
            "The program's settings cannot be written to \"%1\". The list of files to open at the next start, the feedback level and the port numbers will not be kept. Make sure that this folder can be written and that the disk is not full.")
            .arg(settings_->fileName()),
        MsgButtons::OK, QStringLiteral("ZR4configure"), MsgIcon::Exclamation);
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
