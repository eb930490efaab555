// A key already down when a box opens does not answer it: not its repeats, in whatever form X
// hands them over, nor its release. Once let go, the key answers the box as any other. The boxes
// are the real ones (message box, input box, save dialog, and a modal dialog of the program's own),
// and the keys go, as X sends them, to whichever window has the keyboard.

#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "support/DesktopKeys.h"
#include "support/QueuedInput.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <ostream>

using namespace zr4;
using namespace zr4::test;

namespace {

enum class Box { Message, Input, SaveFile, Own };

const char* Name(Box box) {
    switch (box) {
    case Box::Message:
        return "message box";
    case Box::Input:
        return "input box";
    case Box::SaveFile:
        return "save dialog";
    case Box::Own:
        return "own dialog";
    }
    return "";
}

using Repeats = PendingClick::Repeats;

// A key held down on a button, in two parts: what comes before the button opens its box (Enter
// clicks on its press; the space bar on a release, here that of X's first release and press pair),
// and what comes once the box has the keyboard (X sends keys to the window that has it), up to
// the key's release. The repeats come 500 ms after the press, then every 33 ms.
//
// A tap (`tapped`) is let go before the box has the keyboard: its release goes to the window that
// the box blocks, and never reaches the program.
struct HeldKey {
    int key;
    Repeats repeats;
    bool tapped = false;

    ulong BeforeTheBox(ulong time) const {
        QueueFocusKey(time, QEvent::KeyPress, key);
        if (tapped) {
            QueueFocusKey(time + 80, QEvent::KeyRelease, key);
            return time + 80;
        }
        if (key == Qt::Key_Space)
            QueueFocusKey(time + 500, QEvent::KeyRelease, key);
        return time;
    }
    // Returns the time of the release.
    ulong InTheBox(ulong time) const {
        if (tapped)
            return time;
        ulong at = time + 500;
        if (key == Qt::Key_Space) // the press of the pair whose release clicked
            QueueFocusKey(at, QEvent::KeyPress, key);
        for (int i = key == Qt::Key_Space ? 1 : 0; i < 6; ++i) {
            at = time + 500 + 33 * ulong(i);
            if (repeats == Repeats::UnflaggedPairs)
                QueueFocusKey(at, QEvent::KeyRelease, key);
            QueueFocusKey(at, QEvent::KeyPress, key, repeats == Repeats::Flagged);
        }
        QueueFocusKey(at + 33, QEvent::KeyRelease, key);
        return at + 33;
    }
};

// A dialog of the program's with a button (taking Enter, as a dialog's buttons do) that opens a box.
class Opener : public QDialog {
  public:
    explicit Opener(Box box) {
        button = new QPushButton("Open", this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this, box] { answers << Open(box); });
    }
    QPushButton* button;
    QStringList answers;
    QTemporaryDir dir;

  private:
    QString Open(Box box) {
        QtDialogs real;
        Dialogs& boxes = real;
        switch (box) {
        case Box::Message:
            return boxes.MsgBox("Load the board?", MsgButtons::YesNo) == MsgAnswer::Yes ? "taken"
                                                                                        : "cancelled";
        case Box::Input: {
            const std::optional<QString> text = boxes.InputBox("Name", "Input", "A");
            return text ? "taken" : "cancelled";
        }
        case Box::SaveFile: {
            FileDialogRequest request;
            request.title = "Save";
            request.initialPath = dir.filePath("new.txt");
            return boxes.GetSaveFileName(request).isEmpty() ? "cancelled" : "taken";
        }
        case Box::Own: { // a modal dialog of the program's, its OK the default button
            QDialog own(this);
            auto* ok = new QPushButton("OK", &own);
            ok->setDefault(true);
            QObject::connect(ok, &QPushButton::clicked, &own, &QDialog::accept);
            (new QVBoxLayout(&own))->addWidget(ok);
            return own.exec() == QDialog::Accepted ? "taken" : "cancelled";
        }
        }
        return {};
    }
};

} // namespace

struct HeldKeyCase {
    Box box;
    HeldKey held;
    bool anew; // once the held key is let go: Enter pressed anew, else Escape
};

void PrintTo(const HeldKeyCase& c, std::ostream* out) {
    *out << Name(c.box) << ", key " << c.held.key << ", repeats " << int(c.held.repeats)
         << (c.held.tapped ? ", tapped" : "") << (c.anew ? ", then Enter" : ", then Escape");
}

class HeldKeyBoxTest : public ::testing::TestWithParam<HeldKeyCase> {};

