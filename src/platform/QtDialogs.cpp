#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace zr4 {

namespace {
QtDialogs g_qtDialogs;
Dialogs* g_dialogs = nullptr;

QWidget* Parent() { return QApplication::activeWindow(); }

// The dialog opens on the request's filter entry (the first when it names none).
void ChooseFilter(QFileDialog& dlg, const FileDialogRequest& r) {
    const QStringList filters = QtFilter(r.filter).split(";;");
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
        dlg.selectNameFilter(filters[r.filterIndex - 1]);
}

QString AppTitle(const QString& title) { return title.isEmpty() ? QStringLiteral("ZR4configure") : title; }
} // namespace

Dialogs& UI() { return g_dialogs ? *g_dialogs : g_qtDialogs; }
void SetDialogs(Dialogs* dialogs) { g_dialogs = dialogs; }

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

MsgAnswer QtDialogs::MsgBox(const QString& text, MsgButtons buttons, const QString& title, MsgIcon icon) {
    QMessageBox box(Parent());
    box.setWindowTitle(AppTitle(title));
    // VB message texts use CR, CR LF or LF as line breaks.
    QString shown = text;
    shown.replace("\r\n", "\n").replace('\r', '\n');
    box.setText(shown);
    switch (icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::None: break;
    }
    switch (buttons) {
    case MsgButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return MsgAnswer::OK;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    default:
        // Closing the box counts as its cancelling answer.
        if (buttons == MsgButtons::OK)
            return MsgAnswer::OK;
        if (buttons == MsgButtons::YesNo)
            return MsgAnswer::No;
        return MsgAnswer::Cancel;
    }
}

std::optional<QString> QtDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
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
    return dlg.selectedFiles().first();
}

QString QtDialogs::GetSaveFileName(const FileDialogRequest& r) {
    QFileDialog dlg(Parent(), r.title, r.initialPath, QtFilter(r.filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    ChooseFilter(dlg, r);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

} // namespace zr4
