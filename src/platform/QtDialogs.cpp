#include "platform/QtDialogs.h"
#include "platform/ShortPath.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace zr4 {

namespace {
QtDialogs g_qtDialogs;
Dialogs* g_dialogs = nullptr;

QWidget* Parent() {
    return QApplication::activeWindow();
}

// A long run without a blank (a refused line of digits, a path) gets a zero-width space every
// 60 characters, where the box may wrap it; otherwise the box grows wider than the screen.
QString BreakableRuns(const QString& text) {
    constexpr int kRun = 60;
    QString out;
    out.reserve(text.size() + text.size() / kRun);
    int run = 0;
    for (QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kRun) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

QString AppTitle(const QString& title) {
    return title.isEmpty() ? QStringLiteral("ZR4configure") : title;
}

// The dialog opens on the request's filter entry (the first when it names none).
void ChooseFilter(QFileDialog& dlg, const FileDialogRequest& r) {
    const QStringList filters = QtFilter(r.filter).split(";;");
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        dlg.selectNameFilter(filters[r.filterIndex - 1]);
}

} // namespace

Dialogs& UI() {
    return g_dialogs ? *g_dialogs : g_qtDialogs;
}
void SetDialogs(Dialogs* dialogs) {
    g_dialogs = dialogs;
}

QString QtFilter(const QString& filter) {
    if (!filter.contains('|'))
        return filter;
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        if (patterns == "*.*")
            patterns = "*";
        out << QStringLiteral("%1 (%2)").arg(parts[i].section('(', 0, 0).trimmed(), patterns);
    }
    return out.join(";;");
}

namespace {

// Paths in a line too long for a box are shortened in their middle, the longest first, so that
// the sentence around them (why, what to do) and the file's own name stay whole. A path is a run
// between double quotes that holds a "/" or a backslash, or, outside quotes, a stretch from a
// word that holds one to the last of them before the sentence goes on (a word ending in ":", ",", ";" or
// ".", a quote, the line's end): a path with blanks in it is one stretch, and the file's name after its
// last "/" is never part of what is shortened. None is made shorter than kKeptPathChars.
constexpr qsizetype kKeptPathChars = 40;

bool Separator(QChar c) {
    return c == u'/' || c == u'\\';
}

struct PathRun {
    qsizetype start = 0;
    qsizetype length = 0;
};

std::vector<PathRun> PathRuns(const QString& line) {
    std::vector<PathRun> runs;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        if (line[i].isSpace()) {
            ++i;
            continue;
        }
        if (line[i] == u'"') {
            const qsizetype start = i + 1;
            qsizetype end = line.indexOf(u'"', start);
            if (end < 0)
                end = n;
            i = end + 1;
            qsizetype last = end - 1;
            while (last >= start && !Separator(line[last]))
                --last;
            if (last >= start)
                runs.push_back({start, end - start});
            continue;
        }
        // Outside quotes: words up to one that ends the stretch; the run ends at its last separator.
        const qsizetype start = i;
        qsizetype lastSeparator = -1;
        while (i < n && line[i] != u'"') {
            if (Separator(line[i]))
                lastSeparator = i;
            if (line[i].isSpace() && i > start) {
                const QChar before = line[i - 1];
                if (before == u':' || before == u',' || before == u';' || before == u'.')
                    break;
            }
            ++i;
        }
        if (lastSeparator < 0)
            continue;
        // A word that holds no separator before the first one is the sentence's, not the path's.
        qsizetype first = start;
        for (qsizetype k = start; k < lastSeparator; ++k) {
            if (line[k].isSpace())
                first = k + 1;
            else if (Separator(line[k]))
                break;
        }
        runs.push_back({first, lastSeparator + 1 - first});
    }
    return runs;
}

QString ReadableControls(const QString& line) {
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (c.category() == QChar::Other_Control && c != u'\t')
            out += "<0x" + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0') + ">";
        else
            out += c;
    }
    return out;
}

QString ShortenPaths(QString line) {
    for (int round = 0; round < 8 && line.size() > kMaxBoxLineChars; ++round) {
        PathRun best;
        for (const PathRun& run : PathRuns(line))
            if (run.length > best.length)
                best = run;
        if (best.length <= kKeptPathChars)
            break;
        const qsizetype kept = std::max(kKeptPathChars, best.length - (line.size() - kMaxBoxLineChars));
        line = line.left(best.start) + MiddleShortenedPath(line.mid(best.start, best.length), kept) +
               line.mid(best.start + best.length);
    }
    return line;
}

} // namespace

QString BoxText(const QString& text) {
    // Lines end at CR LF, CR or LF, as the boxes take them; the breaks themselves stay as given.
    struct Line {
        qsizetype start, end, next; // the line is [start, end), its break [end, next)
    };
    std::vector<Line> lines;
    for (qsizetype i = 0;;) {
        qsizetype end = i;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        if (end == text.size()) {
            lines.push_back({i, end, end});
            break;
        }
        const qsizetype next =
            end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        lines.push_back({i, end, next});
        i = next;
    }
    const auto shown = [&text](const Line& l) {
        // A board's reply may hold control characters (DC1 ends every answer, a line that died
        // under a download brings bytes of every value): each is shown as its code, "<0x11>".
        QString line = ReadableControls(text.mid(l.start, l.end - l.start));
        if (line.size() > kMaxBoxLineChars)
            line = ShortenPaths(line);
        if (line.size() > kMaxBoxLineChars)
            return line.left(kMaxBoxLineChars) + QChar(0x2026);
        return line;
    };
    // Too many lines: those in the middle are left out, one line "…" in their place, so that
    // what happened (the start) and the error number or what to do (the end) stay.
    constexpr auto kMost = static_cast<std::size_t>(kMaxBoxLines);
    const std::size_t head = lines.size() > kMost ? kMost / 2 : lines.size();
    const std::size_t tail = lines.size() > kMost ? kMost - head - 1 : 0;
    QString out;
    for (std::size_t k = 0; k < head; ++k)
        out += shown(lines[k]) + text.mid(lines[k].end, lines[k].next - lines[k].end);
    if (tail > 0) {
        const Line& before = lines[head - 1];
        out += QChar(0x2026) + text.mid(before.end, before.next - before.end);
        for (std::size_t k = lines.size() - tail; k < lines.size(); ++k)
            out += shown(lines[k]) + text.mid(lines[k].end, lines[k].next - lines[k].end);
    }
    return out;
}

