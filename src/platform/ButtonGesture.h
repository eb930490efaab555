#pragma once

#include "platform/HeldKeys.h"

#include <QObject>
#include <QString>
#include <optional>

class QAbstractButton;
class QKeyEvent;

namespace zr4 {

// The one rule of a button whose press changes what it does next ("To Connect" into "To
// Disconnect", "Sweep ADC Phase" into "STOP", a measure button that applies once it has measured):
// a press belongs to what the button showed when the user's gesture began.
//
// - The second press of a double click and the third of a triple click (each within the
//   platform's double-click interval of the press before it, by the events' own time stamps)
//   continue the gesture of the first. A gesture ends at its third press: a fourth press is a
//   gesture of its own however quick, so that presses a little faster than the interval do not
//   chain into a gesture with no end.
// - So does every press of a key held since its gesture began: a repeat, as the program's one
//   record of the keys says it (`HeldKeys`, which takes it from the window system). A key let go
//   anywhere, also where a box opened meanwhile withheld its release, is held no longer.
//
// A press that continues a gesture never reaches the button: it does nothing more. A click whose
// press began before the button changed (held down across the end of what it started) acts on
// what the button showed at that press: the handler asks TakePressFace.
class ButtonGesture : public QObject {
  public:
    // What the button showed: its caption, and for a two-state button whether it was pressed.
    struct Face {
        QString text;
        bool checked = false;
    };

    // Watches `button` from now on; the button owns it.
    explicit ButtonGesture(QAbstractButton* button);

    // What the button showed when the press behind the click being handled began; nothing for a
    // click that no press of the user began (the program's own). Asked once per click.
    std::optional<Face> TakePressFace();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool ClicksTheButton(int key) const;
    // Whether a press continues the gesture before it (and so must not reach the button).
    bool MousePressContinues(quint64 time);
    bool KeyPressContinues(const QKeyEvent& key);
    void Begin();

    QAbstractButton* button_;
    std::optional<Face> pressFace_; // the face of the last gesture's press, until its click takes it
    std::optional<quint64> lastMousePress_;
    int mousePresses_ = 0; // presses of the mouse gesture so far
};

} // namespace zr4
