#include "support/DesktopKeys.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <qpa/qwindowsysteminterface.h>
#include <xcb/xcb.h>

namespace zr4::test {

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

DesktopKeys::DesktopKeys() : display_(XOpenDisplay(nullptr)) {
    EXPECT_NE(display_, nullptr);
    marks_.create();
    if (display_)
        markAtom_ = XInternAtom(display_, "_ZR4_TEST_MARK", False);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopKeys::~DesktopKeys() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (!display_)
        return;
    for (const int keycode : std::as_const(down_))
        XTestFakeKeyEvent(display_, unsigned(keycode), False, CurrentTime);
    XSync(display_, False);
    XCloseDisplay(display_);
}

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
    Mark();
}

void DesktopKeys::Up(int key) {
    const int keycode = Keycode(key);
    if (!display_ || !keycode)
        return;
    XTestFakeKeyEvent(display_, unsigned(keycode), False, CurrentTime);
    down_.removeAll(keycode);
    Mark();
}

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
    XChangeProperty(display_, marks_.winId(), markAtom_, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&mark), 1);
    XSync(display_, False);
}

bool DesktopKeys::Handled() const {
    return marksSeen_ >= marksSent_ && QWindowSystemInterface::windowSystemEventsQueued() == 0;
}

bool DesktopKeys::WaitFor(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor([&] { return Handled() && done(); }, ms);
}

int DesktopKeys::Presses(int key) const {
    return int(pressesSeen_.count(Keycode(key)));
}

bool DesktopKeys::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
        pressesSeen_.append(static_cast<const xcb_key_press_event_t*>(message)->detail);
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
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
    return window && window->isVisible() && QGuiApplication::focusWindow() == window->windowHandle();
}

DesktopBoxWatch::DesktopBoxWatch(DesktopKeys& keys, std::function<bool(QWidget* box)> each) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this, &keys, each = std::move(each)] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == done_ || !HasTheKeyboard(box) || !keys.Handled())
            return;
        if (each(box))
            done_ = box;
    });
    timer_.start();
}

} // namespace zr4::test
