#include "platform/HeldKeys.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace zr4 {

namespace {

// Where X does not say which key an event is, the toolkit's key stands for it.
constexpr quint64 kToolkitKey = quint64(1) << 32;
// The server's events kept until the toolkit delivers them: more than ever wait at once.
constexpr qsizetype kMostSeen = 256;

} // namespace

HeldKeys& HeldKeys::Instance() {
    static HeldKeys keys;
    return keys;
}

void HeldKeys::Watch() {
    if (server_ || QGuiApplication::platformName() != "xcb" ||
        !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    server_ = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

HeldKeys::Verdict HeldKeys::Record(KeyId id, quint64 time, bool press, bool flagged, bool server) {
    Key& key = keys_[id];
    if (!press) {
        // A release marked as a repeat's is none: the key is still down.
        if (!flagged) {
            key.down = false;
            key.released = true;
            key.releaseTime = time;
            if (key.hold == 0) // a hold begun while another program had the keyboard
                key.hold = ++lastHold_;
        }
        return {id, key.hold, flagged};
    }
    // The server reports a press of a key that is down only as a repeat; a release and a press of
    // one time stamp are how it hands over a repeat when it gives a release in between.
    const bool pair = key.released && time != 0 && time == key.releaseTime;
    const bool repeat = flagged || pair || (server && key.down);
    if (!repeat || key.hold == 0) {
        key.hold = ++lastHold_;
        key.handled = false;
    }
    key.down = true;
    key.released = false;
    key.releaseTime = 0;
    return {id, key.hold, repeat};
}

HeldKeys::Verdict HeldKeys::Judge(const QKeyEvent& key, bool take) {
    const bool press = key.type() != QEvent::KeyRelease;
    if (server_ && key.nativeScanCode() != 0) {
        for (qsizetype i = seen_.size() - 1; i >= 0; --i) {
            const Seen& seen = seen_[i];
            if (seen.id == key.nativeScanCode() && seen.time == key.timestamp() && seen.press == press) {
                const Verdict verdict = seen.verdict;
                if (take)
                    seen_.remove(i);
                return verdict;
            }
        }
    }
    const KeyId id = kToolkitKey | quint32(key.key());
    if (take)
        return Record(id, key.timestamp(), press, key.isAutoRepeat(), false);
    // What recording the press would say.
    const Key known = keys_.value(id);
    const bool pair = known.released && key.timestamp() != 0 && key.timestamp() == known.releaseTime;
    const bool repeat = key.isAutoRepeat() || pair;
    return {id, repeat && known.hold != 0 ? known.hold : 0, repeat};
}

bool HeldKeys::Repeats(const QKeyEvent& key) const {
    for (const auto& [event, verdict] : delivering_)
        if (event == &key)
            return verdict.repeat;
    if (server_ && key.nativeScanCode() != 0)
        for (const Seen& seen : seen_)
            if (seen.id == key.nativeScanCode() && seen.time == key.timestamp() &&
                seen.press == (key.type() != QEvent::KeyRelease))
                return seen.verdict.repeat;
    return key.isAutoRepeat();
}

bool HeldKeys::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // Every key event that reaches a window of the program passes here, also one that the
        // toolkit drops at a window a dialog blocks.
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
        const Verdict verdict = Record(key->detail, key->time, press, false, true);
        seen_.append({key->detail, key->time, press, verdict});
        if (seen_.size() > kMostSeen)
            seen_.removeFirst();
        break;
    }
    case XCB_FOCUS_IN: {
        // While another program had the keyboard, its keys went there: a key the program saw go
        // down and the server now holds up was let go there.
        if (const std::optional<QSet<KeyId>> down = ServerKeysDown())
            for (auto key = keys_.begin(); key != keys_.end(); ++key)
                if (key.key() < kToolkitKey && key->down && !down->contains(key.key()))
                    LetGoUnseen(*key);
        break;
    }
    default:
        break;
    }
    return false;
}

std::optional<QSet<HeldKeys::KeyId>> HeldKeys::ServerKeysDown() const {
    auto* x11 = server_ ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return std::nullopt;
    QSet<KeyId> down;
    for (int code = 0; code < 256; ++code)
        if (reply->keys[code / 8] & (1 << (code % 8)))
            down.insert(KeyId(code));
    free(reply);
    return down;
}

void HeldKeys::LetGoUnseen(Key& key) {
    key.down = false;
    key.released = true;
    key.releaseTime = 0; // no press goes on with it
}

bool HeldKeys::Deliver(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Each key of the window system reaches a window first, and from there its focus widget.
        if (!receiver->isWindowType() || !event->spontaneous())
            break;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Verdict verdict = Judge(*key, true);
        if (event->type() == QEvent::KeyPress)
            if (Key& known = keys_[verdict.id]; known.hold == verdict.hold)
                known.handled = true;
        if (Box* box = BoxOf(receiver); box && box->holds.contains(verdict.hold)) {
            event->accept();
            return true;
        }
        delivering_.append({key, verdict});
        struct Done {
            QList<std::pair<const QKeyEvent*, Verdict>>& list;
            ~Done() { list.removeLast(); }
        } done{delivering_};
        return deliver();
    }
    case QEvent::ShortcutOverride: {
        // A held key's press reaches no shortcut of the box either: the box's widget takes it,
        // and its press is then withheld at the window. A press that a shortcut takes is being
        // handled as much as one a window takes.
        const auto* key = static_cast<QKeyEvent*>(event);
        const Verdict verdict = Judge(*key, false);
        if (auto known = keys_.find(verdict.id); known != keys_.end() && known->hold == verdict.hold)
            known->handled = true;
        if (Box* box = BoxOf(receiver); box && verdict.hold != 0 && box->holds.contains(verdict.hold)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::Show:
    case QEvent::Hide:
        if (receiver->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(receiver);
            if (widget->isWindow() && qobject_cast<QDialog*>(widget)) {
                const bool result = deliver();
                if (event->type() == QEvent::Show)
                    Opened(widget);
                else
                    Closed(widget);
                return result;
            }
        }
        break;
    case QEvent::ApplicationStateChange:
        // Where X does not say, a key let go while another program has the keyboard is never
        // seen released here.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            for (auto key = keys_.begin(); key != keys_.end(); ++key)
                if (key.key() >= kToolkitKey)
                    *key = Key();
        break;
    default:
        break;
    }
    return deliver();
}

void HeldKeys::Opened(QWidget* dialog) {
    Closed(dialog);
    // Every hold whose press the program has begun to handle is older than the dialog, also one
    // whose release it has seen: a press with that release's time stamp may still follow (the
    // server's repeat), and a hold that has ended has nothing more to send. A press that the
    // program has not begun to handle, and every press after, begins a hold of its own.
    Box box{dialog, {}};
    for (const Key& key : std::as_const(keys_))
        if (key.handled && key.hold != 0)
            box.holds.insert(key.hold);
    if (!box.holds.isEmpty())
        boxes_.append(box);
}

void HeldKeys::Closed(QWidget* dialog) {
    boxes_.removeIf([dialog](const Box& box) { return box.dialog.isNull() || box.dialog == dialog; });
}

HeldKeys::Box* HeldKeys::BoxOf(QObject* receiver) {
    for (Box& box : boxes_) {
        if (box.dialog.isNull())
            continue;
        if (receiver->isWindowType()
                ? box.dialog->windowHandle() == receiver
                : receiver->isWidgetType() && static_cast<QWidget*>(receiver)->window() == box.dialog)
            return &box;
    }
    return nullptr;
}

} // namespace zr4
