#include "platform/ButtonGesture.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <utility>

namespace zr4 {

ButtonGesture::ButtonGesture(QAbstractButton* button) : QObject(button), button_(button) {
    button->installEventFilter(this);
}

std::optional<ButtonGesture::Face> ButtonGesture::TakePressFace() {
    return std::exchange(pressFace_, std::nullopt);
}

bool ButtonGesture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != button_)
        return false;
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
    // A double click is two presses and a triple click three: a gesture takes no fourth.
    constexpr int kMostPresses = 3;
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // A time of 0 is no time: such a press (made by a program) is never a double click.
    const bool continues = time != 0 && lastMousePress_ && time >= *lastMousePress_ &&
                           time - *lastMousePress_ < interval && mousePresses_ < kMostPresses;
    lastMousePress_ = time;
    if (continues) {
        ++mousePresses_;
    } else {
        mousePresses_ = 1;
        Begin();
    }
    return continues;
}

bool ButtonGesture::KeyPressContinues(const QKeyEvent& key) {
    const bool continues = HeldKeys::Instance().Repeats(key);
    if (!continues)
        Begin();
    return continues;
}

void ButtonGesture::Begin() {
    pressFace_ = Face{button_->text(), button_->isChecked()};
}

} // namespace zr4
