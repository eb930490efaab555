// The connect button of a connection window and of a project window turns into its opposite when
// pressed ("To Connect" into "To Disconnect" and back). A press belongs to what the button showed
// when the user's gesture began: the input comes as the window system hands it over.

#include "BoardWindowFixture.h"

#include "shell/BoardLink.h"
#include "shell/frmZR4project.h"
#include "support/DesktopKeys.h"
#include "support/QueuedInput.h"

#include <QMessageBox>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kLoadQuestion = "Do you want to load settings from the ZR4 into the wizard?";

class ConnectButtonTest : public BoardWindowTest {
  protected:
    zr4sim::Simulator* sim = nullptr;

    void SetUp() override {
        BoardWindowTest::SetUp();
        Services().newProjectWindow = [] { return new frmZR4project; };
        sim = &StartBoard(kPortA, {6, 13});
    }

    // A window with its connect button, and whether its board link is connected.
    struct Window {
        QWidget* form;
        CWButton* button;
        std::function<bool()> connected;
        bool asksToLoad; // a connection window asks whether to load the board's settings
    };
    Window StandAlone() {
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        return {w, w->cwbComm, [w] { return PortOpen(w); }, true};
    }
    Window Project() {
        main->mnuNewProject_Click();
        auto* p = qobject_cast<frmZR4project*>(main->ActiveForm());
        EXPECT_NE(p, nullptr);
        p->PortList1->Port(kPortA);
        return {p, p->cwbComm, [p] { return p->Link().Connected(); }, false};
    }

    // Brings the window to a state by the program's own click, answering the load question.
    // The board's transcript and the boxes start empty.
    void Put(const Window& w, bool connected) {
        if (w.connected() != connected) {
            if (connected && w.asksToLoad)
                h.dialogs.Answer(MsgAnswer::No);
            w.button->click();
            ASSERT_EQ(w.connected(), connected);
        }
        h.dialogs.Clear();
        sim->ClearTranscript();
    }

    int Probes() const {
        const auto wire = sim->ReceivedLines();
        return static_cast<int>(std::count(wire.begin(), wire.end(), "ZR4 Status?"));
    }
};

// A double click, a triple click or the space bar held with its repeats (flagged, or as X's release
// and press pairs) connects or disconnects once: the presses after the first belong to it. Two clicks
// further apart than the platform's double-click interval are two gestures and toggle twice.
TEST_F(ConnectButtonTest, ADoubleClickOrAHeldKeyConnectsOrDisconnectsOnce) {
    using Repeats = PendingClick::Repeats;
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct Gesture {
        const char* name;
        std::function<void(const PendingClick&, ulong)> give;
        bool toggles; // an odd number of gestures
    };
    const std::vector<Gesture> gestures = {
        {"double click, 150 ms",
         [](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + 150);
         },
         true},
        {"double click, 250 ms",
         [](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + 250);
         },
         true},
        {"triple click",
         [](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + 200);
             b.Click(t + 400);
         },
         true},
        {"held space, flagged repeats",
         [](const PendingClick& b, ulong t) { b.HoldSpace(t, 3, Repeats::Flagged); }, true},
        {"held space, unflagged release and press pairs",
         [](const PendingClick& b, ulong t) { b.HoldSpace(t, 3, Repeats::UnflaggedPairs); }, true},
        // A gesture ends at its third press: the fourth, however quick, is one of its own.
        {"four clicks 250 ms apart",
         [](const PendingClick& b, ulong t) {
             for (ulong i = 0; i < 4; ++i)
                 b.Click(t + 250 * i);
         },
         false},
        {"two clicks apart",
         [interval](const PendingClick& b, ulong t) {
             b.Click(t);
             b.Click(t + ulong(interval) + 100);
         },
         false},
    };
    ulong time = 100000;
    for (const bool project : {false, true}) {
        const Window w = project ? Project() : StandAlone();
        w.form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form->window()));
        for (const bool from : {false, true}) {
            for (const Gesture& g : gestures) {
                SCOPED_TRACE(std::string(project ? "project, " : "connection window, ") +
                             (from ? "connected, " : "not connected, ") + g.name);
                Put(w, from);
                time += 10000;
                w.button->setFocus();
                // A connection window asks once whether to load the board, at every connect.
                const int connects = g.toggles ? !from : 1;
                if (w.asksToLoad)
                    for (int i = 0; i < connects; ++i)
                        h.dialogs.Answer(MsgAnswer::No);
                g.give(PendingClick(w.button), time);
                RunTheEventLoop();
                const bool expected = g.toggles ? !from : from;
                EXPECT_EQ(w.connected(), expected);
                EXPECT_EQ(w.button->isChecked(), expected);
                EXPECT_EQ(w.button->text(), QString(expected ? "To Disconnect" : "To Connect"));
                EXPECT_FALSE(w.button->isDown());
                EXPECT_EQ(Probes(), connects) << "one status probe per connect";
                EXPECT_EQ(h.dialogs.Messages(),
                          w.asksToLoad ? QStringList(connects, kLoadQuestion) : QStringList{});
                EXPECT_TRUE(h.dialogs.AllAnswered());
            }
        }
        Put(w, false);
    }
}

// Input that a program makes carries no time stamp: each of its presses is a gesture of its own,
// never the second press of a double click or a key's repeat.
TEST_F(ConnectButtonTest, PressesWithoutTimeStampsAreGesturesOfTheirOwn) {
    const Window w = StandAlone();
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form->window()));
    const QPointF centre = QRectF(w.button->rect()).center();
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "space bar");
        Put(w, false);
        h.dialogs.Answer(MsgAnswer::No);
        for (int press = 0; press < 2; ++press) {
            if (mouse) {
                QMouseEvent down(QEvent::MouseButtonPress, centre, w.button->mapToGlobal(centre),
                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QMouseEvent up(QEvent::MouseButtonRelease, centre, w.button->mapToGlobal(centre),
                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w.button, &down);
                QCoreApplication::sendEvent(w.button, &up);
            } else {
                QTest::keyClick(w.button, Qt::Key_Space);
            }
        }
        EXPECT_FALSE(w.connected());
        EXPECT_EQ(Probes(), 1);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion});
    }
}

