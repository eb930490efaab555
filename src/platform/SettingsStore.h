#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace zr4 {

// The program's registry key Software\Kelvor\ZR4, kept with QSettings in the XDG location
// (organisation "Kelvor", application "ZR4": ~/.config/Kelvor/ZR4.conf). Value names and types
// are the registry's. Every change is written to the file at once; when the file cannot be
// written (a read-only home, a full disk, a file-size limit), a box says so, once for the life of
// the store. A settings file that is no regular file (a pipe, a device, a folder) is never
// opened: the store starts with the defaults, keeps changes for the run only and says so once.
class SettingsStore {
  public:
    SettingsStore();                                // the user's settings
    explicit SettingsStore(const QString& iniFile); // a given file (tests)
    ~SettingsStore();

    QString GetString(const QString& name, const QString& defaultValue = QString()) const;
    int GetNumber(const QString& name, int defaultValue = 0) const;
    void SetString(const QString& name, const QString& value);
    void SetNumber(const QString& name, int value);
    void Delete(const QString& name);
    bool Contains(const QString& name) const;
    void Sync();

  private:
    QVariant Value(const QString& name, const QVariant& defaultValue) const;
    void Put(const QString& name, const QVariant& value);
    void Written();

    std::unique_ptr<QSettings> settings_; // null when the file is no regular file
    QMap<QString, QVariant> values_;      // this run's settings when there is no file to keep them
    bool failureShown_ = false;
};

// The store the program uses; tests point it at a temporary file.
SettingsStore& Settings();
void SetSettings(SettingsStore* store); // nullptr restores the user's store

} // namespace zr4
