/*
 * Keeps an initialisation file as a list of lines and edits it in place: lookups scan for a
 * section header matched without regard to case, then for a key among that section's lines up to
 * the next header. Writes change only the one line they touch, or add one. Bytes rebuilds the file
 * with CR LF ends in the form it was read in.
 */
#include "pages/contrast/ProfileText.h"

#include "platform/AnsiFile.h"

namespace zr4 {

namespace {

bool IsHeader(const QString& line, QString* name = nullptr) {
    const QString t = line.trimmed();
    // A line counts as a header once it starts with '[' and holds ']' anywhere; text after the
    // bracket is ignored.
    if (!t.startsWith('['))
        return false;
    const int close = t.indexOf(']');
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

} // namespace

ProfileText::ProfileText(const QByteArray& bytes) : ProfileText(FileText(bytes), FormOf(bytes)) {}

ProfileText::ProfileText(const QString& file, TextForm form) : form_(form) {
    QString text = file;
    // CR LF and lone CR both become one line break; a final break is dropped so that no empty last
    // line appears, and an empty file keeps no lines.
    text.replace("\r\n", "\n").replace('\r', '\n');
    if (text.endsWith('\n'))
        text.chop(1);
    if (!text.isEmpty())
        lines_ = text.split('\n');
}

int ProfileText::FindSection(const QString& section) const {
    QString name;
    for (int i = 0; i < lines_.size(); ++i)
        if (IsHeader(lines_[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ProfileText::SectionEnd(int header) const {
    int i = header + 1;
    while (i < lines_.size() && !IsHeader(lines_[i]))
        ++i;
    return i;
}

int ProfileText::FindKey(int header, const QString& key) const {
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QString& line = lines_[i];
        // Comment lines starting with ';' are skipped even when they hold an '='.
        if (line.trimmed().startsWith(';'))
            continue;
        const int eq = line.indexOf('=');
        if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ProfileText::Value(const QString& section, const QString& key, const QString& fallback,
                           int maxChars) const {
    const int header = FindSection(section);
    const int line = header < 0 ? -1 : FindKey(header, key);
    QString value = fallback;
    if (line >= 0) {
        value = lines_[line].mid(lines_[line].indexOf('=') + 1).trimmed();
        // Quotes are dropped only when the same kind opens and closes the value, so "abc" gives
        // abc; the cut to maxChars follows, so a fallback is cut too.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
    }
    return value.left(maxChars);
}

bool ProfileText::Has(const QString& section, const QString& key) const {
    const int header = FindSection(section);
    return header >= 0 && FindKey(header, key) >= 0;
}

void ProfileText::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString entry = key + "=" + value;
    int header = FindSection(section);
    if (header < 0) {
        lines_ << "[" + section + "]" << entry;
        return;
    }
    const int line = FindKey(header, key);
    if (line >= 0) {
        // The key keeps its original spelling and spacing before the '='.
        lines_[line] = lines_[line].left(lines_[line].indexOf('=')) + "=" + value;
        return;
    }
    // After the section's last non-empty line, so that a blank line before the next section stays there.
    int at = SectionEnd(header);
    while (at > header + 1 && lines_[at - 1].trimmed().isEmpty())
        --at;
    lines_.insert(at, entry);
}

QByteArray ProfileText::Bytes() const {
    // A UTF-8 file stays UTF-8: its other keys and comments keep every character.
    QString text;
    for (const QString& line : lines_)
        text += line + "\r\n";
    return TextFileBytes(text, form_);
}

} // namespace zr4
