#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace zr4 {

// One key's hold as X hands it over: a press goes on with the hold when it carries the repeat
// flag, when no release of the key came since its last press and it follows that press within
// the repeat delay (X's repeats as bare presses), or when it comes with the same time stamp as the
// release before it (X hands over such a pair when it could not mark them as a repeat, the press
// not having arrived yet when the release was read). A time of 0 is no time: a key that a program
// makes is never taken for a bare repeat or such a pair.
class KeyHold {
  public:
    // Longer than the delay before a held key's first repeat on the desktops (X's default is
    // 660 ms) and shorter than the time a user takes to read a box and press the key anew.
    static constexpr quint64 kRepeatDelayBound = 1000;

    static KeyHold Down(int key, quint64 pressTime);
    static KeyHold ReleasedAt(int key, quint64 time);

    // Whether the press goes on with a hold of its key; after it, its key is the one held.
    bool Press(const QKeyEvent& key);
    // What Press would answer, without taking the press.
    bool Continues(const QKeyEvent& key) const;
    void Release(const QKeyEvent& key);
    // The keyboard went to another program: a key let go there is never seen released here, and
    // its next press here is a new one.
    void Forget();

  private:
    int heldKey_ = 0;         // the key held; 0: none
    quint64 pressTime_ = 0;   // when it was pressed last
    int releasedKey_ = 0;     // the key released last
    quint64 releaseTime_ = 0; // and when
};

// A key already down when a dialog opens does not answer it: the box a press brought up is not
// answered by that key's repeats, nor by its release, until the key is let go and pressed anew.
// This holds for every dialog window (message and input boxes, file dialogs, the program's own
// modal dialogs and pages), because it is judged where the window system's key events reach a
// window. The program's application object hands every event to Deliver.
class HeldKeys {
  public:
    static HeldKeys& Instance();

    // Delivers `event` to `receiver` by `deliver`, unless it is a key that a dialog must not take.
    bool Deliver(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

  private:
    struct Box {
        QPointer<QWidget> dialog;
        QHash<int, KeyHold> keys; // the keys held since it opened
    };
    struct Release {
        int key;
        quint64 time;
    };

    void Opened(QWidget* dialog);
    void Closed(QWidget* dialog);
    Box* BoxOf(QObject* receiver);
    // Whether the key event reaching a dialog's window belongs to a hold older than the dialog.
    bool Withheld(Box& box, const QKeyEvent& key, bool press);
    void Forget();

    QHash<int, quint64> down_;      // keys down in this program now, with their last press's time
    QList<Release> beingDelivered_; // releases whose handlers run now (a box they open comes
                                    // before the X pair's press that may follow)
    QList<Box> boxes_;
};

} // namespace zr4
