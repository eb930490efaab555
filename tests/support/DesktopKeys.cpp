/*
 * Drives the real keyboard of an X desktop for tests, pressing and releasing keys through XTest
 * while a Qt native event filter watches which key events the program receives. After every press,
 * release or resend, a property change on a private window acts as a mark; counting those marks
 * tells when the program has caught up. The filter can hold back one server-made release of a
 * chosen key and send it again later, with any same-time press behind it, to pull a repeat's
 * release apart from its press. The free helpers poll the active modal box on timers, holding or
 * tapping keys into each box that has the keyboard and recording what it asked.
 */
#include "support/DesktopKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <qpa/qwindowsysteminterface.h>
#include <utility>

namespace zr4::test {

// Returns why keyboard tests cannot run, or nothing when the platform is xcb, the server has XTest
// and a window manager names itself on the root; the display is closed before any reason is given.
std::optional<QString> DesktopMissing() {
    if (QGuiApplication::platformName() != "xcb")
        return QString("the platform is %1, not xcb").arg(QGuiApplication::platformName());
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return QString("no X display");
    int event = 0, error = 0, major = 0, minor = 0;
    const bool xtest = XTestQueryExtension(display, &event, &error, &major, &minor);
    // A window manager that follows the desktop conventions names its own window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool wm = check != None &&
                    XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &items, &after, &data) == Success &&
                    items == 1;
    if (data)
        XFree(data);
    XCloseDisplay(display);
    if (!xtest)
        return QString("the X server has no XTest extension");
    if (!wm)
        return QString("no window manager runs");
    return std::nullopt;
}

// Keeps an X connection of its own apart from Qt's; XSync on it pushes the fake events and marks
// to the server.
DesktopKeys::DesktopKeys() : display_(XOpenDisplay(nullptr)) {
    EXPECT_NE(display_, nullptr);
    marks_.create();
    if (display_) {
        markAtom_ = XInternAtom(display_, "_ZR4_TEST_MARK", False);
        XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &repeatDelay_, &repeatInterval_);
        // Saves the current repeat timing and sets a 250 ms delay and a 20 ms interval so held
        // keys repeat predictably; the destructor puts the saved timing back.
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 250, 20);
        XSync(display_, False);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopKeys::~DesktopKeys() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (!display_)
        return;
    // Any key still held is released so the desktop is not left with a stuck key.
    for (const int keycode : std::as_const(down_))
        XTestFakeKeyEvent(display_, unsigned(keycode), False, CurrentTime);
    if (repeatInterval_ != 0)
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, repeatDelay_, repeatInterval_);
    XSync(display_, False);
    XCloseDisplay(display_);
}

// Maps the few Qt keys the tests use to the keycode of the current layout; any other key fails the
// test, and Down and Up then do nothing when the keycode comes back 0.
int DesktopKeys::Keycode(int key) const {
    KeySym sym = NoSymbol;
    switch (key) {
    case Qt::Key_Space:
        sym = XK_space;
        break;
    case Qt::Key_Return:
        sym = XK_Return;
        break;
    case Qt::Key_Escape:
        sym = XK_Escape;
        break;
    case Qt::Key_Tab:
        sym = XK_Tab;
        break;
    case Qt::Key_Control:
        sym = XK_Control_L;
        break;
    case Qt::Key_O:
        sym = XK_o;
        break;
    default:
        ADD_FAILURE() << "no key " << key;
    }
    return display_ ? XKeysymToKeycode(display_, sym) : 0;
}

void DesktopKeys::Down(int key) {
    const int keycode = Keycode(key);
    if (!display_ || !keycode)
        return;
    XTestFakeKeyEvent(display_, unsigned(keycode), True, CurrentTime);
    down_.append(keycode);
    // Each event is followed by a mark, so Handled can tell when the program has read it.
    Mark();
}

void DesktopKeys::Up(int key) {
    const int keycode = Keycode(key);
    if (!display_ || !keycode)
        return;
    if (splitKeycode_ == keycode) // the key's own release is no repeat's
        splitKeycode_ = 0;
    XTestFakeKeyEvent(display_, unsigned(keycode), False, CurrentTime);
    down_.removeAll(keycode);
    Mark();
}

// The release comes from the event loop after ms, so the loop must run (WaitFor does) and this
// object must live until then.
void DesktopKeys::Hold(int key, int ms) {
    Down(key);
    QTimer::singleShot(ms, [this, key] { Up(key); });
}

bool DesktopKeys::IsDown(int key) const {
    return down_.contains(Keycode(key));
}

