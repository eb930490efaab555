#include "platform/HeldKeys.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace zr4 {

KeyHold KeyHold::Down(int key, quint64 pressTime) {
    KeyHold hold;
    hold.heldKey_ = key;
    hold.pressTime_ = pressTime;
    return hold;
}

KeyHold KeyHold::ReleasedAt(int key, quint64 time) {
    KeyHold hold;
    hold.releasedKey_ = key;
    hold.releaseTime_ = time;
    return hold;
}

bool KeyHold::Continues(const QKeyEvent& key) const {
    if (key.key() == heldKey_) {
        // A repeat with the flag comes with no release in between (a flagged release is none).
        if (key.isAutoRepeat())
            return true;
        // X's repeats as bare presses follow the press before them within the repeat delay; a
        // press later than that is a new one, its key's release having gone where this program
        // could not see it (to a window that a box had just blocked).
        return key.timestamp() != 0 && pressTime_ != 0 && key.timestamp() >= pressTime_ &&
               key.timestamp() - pressTime_ < kRepeatDelayBound;
    }
    return key.timestamp() != 0 && key.key() == releasedKey_ && key.timestamp() == releaseTime_;
}

bool KeyHold::Press(const QKeyEvent& key) {
    const bool continues = Continues(key);
    heldKey_ = key.key();
    pressTime_ = key.timestamp();
    return continues;
}

void KeyHold::Release(const QKeyEvent& key) {
    // A release marked as a repeat's is none: the key is still down.
    if (key.isAutoRepeat())
        return;
    if (key.key() == heldKey_)
        heldKey_ = 0;
    releasedKey_ = key.key();
    releaseTime_ = key.timestamp();
}

void KeyHold::Forget() {
    *this = KeyHold();
}

HeldKeys& HeldKeys::Instance() {
    static HeldKeys keys;
    return keys;
}

bool HeldKeys::Deliver(QObject* receiver, QEvent* event, const std::function<bool()>& deliver) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Each key of the window system reaches a window first, and from there its focus widget.
        if (!receiver->isWindowType() || !event->spontaneous())
            break;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        const bool released = !press && !key->isAutoRepeat();
        if (press)
            down_.insert(key->key(), key->timestamp());
        else if (released)
            down_.remove(key->key());
        if (Box* box = BoxOf(receiver); box && Withheld(*box, *key, press)) {
            event->accept();
            return true;
        }
        if (!released)
            break;
        beingDelivered_.append({key->key(), key->timestamp()});
        struct Done {
            QList<Release>& list;
            ~Done() { list.removeLast(); }
        } done{beingDelivered_};
        return deliver();
    }
    case QEvent::ShortcutOverride: {
        // A held key's press reaches no shortcut of the box either: the box's widget takes it,
        // and its press is then withheld at the window.
        Box* box = BoxOf(receiver);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (box && box->keys.contains(key->key()) && box->keys[key->key()].Continues(*key)) {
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
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            Forget();
        break;
    default:
        break;
    }
    return deliver();
}

void HeldKeys::Opened(QWidget* dialog) {
    Closed(dialog);
    Box box{dialog, {}};
    for (auto key = down_.cbegin(); key != down_.cend(); ++key)
        box.keys.insert(key.key(), KeyHold::Down(key.key(), key.value()));
    for (const Release& release : std::as_const(beingDelivered_))
        if (!box.keys.contains(release.key))
            box.keys.insert(release.key, KeyHold::ReleasedAt(release.key, release.time));
    if (!box.keys.isEmpty())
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

bool HeldKeys::Withheld(Box& box, const QKeyEvent& key, bool press) {
    const auto hold = box.keys.find(key.key());
    if (hold == box.keys.end())
        return false;
    if (!press) {
        hold->Release(key);
        return true;
    }
    if (hold->Press(key))
        return true;
    // Let go and pressed anew: from now on the key is the box's.
    box.keys.erase(hold);
    return false;
}

void HeldKeys::Forget() {
    down_.clear();
    for (Box& box : boxes_)
        box.keys.clear();
    boxes_.removeIf([](const Box& box) { return box.keys.isEmpty(); });
}

} // namespace zr4
