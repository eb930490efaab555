#pragma once

#include <QString>
#include <optional>

// Every message box, input box and file dialog goes through this one interface, so that
// tests can answer them from a script and check every text shown.
namespace zr4 {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgAnswer { OK, Cancel, Yes, No };
enum class MsgIcon { None, Information, Question, Exclamation, Critical };

struct FileDialogRequest {
    QString title;
    QString filter;     // VB-style "Text (*.txt)|*.txt|All (*.*)|*.*" or Qt-style "Text (*.txt);;All (*)"
    QString defaultExt; // without the point, e.g. "txt"
    QString initialPath;
    bool overwritePrompt = true; // save dialogs only
    int filterIndex = 1;         // the filter entry chosen when the dialog opens, counted from 1
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgAnswer MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                             const QString& title = QString(), MsgIcon icon = MsgIcon::None) = 0;
    // Returns nothing when the user cancels.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                            const QString& defaultText = QString()) = 0;
    // Return the empty text when the user cancels.
    virtual QString GetOpenFileName(const FileDialogRequest& request) = 0;
    virtual QString GetSaveFileName(const FileDialogRequest& request) = 0;
};

// The dialogs service the program uses; tests install their own.
Dialogs& UI();
void SetDialogs(Dialogs* dialogs); // nullptr restores the Qt implementation

// Converts a VB-style filter ("Desc|*.a|Desc2|*.b") to Qt's form; a Qt-style one passes through.
QString QtFilter(const QString& filter);

} // namespace zr4
