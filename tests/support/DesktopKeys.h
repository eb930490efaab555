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
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <xcb/xcb.h>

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

// The keyboard of the desktop. Keys still down when it goes are let go. While it is there, the
// server repeats a held key every 20 ms after 250 ms.
class DesktopKeys : public QAbstractNativeEventFilter {
  public:
    DesktopKeys();
    ~DesktopKeys() override;
    DesktopKeys(const DesktopKeys&) = delete;
    DesktopKeys& operator=(const DesktopKeys&) = delete;

    // The key (Qt::Key_Space, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Control, Qt::Key_O)
    // goes down or up.
    void Down(int key);
    void Up(int key);
    // Down now, up `ms` later (from a timer, so also while a box that opened meanwhile waits).
    void Hold(int key, int ms);
    // The longest a finger rests on a key that it taps.
    static constexpr int kTapMs = 80;
    void Tap(int key) {
        Down(key);
        Up(key);
    }
    bool IsDown(int key) const;
    // The server hands a repeat over as a release and a press of one time stamp; the toolkit, when
    // it reads the release before the press has arrived, cannot mark the release as a repeat's,
    // and a button that clicks on a release clicks while the key is still down. On a busy desktop
    // that happens now and then; this makes it happen to the key's next repeat: its press reaches
    // the program (through the server, unchanged) once the program has read the release.
    void SplitTheNextRepeat(int key);

    // Whether every key event sent so far has reached this program and been handled (delivered
    // to a window, or dropped where a box blocks it).
    bool Handled() const;
    // Runs the event loop until every key is up, the program has handled every key sent so far and
    // `done` holds;
    // false when `ms` pass first.
    bool WaitFor(const std::function<bool()>& done, int ms = 15000);
    // The presses (repeats included) of the key that reached the program so far.
    int Presses(int key) const;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    int Keycode(int key) const;
    // Sends the server's key event to the window it went to, as it was.
    void Resend(const xcb_key_press_event_t& event);
    // Sends a mark behind the keys sent so far: once it has reached the program, so have they.
    void Mark();

    _XDisplay* display_ = nullptr;
    unsigned repeatDelay_ = 0; // the server's own, given back at the end
    unsigned repeatInterval_ = 0;
    QWindow marks_; // receives the marks
    unsigned long markAtom_ = 0;
    int marksSent_ = 0;
    int marksSeen_ = 0;
    QList<int> down_;                                  // keycodes down
    QList<int> pressesSeen_;                           // keycodes of the presses that reached the program
    int splitKeycode_ = 0;                             // the key whose next repeat is split
    std::optional<xcb_key_press_event_t> heldRelease_; // a release held back to see what follows
    std::optional<xcb_key_press_event_t> pressAfter_;  // the press of the split repeat, sent later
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

// What became of the boxes that a key held on the focused button brought up.
struct HeldIntoBoxes {
    QStringList asked;            // what each box asked (a message box its text, else its title)
    QStringList openAfterTheKey;  // those still open once the program had handled the key's release
    bool openedWhileHeld = false; // the first box came up while the key was down
};

// The key goes down on the focused button and stays down until a box that it brought up has the
// keyboard and has been sent 20 of the server's repeats (or, when no box comes up, for 3 s), then
// goes up. A box still open once the program has handled the release is answered by a tap of
// `answer`, and so is each box that comes up after it. Returns once `done` holds and no box is
// open; a box that nothing answers is closed after 20 s.
HeldIntoBoxes HoldIntoTheBoxes(DesktopKeys& keys, int key, int answer, const std::function<bool()>& done);

// A user answering a run of questions he knows: `start` begins it (and may itself wait while the
// boxes are up), each box that comes up is answered by a tap of `key` once it has the keyboard,
// each press at least `apartMs` after the one before (the first may be a key put down in `start`).
// A tap is quick: the key goes up as soon as a box other than the one it went down on is up (at
// most kTapMs later). Returns what the boxes asked once `done` holds and no box is open; a box left
// open is closed after 10 s, and listed as "left open: " and its title.
QStringList TapThroughTheBoxes(DesktopKeys& keys, int key, int apartMs, const std::function<void()>& start,
                               const std::function<bool()>& done);

} // namespace zr4::test