void DesktopKeys::Mark() {
    // The server hands events over in the order it made them: the property change made after the
    // keys reaches the program after them.
    const long mark = ++marksSent_;
    // Writes an increasing number on the mark window; each write makes one PropertyNotify, which
    // nativeEventFilter counts in marksSeen_.
    XChangeProperty(display_, marks_.winId(), markAtom_, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&mark), 1);
    XSync(display_, False);
}

// Caught up means every mark has arrived, no release is held, no press waits behind one, and Qt
// has no window system events queued.
bool DesktopKeys::Handled() const {
    return marksSeen_ >= marksSent_ && !heldRelease_ && !pressAfter_ &&
           QWindowSystemInterface::windowSystemEventsQueued() == 0;
}

void DesktopKeys::SplitTheNextRepeat(int key) {
    // Arms the filter to hold the next release of this key that the server makes itself; Up
    // disarms it before its own release.
    splitKeycode_ = Keycode(key);
}

// Rebuilds the xcb event as an Xlib key event for XSendEvent, which marks it as sent so the filter
// sees the high bit and knows it as resent; a mark follows so Handled waits for it.
void DesktopKeys::Resend(const xcb_key_press_event_t& event) {
    const bool press = (event.response_type & 0x7f) == XCB_KEY_PRESS;
    XKeyEvent key{};
    key.type = press ? KeyPress : KeyRelease;
    key.display = display_;
    key.window = event.event;
    key.root = event.root;
    key.subwindow = event.child;
    key.time = event.time;
    key.x = event.event_x;
    key.y = event.event_y;
    key.x_root = event.root_x;
    key.y_root = event.root_y;
    key.state = event.state;
    key.keycode = event.detail;
    key.same_screen = event.same_screen;
    XSendEvent(display_, event.event, False, press ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&key));
    Mark();
}

bool DesktopKeys::WaitFor(const std::function<bool()>& done, int ms) {
    // WaitFor also needs every key up, so a test cannot end with a key still held.
    return QTest::qWaitFor([&] { return Handled() && down_.isEmpty() && done(); }, ms);
}

int DesktopKeys::Presses(int key) const {
    return int(pressesSeen_.count(Keycode(key)));
}

// Returns true only for events it holds or resends, which Qt then never sees in their first form.
bool DesktopKeys::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        const auto& key = *static_cast<const xcb_key_press_event_t*>(message);
        const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
        const bool resent = (event->response_type & 0x80) != 0;
        if (!resent && heldRelease_ && key.detail == heldRelease_->detail) {
            // The server's next event of the key: a repeat's press goes later, anything else
            // after the release in its order.
            const xcb_key_press_event_t release = *std::exchange(heldRelease_, std::nullopt);
            Resend(release);
            // Autorepeat makes its release and press with one timestamp; matching the time tells
            // that pair from a later real press.
            if (press && key.time == release.time)
                pressAfter_ = key;
            else
                Resend(key);
            return true;
        }
        // One hold per arming: the first server-made release after SplitTheNextRepeat waits for
        // the key's next event.
        if (!resent && !press && key.detail == splitKeycode_) {
            splitKeycode_ = 0;
            heldRelease_ = key;
            return true;
        }
        if (resent && !press && pressAfter_ && key.detail == pressAfter_->detail) {
            // The program reads the release now, with no press behind it: the press follows.
            QTimer::singleShot(0, [this] { Resend(*std::exchange(pressAfter_, std::nullopt)); });
        }
        if (press)
            pressesSeen_.append(key.detail);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        // Only marks on its own window count, so other property changes leave marksSeen_ alone.
        if (property->atom == markAtom_ && property->window == marks_.winId())
            ++marksSeen_;
        break;
    }
    default:
        break;
    }
    return false;
}

bool HasTheKeyboard(QWidget* window) {
    // A window has the keyboard only when it is visible and the window system's focus window is
    // its own.
    return window && window->isVisible() && QGuiApplication::focusWindow() == window->windowHandle();
}

DesktopBoxWatch::DesktopBoxWatch(DesktopKeys& keys, std::function<bool(QWidget* box)> each) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, &keys, each = std::move(each)] {
        QWidget* box = QApplication::activeModalWidget();
        // Every 5 ms a modal box is offered to `each` only while it has the keyboard and every key
        // sent is handled; once `each` returns true that box is skipped, though only the latest
        // such box is remembered.
        if (!box || box == done_ || !HasTheKeyboard(box) || !keys.Handled())
            return;
        if (each(box))
            done_ = box;
    });
    timer_.start();
}

