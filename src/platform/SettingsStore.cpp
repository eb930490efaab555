#include "platform/SettingsStore.h"

#include "platform/Dialogs.h"

#include <QSettings>

namespace zr4 {

SettingsStore::SettingsStore() : settings_(std::make_unique<QSettings>("Kelvor", "ZR4")) {}

SettingsStore::SettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::GetString(const QString& name, const QString& defaultValue) const {
    return settings_->value(name, defaultValue).toString();
}

int SettingsStore::GetNumber(const QString& name, int defaultValue) const {
    bool ok = false;
    int v = settings_->value(name, defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

void SettingsStore::SetString(const QString& name, const QString& value) {
    settings_->setValue(name, value);
    Written();
}
void SettingsStore::SetNumber(const QString& name, int value) {
    settings_->setValue(name, value);
    Written();
}
void SettingsStore::Delete(const QString& name) {
    settings_->remove(name);
    Written();
}
bool SettingsStore::Contains(const QString& name) const {
    return settings_->contains(name);
}
void SettingsStore::Sync() {
    Written();
}

void SettingsStore::Written() {
    // Written at once, so that a failure (a read-only home, a full disk) is seen while the user
    // is still there, and said once: every later write would fail the same way.
    settings_->sync();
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
