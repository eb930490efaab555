#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/AnsiFile.h"

namespace zr4 {

// The text of an initialisation file (sections in square brackets, key=value lines), read
// and changed the way the system's private-profile functions do: section and key names match
// without regard to case, a changed key keeps its place, a new key goes after the last line of
// its section and a new section at the end; every other line stays as it was. Code page 1252,
// CR LF line ends; a file that starts with a UTF-8 byte-order mark is UTF-8 and stays so
// (TextForm: the program's one rule for the form a file is written back in).
class ProfileText {
  public:
    ProfileText() = default;
    explicit ProfileText(const QByteArray& bytes);
    ProfileText(const QString& text, TextForm form);

    // The value of a key (blanks around it removed, enclosing quotes dropped), at most
    // maxChars characters; `fallback` when the section or the key is missing.
    QString Value(const QString& section, const QString& key, const QString& fallback,
                  int maxChars = 19) const;
    // Whether the section holds the key.
    bool Has(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);

    QByteArray Bytes() const;

  private:
    int FindSection(const QString& section) const; // line of the header, -1 when missing
    int SectionEnd(int header) const;              // the line after the section's last line
    int FindKey(int header, const QString& key) const;

    QStringList lines_;
    TextForm form_ = TextForm::Ansi;
};

} // namespace zr4
