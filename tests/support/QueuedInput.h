#pragma once

// The user's input on a button as the window system hands it over: queued, with the window
// system's own time stamps, and delivered by a later pass of the event loop that takes the user's
// input (never by the waits of an exchange, which leave input waiting). Needs Qt's private Gui
// headers (Qt6::GuiPrivate).

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace zr4::test {

// Presses, releases and keys of one button. Worked out on the window's thread; posted from any
// thread, as the window system's own input readers do.
class PendingClick {
  public:
    explicit PendingClick(QAbstractButton* button) : window_(button->window()->windowHandle()) {
        EXPECT_NE(window_, nullptr);
        const QPoint centre = button->rect().center();
        local_ = button->mapTo(button->window(), centre);
        global_ = button->mapToGlobal(centre);
    }
    // A press and its release, with the time stamps the window system gives them.
    void Post() const {
        using Interface = QWindowSystemInterface;
        Interface::handleMouseEvent<Interface::AsynchronousDelivery>(
            window_, local_, global_, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        Interface::handleMouseEvent<Interface::AsynchronousDelivery>(
            window_, local_, global_, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    }
    // The press and the release apart, at the times the window system gives them (ms): two
    // clicks at one place within the platform's double-click interval are a double click.
    void Press(ulong time) const { Mouse(time, Qt::LeftButton, QEvent::MouseButtonPress); }
    void Release(ulong time) const { Mouse(time, Qt::NoButton, QEvent::MouseButtonRelease); }
    void Click(ulong time) const {
        Press(time);
        Release(time + 80);
    }
    // A key of the button's, pressed or released, as the window system hands it to the focus.
    void Key(ulong time, QEvent::Type type, int key, bool autoRepeat = false) const {
        using Interface = QWindowSystemInterface;
        const QString text = key == Qt::Key_Space ? " " : key == Qt::Key_Return ? "\r" : "";
        Interface::handleKeyEvent<Interface::AsynchronousDelivery>(window_, time, type, key, Qt::NoModifier,
                                                                   text, autoRepeat);
    }

    // How the toolkit hands over the repeats of a held key: presses with the repeat flag; or, as X
    // sends them, a release and a press with one time stamp and no flag (when it could not mark
    // them, the press not having arrived yet when the release was read). What the X server itself
    // sends is tested on a desktop (support/DesktopKeys.h).
    enum class Repeats { Flagged, UnflaggedPairs };
    // `count` repeats of the space bar held since a press at `time`: the first 500 ms after it,
    // then one every 33 ms. Returns when the next would come.
    ulong SpaceRepeats(ulong time, int count, Repeats repeats) const {
        ulong at = time + 500;
        for (int i = 0; i < count; ++i, at += 33) {
            if (repeats == Repeats::UnflaggedPairs)
                Key(at, QEvent::KeyRelease, Qt::Key_Space);
            Key(at, QEvent::KeyPress, Qt::Key_Space, repeats == Repeats::Flagged);
        }
        return at;
    }
    // The space bar pressed at `time`, held for `count` repeats and released.
    void HoldSpace(ulong time, int count, Repeats repeats) const {
        Key(time, QEvent::KeyPress, Qt::Key_Space);
        Key(SpaceRepeats(time, count, repeats), QEvent::KeyRelease, Qt::Key_Space);
    }

  private:
    void Mouse(ulong time, Qt::MouseButtons state, QEvent::Type type) const {
        using Interface = QWindowSystemInterface;
        Interface::handleMouseEvent<Interface::AsynchronousDelivery>(window_, time, local_, global_, state,
                                                                     Qt::LeftButton, type);
    }

    QWindow* window_;
    QPointF local_;
    QPointF global_;
};

inline void QueueClick(QAbstractButton* button) {
    PendingClick(button).Post();
}

// A key pressed and released where the focus of `widget`'s window stands.
inline void QueueKeyClick(QWidget* widget, int key) {
    using Interface = QWindowSystemInterface;
    QWindow* window = widget->window()->windowHandle();
    EXPECT_NE(window, nullptr);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        Interface::handleKeyEvent<Interface::AsynchronousDelivery>(window, type, key, Qt::NoModifier);
}

// A key as X hands it over: to whichever window has the keyboard when it arrives (a box that the
// key before it brought up, say), with the window system's time stamp.
inline void QueueFocusKey(ulong time, QEvent::Type type, int key, bool autoRepeat = false) {
    using Interface = QWindowSystemInterface;
    const QString text = key == Qt::Key_Space ? " " : key == Qt::Key_Return ? "\r" : "";
    Interface::handleKeyEvent<Interface::AsynchronousDelivery>(nullptr, time, type, key, Qt::NoModifier, text,
                                                               autoRepeat);
}

// A box that nothing answers is closed once `ms` have passed, so that it cannot hold the test.
class CloseABoxLeftOpen {
  public:
    explicit CloseABoxLeftOpen(int ms) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
        });
        timer_.start(ms);
    }

  private:
    QTimer timer_;
};

// What became of a box that a held key brought up.
struct HeldKeyBox {
    bool openAfterTheKey = false; // still open once the key was let go
    QString text;                 // what it asked
};

// The space bar held on the focused button, whose click (on the release of X's first release and
// press pair) brings up a message box: the rest of the hold (that pair's press, further pairs and
// the release) goes where X sends it, to the box once the box has the keyboard. A box still open
// once the key is let go is answered with the key `answer`; one that nothing answers is closed
// after 10 s, so that it cannot hold the test.
inline HeldKeyBox HoldSpaceIntoTheBox(ulong time, int answer) {
    HeldKeyBox seen;
    enum class Step { Pressed, Held, Answered } step = Step::Pressed;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || QGuiApplication::focusWindow() != box->windowHandle() ||
            QWindowSystemInterface::windowSystemEventsQueued() != 0)
            return;
        if (step == Step::Pressed) {
            seen.text = box->text();
            QueueFocusKey(time + 500, QEvent::KeyPress, Qt::Key_Space);
            for (ulong at = time + 533; at < time + 1000; at += 33) {
                QueueFocusKey(at, QEvent::KeyRelease, Qt::Key_Space);
                QueueFocusKey(at, QEvent::KeyPress, Qt::Key_Space);
            }
            QueueFocusKey(time + 1000, QEvent::KeyRelease, Qt::Key_Space);
            step = Step::Held;
        } else if (step == Step::Held) {
            seen.openAfterTheKey = true;
            QueueFocusKey(time + 3000, QEvent::KeyPress, answer);
            QueueFocusKey(time + 3080, QEvent::KeyRelease, answer);
            step = Step::Answered;
        }
    });
    watch.start();
    const CloseABoxLeftOpen giveUp(10000);
    QueueFocusKey(time, QEvent::KeyPress, Qt::Key_Space);
    QueueFocusKey(time + 500, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return step != Step::Pressed && QApplication::activeModalWidget() == nullptr; }, 15000));
    return seen;
}

// What the program's event loop does once the handler has returned: it delivers the waiting input.
inline void RunTheEventLoop() {
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
}

} // namespace zr4::test
