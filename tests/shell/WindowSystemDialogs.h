#pragma once

#include "platform/QtDialogs.h"
#include "platform/ScriptedDialogs.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <deque>

namespace zr4::test {

// The program's real dialogs (QFileDialog, QMessageBox, as QtDialogs opens them) for the life of
// the object, answered by key and mouse input once each has become the active window. The window
// manager's part is done as one does it, since none runs under xvfb: when a modal dialog has
// closed, the window it was opened over is activated again through the window system, and its
// focus comes back as the window system hands it over, after the program has gone on.
class WindowSystemDialogs : public QObject {
  public:
    explicit WindowSystemDialogs(ScriptedDialogs& scripted);
    ~WindowSystemDialogs() override;
    WindowSystemDialogs(const WindowSystemDialogs&) = delete;
    WindowSystemDialogs& operator=(const WindowSystemDialogs&) = delete;

    // The next file dialog gets the path typed as its file name and Return; an empty path is
    // Escape.
    WindowSystemDialogs& ChooseFile(const QString& path);
    // The next message box gets a click on the button.
    WindowSystemDialogs& Press(QMessageBox::StandardButton button);

    // What was shown, in order: "file dialog: " and its title, or a box's text.
    const QStringList& Shown() const { return shown_; }
    bool AllAnswered() const { return answers_.empty(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Answer {
        bool file = false;
        QString path;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
    };
    void AnswerActiveDialog();
    void Give(QWidget* modal, const Answer& answer);

    ScriptedDialogs& scripted_;
    QtDialogs real_;
    std::deque<Answer> answers_;
    QStringList shown_;
    QPointer<QWidget> lastAnswered_;
    QTimer poll_;
};

} // namespace zr4::test