// A click acts on what the button showed when its press began: pressed on "To Disconnect", it
// connects nothing even when the link ended before the mouse button was let go.
TEST_F(ConnectButtonTest, AClickActsOnWhatTheButtonShowedAtItsPress) {
    const Window w = Project();
    auto* project = qobject_cast<frmZR4project*>(w.form);
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form->window()));
    Put(w, true);
    const PendingClick button(w.button);
    const ulong time = 300000;
    button.Press(time);
    RunTheEventLoop();
    ASSERT_TRUE(w.button->isDown());
    project->Link().ButtonToggled(false, kPortA); // the link ends under the held mouse button
    ASSERT_FALSE(w.connected());
    ASSERT_EQ(w.button->text(), "To Connect");
    sim->ClearTranscript();
    button.Release(time + 300);
    RunTheEventLoop();
    EXPECT_FALSE(w.connected());
    EXPECT_EQ(Probes(), 0);
    EXPECT_EQ(w.button->text(), "To Connect");
}

// A held key stops being held wherever it is let go: released with the focus on another control,
// or while another program has the keyboard (the release goes there, and this program never sees
// it). The next press of the key on the button, however soon, is a gesture of its own.
TEST_F(ConnectButtonTest, AKeyLetGoElsewhereLeavesTheNextPressOnTheButtonItsOwn) {
    const Window w = StandAlone();
    auto* window = qobject_cast<frmZR4ModuleWizard*>(w.form);
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->window()));
    QWindow* handle = w.form->window()->windowHandle();
    ulong time = 400000;
    for (const bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "another program" : "another control");
        Put(w, false);
        const PendingClick button(w.button);
        time += 10000;
        w.button->setFocus();
        button.Key(time, QEvent::KeyPress, Qt::Key_Space);
        RunTheEventLoop();
        if (otherProgram) {
            QWindowSystemInterface::handleWindowActivated(nullptr);
            RunTheEventLoop();
            ASSERT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
            QWindowSystemInterface::handleWindowActivated(handle);
            RunTheEventLoop();
            w.button->setFocus();
        } else {
            window->PortList1->setFocus();
            button.Key(time + 100, QEvent::KeyRelease, Qt::Key_Space);
            RunTheEventLoop();
            w.button->setFocus();
        }
        h.dialogs.Answer(MsgAnswer::No);
        button.Key(time + 400, QEvent::KeyPress, Qt::Key_Space);
        button.Key(time + 480, QEvent::KeyRelease, Qt::Key_Space);
        RunTheEventLoop();
        EXPECT_TRUE(w.connected());
        EXPECT_EQ(Probes(), 1);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadQuestion});
        EXPECT_TRUE(h.dialogs.AllAnswered());
    }
    Put(w, false);
}

// The space bar held on "To Connect" connects once, and the load question that the connect
// brings up is the user's to answer: neither the key's repeats (X's release and press pairs, the
// first of which clicked the button) nor its release answer the box. The box is the real one, and
// the keys go, as X sends them, to the window that has the keyboard.
TEST_F(ConnectButtonTest, TheSpaceBarHeldOnToConnectLeavesTheLoadQuestionToTheUser) {
    const Window w = StandAlone();
    w.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->window()));
    Put(w, false);
    w.button->setFocus();
    const RealDialogs boxes(h.dialogs);
    // Still open once the key is let go, the user reads it and says No.
    const HeldKeyBox box = HoldSpaceIntoTheBox(500000, Qt::Key_Escape);
    RunTheEventLoop();
    EXPECT_EQ(box.text, kLoadQuestion);
    EXPECT_TRUE(box.openAfterTheKey);
    EXPECT_TRUE(w.connected());
    EXPECT_EQ(Probes(), 1);
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"})
        << "nothing loaded from the board";
    Put(w, false);
}

// The same on a desktop: the keys go through the X server, which repeats the held key, and a
// window manager gives the box the keyboard when it has seen it.
class ConnectButtonDesktopTest : public ConnectButtonTest {
  protected:
    void SetUp() override {
        ZR4_REQUIRE_DESKTOP();
        ConnectButtonTest::SetUp();
    }
};

// The space bar held on "To Connect" connects once and leaves the load question to the user, also
// when the button clicked while the key was still down: still open once the key is let go, the
// question is answered No with Escape.
TEST_F(ConnectButtonDesktopTest, TheSpaceBarHeldOnToConnectLeavesTheLoadQuestionToTheUser) {
    const Window w = StandAlone();
    w.form->window()->show();
    w.form->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form->window()));
    Put(w, false);
    w.button->setFocus();
    const RealDialogs boxes(h.dialogs);
    DesktopKeys keys;
    const HeldIntoBoxes seen =
        HoldIntoTheBoxes(keys, Qt::Key_Space, Qt::Key_Escape, [&] { return w.connected(); });
    EXPECT_TRUE(seen.openedWhileHeld) << "the button clicked on the key's release alone";
    EXPECT_EQ(seen.asked, QStringList{kLoadQuestion});
    EXPECT_EQ(seen.openAfterTheKey, QStringList{kLoadQuestion});
    EXPECT_EQ(Probes(), 1);
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"})
        << "nothing loaded from the board";
    Put(w, false);
}

} // namespace
