#pragma once

// Keys typed on a real desktop: an X server with a window manager, the keys sent through the
// server (XTest) as a keyboard sends them, so that the server repeats a held key and hands every
// event to whichever window has the keyboard at that moment, as the window manager moved it. The
// tests that need it run in the CTest entry held_keys_desktop (tests/scripts/desktop_run.sh starts
// Xvfb and a window manager); elsewhere they are skipped, unless ZR4_DESKTOP_TESTS is set, where a
// missing desktop fails them.

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

struct _XDisplay;

namespace zr4::test {

// Why there is no desktop to type on, or nothing when there is one.
std::optional<QString> DesktopMissing();

// Skips the test where no desktop is expected, fails it where one is (ZR4_DESKTOP_TESTS).
#define ZR4_REQUIRE_DESKTOP()                                                                                \
    do {                                                                                                     \
        if (const std::optional<QString> missing = ::zr4::test::DesktopMissing()) {                          \
            if (qEnvironmentVariableIsSet("ZR4_DESKTOP_TESTS"))                                              \
                GTEST_FAIL() << "no desktop: " << missing->toStdString();                                    \
            GTEST_SKIP() << "needs X with a window manager: " << missing->toStdString();                     \
        }                                                                                                    \
    } while (false)

// The keyboard of the desktop. Keys still down when it goes are let go.
class DesktopKeys : public QAbstractNativeEventFilter {
  public:
    DesktopKeys();
    ~DesktopKeys() override;
    DesktopKeys(const DesktopKeys&) = delete;
    DesktopKeys& operator=(const DesktopKeys&) = delete;

    // The key (Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab) goes down or up.
    void Down(int key);
    void Up(int key);
    // Down now, up `ms` later (from a timer, so also while a box that opened meanwhile waits).
    void Hold(int key, int ms);
    void Tap(int key) {
        Down(key);
        Up(key);
    }
    bool IsDown(int key) const;

    // Whether every key event sent so far has reached this program and been handled (delivered
    // to a window, or dropped where a box blocks it).
    bool Handled() const;
    // Runs the event loop until the program has handled every key sent so far and `done` holds;
    // false when `ms` pass first.
    bool WaitFor(const std::function<bool()>& done, int ms = 15000);
    // The presses (repeats included) of the key that reached the program so far.
    int Presses(int key) const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    int Keycode(int key) const;
    // Sends a mark behind the keys sent so far: once it has reached the program, so have they.
    void Mark();

    _XDisplay* display_ = nullptr;
    QWindow marks_; // receives the marks
    unsigned long markAtom_ = 0;
    int marksSent_ = 0;
    int marksSeen_ = 0;
    QList<int> down_;        // keycodes down
    QList<int> pressesSeen_; // keycodes of the presses that reached the program
};

// Whether the window has the keyboard (the window manager gave it the focus).
bool HasTheKeyboard(QWidget* window);

// Gives `each` the modal box that has the keyboard, once the program has handled every key sent so
// far, until it returns true for that box; from a timer, so also while the box's own loop runs.
class DesktopBoxWatch {
  public:
    DesktopBoxWatch(DesktopKeys& keys, std::function<bool(QWidget* box)> each);

  private:
    QTimer timer_;
    QPointer<QWidget> done_; // the box `each` is done with
};

} // namespace zr4::test
