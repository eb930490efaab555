#include "platform/ButtonGesture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <utility>

namespace zr4 {

ButtonGesture::ButtonGesture(QAbstractButton* button) : QObject(button), button_(button) {
    // The whole application is watched, not the button alone: a held key may be let go while
    // the focus is elsewhere (a box the press brought up), and only then is it no longer held.
    QCoreApplication::instance()->installEventFilter(this);
}

std::optional<ButtonGesture::Face> ButtonGesture::TakePressFace() {
    return std::exchange(pressFace_, std::nullopt);
}

bool ButtonGesture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_) {
        if (event->type() == QEvent::KeyRelease)
            KeyReleased(*static_cast<QKeyEvent*>(event));
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A press within the platform's double-click interval of the one before it in the window
        // comes as a double click alone.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && MousePressContinues(mouse->timestamp());
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return ClicksTheButton(key->key()) && KeyPressContinues(*key);
    }
    case QEvent::KeyRelease:
        KeyReleased(*static_cast<QKeyEvent*>(event));
        return false;
    default:
        return false;
    }
}

bool ButtonGesture::ClicksTheButton(int key) const {
    if (key == Qt::Key_Space || key == Qt::Key_Select)
        return true;
    // Enter clicks only a push button that takes it (the pages leave it to their edits).
    const auto* push = qobject_cast<const QPushButton*>(button_);
    return (key == Qt::Key_Enter || key == Qt::Key_Return) && push &&
           (push->autoDefault() || push->isDefault());
}

bool ButtonGesture::MousePressContinues(quint64 time) {
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // A time of 0 is no time: such a press (made by a program) is never a double click.
    const bool continues =
        time != 0 && lastMousePress_ && time >= *lastMousePress_ && time - *lastMousePress_ < interval;
    // Each press of a quick series is timed from the one before it: a triple click is one gesture.
    lastMousePress_ = time;
    if (!continues)
        Begin();
    return continues;
}

bool ButtonGesture::KeyPressContinues(const QKeyEvent& key) {
    // A time of 0 is no time: such a key (made by a program) is never taken for X's repeat pair.
    const bool pairedWithRelease =
        key.timestamp() != 0 && key.key() == releasedKey_ && key.timestamp() == releaseTime_;
    // A repeat with the flag comes with no release in between (a flagged release is no release).
    const bool continues = key.key() == heldKey_ || pairedWithRelease;
    heldKey_ = key.key();
    if (!continues)
        Begin();
    return continues;
}

void ButtonGesture::KeyReleased(const QKeyEvent& key) {
    // A release marked as a repeat's is none: the key is still down.
    if (key.isAutoRepeat())
        return;
    if (key.key() == heldKey_)
        heldKey_ = 0;
    releasedKey_ = key.key();
    releaseTime_ = key.timestamp();
}

void ButtonGesture::Begin() {
    pressFace_ = Face{button_->text(), button_->isChecked()};
}

} // namespace zr4