QString BoardText(std::string_view bytes) {
    const QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString RefuseLineBreakInPath(Dialogs& dialogs, const QString& path) {
    if (!path.contains('\r') && !path.contains('\n'))
        return path;
    QString shown = path;
    shown.replace('\r', ' ').replace('\n', ' ');
    dialogs.MsgBox(
        "The file name \"" + shown +
            "\" holds a line break, which this program cannot keep in its files.  Rename the file or choose another one.",
        MsgButtons::OK, QString(), MsgIcon::Exclamation);
    return {};
}

namespace {

// A message box that stays within the screen it opens on: while it is taller than the screen's
// free room (a board's reply of many lines, each wrapped several times), lines are left out of
// the middle of its text, one line "…" in their place, so that what happened (its start) and
// the error number or what to do (its end) stay, and so does the box's button row.
class ScreenBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

    void SetShown(const QString& shown) {
        lines_ = shown.split('\n');
        setText(shown);
    }

  protected:
    void showEvent(QShowEvent* event) override {
        // The box takes its size when it is shown (and again at every text it is given then).
        QMessageBox::showEvent(event);
        const QScreen* where = screen();
        if (!where)
            return;
        const QRect room = where->availableGeometry();
        // The window manager's frame is not known before the box is mapped: room for a title bar.
        const int frame = std::max(frameGeometry().height() - height(),
                                   style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) +
                                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
        const qsizetype n = lines_.size();
        for (qsizetype kept = n - 2; height() + frame > room.height() && kept >= 2; --kept) {
            const qsizetype tail = kept / 2;
            const QStringList shown =
                lines_.mid(0, kept - tail) + QStringList{QString(QChar(0x2026))} + lines_.mid(n - tail);
            setText(shown.join('\n'));
        }
        // Within the room, wherever the parent put it.
        QRect placed = frameGeometry();
        placed.setSize(QSize(width(), height() + frame));
        const int x =
            std::clamp(placed.x(), room.left(), std::max(room.left(), room.right() + 1 - placed.width()));
        const int y =
            std::clamp(placed.y(), room.top(), std::max(room.top(), room.bottom() + 1 - placed.height()));
        if (x != placed.x() || y != placed.y())
            move(x, y);
    }

  private:
    QStringList lines_;
};

} // namespace

MsgAnswer QtDialogs::MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon) {
    ScreenBox box(Parent());
    box.setWindowTitle(AppTitle(title));
    // VB message texts use CR, CR LF or LF as line breaks.
    QString shown = BreakableRuns(BoxText(text));
    shown.replace("\r\n", "\n").replace('\r', '\n');
    // Outside text is shown as it is, never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.SetShown(shown);
    switch (icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::None:
        break;
    }
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgAnswer::OK;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    default:
        // Closing the box counts as its cancelling answer.
        if (buttons == MsgButtons::OK)
            return MsgAnswer::OK;
        if (buttons == MsgButtons::YesNo)
            return MsgAnswer::No;
        return MsgAnswer::Cancel;
    }
}

std::optional<QString> QtDialogs::InputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    bool ok = false;
    QString s = QInputDialog::getText(Parent(), AppTitle(title), prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

QString QtDialogs::GetOpenFileName(const FileDialogRequest& r) {
    QFileDialog dlg(Parent(), r.title, r.initialPath, QtFilter(r.filter));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    ChooseFilter(dlg, r);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return RefuseLineBreakInPath(*this, dlg.selectedFiles().first());
}

namespace {

// A save dialog that refuses a name its request forbids before it asks whether to replace the
// file, and stays open for another name. A native dialog has asked its own question before it
// hands the name over: the caller refuses such a name after the dialog.
class SaveDialog : public QFileDialog {
  public:
    SaveDialog(Dialogs& boxes, const FileDialogRequest& r)
        : QFileDialog(Parent(), r.title, r.initialPath, QtFilter(r.filter)), boxes_(boxes),
          refusal_(r.refusal) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (refusal_ && !files.isEmpty() && !testAttribute(Qt::WA_DontShowOnScreen) &&
            !QFileInfo(files.first()).isDir()) {
            if (const QString why = refusal_(files.first()); !why.isEmpty()) {
                boxes_.MsgBox(why, MsgButtons::OK, QString(), MsgIcon::Exclamation);
                return;
            }
        }
        QFileDialog::accept();
    }

  private:
    Dialogs& boxes_;
    std::function<QString(const QString&)> refusal_;
};

} // namespace

QString QtDialogs::GetSaveFileName(const FileDialogRequest& r) {
    SaveDialog dlg(*this, r);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    ChooseFilter(dlg, r);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return RefuseLineBreakInPath(*this, dlg.selectedFiles().first());
}

} // namespace zr4