HeldIntoBoxes HoldIntoTheBoxes(DesktopKeys& keys, int key, int answer, const std::function<bool()>& done) {
    HeldIntoBoxes seen;
    int pressesAtTheBox = -1; // the key's presses when the first box had the keyboard
    const DesktopBoxWatch watch(keys, [&](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box))
            seen.asked << message->text();
        else
            seen.asked << box->windowTitle();
        // A box that opens while the key is still held is not answered: its entry is dropped and
        // it is asked again once the key is up.
        if (keys.IsDown(key)) {
            seen.openedWhileHeld = true;
            if (pressesAtTheBox < 0)
                pressesAtTheBox = keys.Presses(key);
            seen.asked.removeLast(); // asked again once the key is up
            return false;
        }
        seen.openAfterTheKey << seen.asked.back();
        keys.Tap(answer);
        return true;
    });
    QTimer letGo;
    letGo.setInterval(5);
    QObject::connect(&letGo, &QTimer::timeout, [&] {
        // Holds on for 20 more presses after the first box showed: with 7 presses seen then, the
        // key is let go at the 27th.
        if (keys.IsDown(key) && pressesAtTheBox >= 0 && keys.Presses(key) >= pressesAtTheBox + 20)
            keys.Up(key);
    });
    letGo.start();
    QTimer noBox;
    noBox.setSingleShot(true);
    QObject::connect(&noBox, &QTimer::timeout, [&] {
        // If no box came within the 3 s, the key is let go anyway so the wait can end.
        if (keys.IsDown(key) && pressesAtTheBox < 0)
            keys.Up(key);
    });
    noBox.start(3000);
    QTimer giveUp;
    giveUp.setInterval(20000);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        // Every 20 s any modal dialog still open is rejected so the wait cannot hang.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    giveUp.start();
    keys.Down(key);
    // The split is armed right after the press, well before the 250 ms repeat delay ends.
    keys.SplitTheNextRepeat(key);
    EXPECT_TRUE(keys.WaitFor(
        [&] { return !keys.IsDown(key) && !QApplication::activeModalWidget() && done(); }, 60000));
    return seen;
}

QStringList TapThroughTheBoxes(DesktopKeys& keys, int key, int apartMs, const std::function<void()>& start,
                               const std::function<bool()>& done) {
    QStringList asked;
    QElapsedTimer sinceTheTap;
    QPointer<QWidget> tappedOn; // the box the key went down on, or none (`start`'s tap)
    const int pressesBefore = keys.Presses(key);
    const DesktopBoxWatch watch(keys, [&](QWidget* box) {
        // The tap in `start` counts as one before.
        if (keys.Presses(key) > pressesBefore && !sinceTheTap.isValid())
            sinceTheTap.start();
        // No tap while the key is down or within apartMs of the last one, so taps stay apart.
        if (keys.IsDown(key) || (sinceTheTap.isValid() && sinceTheTap.elapsed() < apartMs))
            return false;
        auto* message = qobject_cast<QMessageBox*>(box);
        asked << (message ? message->text() : box->windowTitle());
        tappedOn = box;
        // Only the press here; the lift timer releases it.
        keys.Down(key);
        sinceTheTap.start();
        return true;
    });
    // A quick tap: the finger leaves the key as the box that the press brought up shows, before the
    // window manager has given it the keyboard.
    QElapsedTimer down;
    QTimer lift;
    lift.setInterval(1);
    QObject::connect(&lift, &QTimer::timeout, [&] {
        if (!keys.IsDown(key)) {
            down.invalidate();
            return;
        }
        if (!down.isValid())
            down.start();
        QWidget* modal = QApplication::activeModalWidget();
        // Lets go once a modal other than the tapped box shows, the one this press brought up, or
        // after kTapMs at the latest.
        if ((modal && modal != tappedOn) || down.elapsed() >= DesktopKeys::kTapMs)
            keys.Up(key);
    });
    lift.start();
    QTimer giveUp;
    giveUp.setInterval(10000);
    QObject::connect(&giveUp, &QTimer::timeout, [&asked] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // A box left open for 10 s is recorded as such before it is rejected.
            asked << "left open: " + modal->windowTitle();
            modal->reject();
        }
    });
    giveUp.start();
    // `start` makes the first tap, which the watch counts as one already made.
    start();
    EXPECT_TRUE(keys.WaitFor([&] { return !QApplication::activeModalWidget() && done(); }, 30000));
    return asked;
}

} // namespace zr4::test
