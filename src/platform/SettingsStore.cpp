#include "platform/SettingsStore.h"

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

void SettingsStore::SetString(const QString& name, const QString& value) { settings_->setValue(name, value); }
void SettingsStore::SetNumber(const QString& name, int value) { settings_->setValue(name, value); }
void SettingsStore::Delete(const QString& name) { settings_->remove(name); }
bool SettingsStore::Contains(const QString& name) const { return settings_->contains(name); }
void SettingsStore::Sync() { settings_->sync(); }

namespace {
SettingsStore* g_store = nullptr;
} // namespace

SettingsStore& Settings() {
    if (g_store)
        return *g_store;
    static SettingsStore user;
    return user;
}

void SetSettings(SettingsStore* store) { g_store = store; }

} // namespace zr4