TEST_P(HeldKeyBoxTest, AKeyHeldWhenABoxOpensAnswersItOnlyOnceLetGoAndPressedAnew) {
    static ulong time = 1000000;
    const HeldKeyCase c = GetParam();
    Opener opener(c.box);
    opener.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    opener.button->setFocus();
    enum class Step { Pressed, Held, Answered } step = Step::Pressed;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &opener || QGuiApplication::focusWindow() != modal->windowHandle() ||
            QWindowSystemInterface::windowSystemEventsQueued() != 0)
            return;
        if (step == Step::Pressed) {
            time = c.held.InTheBox(time);
            step = Step::Held;
        } else if (step == Step::Held) {
            time += 1000;
            const int answer = c.anew ? Qt::Key_Return : Qt::Key_Escape;
            QueueFocusKey(time, QEvent::KeyPress, answer);
            QueueFocusKey(time + 80, QEvent::KeyRelease, answer);
            step = Step::Answered;
        }
    });
    watch.start();
    const CloseABoxLeftOpen giveUp(10000);
    time = c.held.BeforeTheBox(time + 10000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !opener.answers.isEmpty() && QApplication::activeModalWidget() == nullptr; }, 15000));
    EXPECT_EQ(step, Step::Answered) << "the box was open once the key was let go";
    watch.stop();
    RunTheEventLoop();
    EXPECT_EQ(opener.answers, QStringList{c.anew ? "taken" : "cancelled"});
}

std::vector<HeldKeyCase> AllCases() {
    std::vector<HeldKeyCase> cases;
    // The space bar clicks on its release: only X's release and press pairs go on into the box.
    const HeldKey keys[] = {{Qt::Key_Return, Repeats::Flagged},
                            {Qt::Key_Return, Repeats::UnflaggedPairs},
                            {Qt::Key_Space, Repeats::UnflaggedPairs},
                            {Qt::Key_Return, Repeats::Flagged, true}};
    for (const Box box : {Box::Message, Box::Input, Box::SaveFile, Box::Own})
        for (const HeldKey& held : keys)
            for (const bool anew : {false, true})
                cases.push_back({box, held, anew});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<HeldKeyCase>& info) {
    const HeldKeyCase& c = info.param;
    const char* repeats[] = {"Flagged", "UnflaggedPairs"};
    std::string box = Name(c.box);
    box.erase(std::remove(box.begin(), box.end(), ' '), box.end());
    return box + (c.held.key == Qt::Key_Return ? "_Enter_" : "_Space_") +
           (c.held.tapped ? "Tapped" : repeats[int(c.held.repeats)]) +
           (c.anew ? "_ThenEnter" : "_ThenEscape");
}

INSTANTIATE_TEST_SUITE_P(Boxes, HeldKeyBoxTest, ::testing::ValuesIn(AllCases()), CaseName);

// The same on a desktop: the keys go through the X server, which repeats a held key, and a window
// manager gives the box the keyboard when it has seen it. Enter clicks the button on its press,
// the space bar on a release (here that of a repeat the toolkit could not mark). A tap of Enter is
// let go before the window manager has given the box the keyboard: the toolkit drops its release at
// the window the box blocks. However the box came up, a new press of Enter answers it, 300 ms after
// the last.
enum class Gesture { EnterHeld, SpaceHeld, EnterTapped };

struct DesktopCase {
    Box box;
    Gesture gesture;
};

void PrintTo(const DesktopCase& c, std::ostream* out) {
    *out << Name(c.box) << ", gesture " << int(c.gesture);
}

class HeldKeyBoxDesktopTest : public ::testing::TestWithParam<DesktopCase> {
  protected:
    void SetUp() override { ZR4_REQUIRE_DESKTOP(); }
};

TEST_P(HeldKeyBoxDesktopTest, AKeyDownWhenABoxOpensAnswersItOnlyOnceLetGoAndANewPressAlways) {
    const DesktopCase c = GetParam();
    Opener opener(c.box);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    opener.button->setFocus();
    DesktopKeys keys;
    if (c.gesture == Gesture::EnterTapped) {
        const QStringList asked = TapThroughTheBoxes(
            keys, Qt::Key_Return, 300, [&] { keys.Down(Qt::Key_Return); },
            [&] { return !opener.answers.isEmpty(); });
        EXPECT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
    } else {
        const int key = c.gesture == Gesture::EnterHeld ? Qt::Key_Return : Qt::Key_Space;
        const HeldIntoBoxes seen =
            HoldIntoTheBoxes(keys, key, Qt::Key_Return, [&] { return !opener.answers.isEmpty(); });
        EXPECT_TRUE(seen.openedWhileHeld);
        EXPECT_EQ(seen.openAfterTheKey.size(), 1) << "the box was open once the key was let go";
    }
    EXPECT_EQ(opener.answers, QStringList{"taken"});
}

