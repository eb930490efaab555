#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

namespace zr4 {

// The program's registry key Software\Kelvor\ZR4, kept in QSettings' INI form in the XDG
// location (organisation "Kelvor", application "ZR4": ~/.config/Kelvor/ZR4.conf). Value names and
// types are the registry's. The file is read with QSettings, so that a file written by hand (or
// by QSettings) reads as ever, and written by the program's own durable write
// (WriteFileAtomically): every change writes the whole file at once, merged with what another
// instance of the program wrote meanwhile (under the lock QSettings takes, so that two writes at
// one moment do not lose each other's keys), and a write that fails (a read-only home, a full disk,
// a file-size limit) leaves the old file whole and is said in a box with the writer's reason, once
// for the life of the store and only after the lock is let go; the changes stay for the run and go
// with the next write that succeeds. Values of QSettings' own types in a file written by hand
// ("@Rect(...)", "@ByteArray(...)") are written back as the same values. A settings file
// that is no regular file (a pipe, a device, a folder) is never opened: the store starts with
// the defaults, keeps changes for the run only and says so once.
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

    // The numbered values `list` followed by 0, 1, 2 ... (a reopen list) become this run's own:
    // every one is deleted, the file's included, and until LeaveList every write puts this run's
    // entries in place of the file's, so that what another instance listed meanwhile never joins
    // them.
    void TakeList(const QString& list);
    void LeaveList(const QString& list);

  private:
    void Put(const QString& name, const std::optional<QVariant>& value);
    void Write();
    QString WriteUnderLock(); // why the write failed; empty when it succeeded

    QString file_;                                     // empty when the file is no regular file
    QMap<QString, QVariant> values_;                   // the settings as this run sees them
    QMap<QString, std::optional<QVariant>> unwritten_; // changes not yet in the file (nullopt: deleted)
    QMap<QString, QVariant> disk_;                     // what the file held when last read or written
    std::optional<QByteArray> diskBytes_;              // its bytes then; nullopt when it could not be read
    bool diskExists_ = false;
    QSet<QString> ownLists_; // lists whose entries are this run's only (TakeList)
    bool listsUnwritten_ = false;
    bool failureShown_ = false;
};

// The bytes of an INI file in the form QSettings writes and reads ("[General]" for the keys
// outside a group, its escapes and quotes), for the given keys and values (strings, numbers and
// lists of strings).
QByteArray SettingsFileBytes(const QMap<QString, QVariant>& values);

// The store the program uses; tests point it at a temporary file.
SettingsStore& Settings();
void SetSettings(SettingsStore* store); // nullptr restores the user's store

} // namespace zr4
