#include "WindowSystemDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace zr4::test {

WindowSystemDialogs::WindowSystemDialogs(ScriptedDialogs& scripted) : scripted_(scripted) {
    // Qt's own file dialog, whatever platform theme the machine offers.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    SetDialogs(&real_);
    qApp->installEventFilter(this);
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &WindowSystemDialogs::AnswerActiveDialog);
    poll_.start();
}

WindowSystemDialogs::~WindowSystemDialogs() {
    qApp->removeEventFilter(this);
    SetDialogs(&scripted_);
    if (!answers_.empty())
        ADD_FAILURE() << "answers left for dialogs that did not open";
}

WindowSystemDialogs& WindowSystemDialogs::ChooseFile(const QString& path) {
    answers_.push_back({true, path, QMessageBox::NoButton});
    return *this;
}

WindowSystemDialogs& WindowSystemDialogs::Press(QMessageBox::StandardButton button) {
    answers_.push_back({false, {}, button});
    return *this;
}

void WindowSystemDialogs::AnswerActiveDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isActiveWindow() || modal == lastAnswered_)
        return;
    lastAnswered_ = modal;
    auto* fileDialog = qobject_cast<QFileDialog*>(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    shown_ << (fileDialog ? "file dialog: " + modal->windowTitle()
               : box      ? box->text()
                          : modal->windowTitle());
    const bool fits =
        !answers_.empty() && ((fileDialog && answers_.front().file) || (box && !answers_.front().file));
    if (!fits) {
        ADD_FAILURE() << "unexpected dialog: " << shown_.back().toStdString();
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
    }
    const Answer answer = answers_.front();
    answers_.pop_front();
    // The input goes in from a pass of its own: what it opens (a box over the dialog) runs an
    // event loop of its own, in which this poll, still running, would not come again.
    QTimer::singleShot(0, this, [this, modal = QPointer<QWidget>(modal), answer] {
        if (modal)
            Give(modal, answer);
    });
}

void WindowSystemDialogs::Give(QWidget* modal, const Answer& answer) {
    auto* fileDialog = qobject_cast<QFileDialog*>(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (fileDialog) {
        auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
        if (answer.path.isEmpty() || !name) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        // The whole name at once: a completer's list would take the typed keys' Return.
        name->setFocus();
        name->setText(answer.path);
        QTest::keyClick(name, Qt::Key_Return);
        return;
    }
    QAbstractButton* button = box->button(answer.button);
    if (!button) {
        ADD_FAILURE() << "the box has no such button: " << shown_.back().toStdString();
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

bool WindowSystemDialogs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->isModal()) {
            // As a window manager does once the dialog's window is gone: the window it belongs to
            // (for a dialog of no window, the program's main window) gets the input focus of the
            // window system.
            QPointer<QWidget> owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!owner && top->inherits("QMainWindow") && top->isVisible())
                    owner = top;
            QTimer::singleShot(0, this, [owner] {
                if (owner && owner->isVisible() && !QApplication::activeModalWidget())
                    owner->activateWindow();
                else if (owner && QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->activateWindow();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zr4::test