std::vector<DesktopCase> DesktopCases() {
    std::vector<DesktopCase> cases;
    for (const Box box : {Box::Message, Box::Input, Box::SaveFile, Box::Own})
        for (const Gesture gesture : {Gesture::EnterHeld, Gesture::SpaceHeld, Gesture::EnterTapped})
            cases.push_back({box, gesture});
    return cases;
}

std::string DesktopCaseName(const ::testing::TestParamInfo<DesktopCase>& info) {
    std::string box = Name(info.param.box);
    box.erase(std::remove(box.begin(), box.end(), ' '), box.end());
    const char* gestures[] = {"EnterHeld", "SpaceHeld", "EnterTapped"};
    return box + "_" + gestures[int(info.param.gesture)];
}

INSTANTIATE_TEST_SUITE_P(Boxes, HeldKeyBoxDesktopTest, ::testing::ValuesIn(DesktopCases()), DesktopCaseName);

namespace {

// Another program on the desktop: a plain window of its own connection to the X server, which
// takes the keyboard when told (as a click into it, or its window manager, would give it).
class AnotherProgram {
  public:
    AnotherProgram() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~AnotherProgram() { xcb_disconnect(connection_); }
    AnotherProgram(const AnotherProgram&) = delete;
    AnotherProgram& operator=(const AnotherProgram&) = delete;

    // Whether its window is on the screen (the window manager has mapped it).
    bool Shown() {
        if (xcb_connection_has_error(connection_))
            return false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                shown_ = true;
            free(event);
        }
        return shown_;
    }
    // The keyboard goes to its window, or back to `window`; the server has done so on return.
    void TakeTheKeyboard() { Focus(window_); }
    void GiveTheKeyboardBack(QWidget* window) { Focus(xcb_window_t(window->winId())); }

  private:
    void Focus(xcb_window_t window) {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = 0;
    bool shown_ = false;
};

} // namespace

// Enter held on a button opens a box; while it is still down the keyboard goes to another program,
// and the key is let go there. Back in the box, a new press of Enter is no repeat of that hold: it
// answers the box. (Enter, as the box takes it whatever the toolkit's own repeat mark says: that mark
// stays set when the toolkit never saw the key's release, and a push button ignores a space bar press
// so marked.)
TEST(HeldKeyFocusDesktopTest, AKeyLetGoInAnotherProgramIsPressedAnewOnComingBack) {
    ZR4_REQUIRE_DESKTOP();
    AnotherProgram other;
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.Shown(); }, 10000));
    Opener opener(Box::Own);
    opener.show();
    opener.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
    opener.button->setFocus();
    DesktopKeys keys;
    enum class Step { Held, Away, Back, Tapped } step = Step::Held;
    int pressesAtTheBox = -1;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == &opener || !keys.Handled())
            return;
        switch (step) {
        case Step::Held: // a few repeats into the box, then the keyboard goes elsewhere
            if (!HasTheKeyboard(box))
                return;
            if (pressesAtTheBox < 0)
                pressesAtTheBox = keys.Presses(Qt::Key_Return);
            if (keys.Presses(Qt::Key_Return) < pressesAtTheBox + 5)
                return;
            other.TakeTheKeyboard();
            keys.Up(Qt::Key_Return);
            step = Step::Away;
            break;
        case Step::Away:
            other.GiveTheKeyboardBack(box);
            step = Step::Back;
            break;
        case Step::Back:
            if (!HasTheKeyboard(box))
                return;
            keys.Tap(Qt::Key_Return);
            step = Step::Tapped;
            break;
        case Step::Tapped:
            break;
        }
    });
    watch.start();
    const CloseABoxLeftOpen giveUp(15000);
    keys.Down(Qt::Key_Return);
    EXPECT_TRUE(keys.WaitFor(
        [&] { return !opener.answers.isEmpty() && QApplication::activeModalWidget() == nullptr; }, 20000));
    EXPECT_EQ(step, Step::Tapped);
    EXPECT_GE(pressesAtTheBox, 0) << "the box came up while the key was down";
    EXPECT_EQ(opener.answers, QStringList{"taken"});
}
