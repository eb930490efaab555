#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string_view>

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
    // Save dialogs: why a chosen name may not be written (the file of an open window), or "" when
    // it may. Such a name is refused in a box before the dialog asks whether to replace the file,
    // and the dialog stays open for another name, so that the user is never asked to replace a
    // file that is then not written.
    std::function<QString(const QString& path)> refusal = nullptr;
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

// The text a message box shows: in a line longer than kMaxBoxLineChars the paths (quoted runs
// holding a "/" or a backslash, or unquoted stretches of words up to their last "/", blanks and
// all) are first shortened in their middle with "…", so that the sentence around a long path and
// the file's own name stay whole; a line still too long is cut there and ends with
// "…", and a text of more than kMaxBoxLines lines keeps its first and last lines, a line "…"
// in place of those left out of its middle, kMaxBoxLines lines in all; line
// breaks (CR LF, CR or LF) stay as they were, and other control characters but the tab (a
// reply's DC1, the bytes of a line that died under a download) are shown as their code, "<0x11>".
// Boxes show outside text (a refused file line, a board's reply) that can be megabytes long;
// laying that out would freeze the program and no one could read it. Both dialog services show
// this. The real box besides stays within its screen: lines are left out of the middle of a text
// too tall for it.
inline constexpr int kMaxBoxLineChars = 300;
inline constexpr int kMaxBoxLines = 40;
QString BoxText(const QString& text);
// Bytes from outside (a board's reply, a text of ours that may hold a UTF-8 device path) as text
// for a box: UTF-8 where they are valid UTF-8, else one character a byte. Control characters
// stay; BoxText, which every box applies, shows them by their code: the one rule of how they show.
QString BoardText(std::string_view bytes);

// A file name the user chose, as the file dialogs return it: a name holding a line break
// (CR or LF) is refused with a box on `dialogs`, and the dialog then counts as cancelled (the
// empty text). Such a name would break every file that lists paths one per line.
QString RefuseLineBreakInPath(Dialogs& dialogs, const QString& path);

// Converts a VB-style filter ("Desc|*.a|Desc2|*.b") to Qt's form; a Qt-style one passes through.
QString QtFilter(const QString& filter);

} // namespace zr4
