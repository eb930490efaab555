// The board link on its own, without a window: a recording owner, the real serial layer and a
// simulated board on a pseudo-terminal.

#include "shell/BoardLink.h"
#include "base/VbCompat.h"
#include "platform/BusyPointer.h"
#include "platform/ErrorBoxes.h"
#include "platform/SerialLine.h"
#include "platform/SimBoardFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zr4::test {
namespace {

using Phase = BoardLink::Phase;

// What the link showed at one moment.
struct Shown {
    Phase phase;
    int table;
    bool autoOnDisconnect;
    bool operator==(const Shown&) const = default;
};

class RecordingOwner : public BoardLinkOwner {
  public:
    std::vector<Shown> shown;
    std::vector<bool> ends; // LinkStateChanged, in order
    bool mayUse = true;
    std::function<void()> onBoardFound; // the window's part of the connect

    bool MayUseLink() override { return mayUse; }
    std::string NoFreePortText() const override { return "No serial-port element is free."; }
    void LinkBoardFound(bool /*olderBoard*/) override {
        if (onBoardFound)
            onBoardFound();
    }
    void LinkStateChanged(bool connected) override { ends.push_back(connected); }
    void ShowLink(const BoardLink& link) override {
        shown.push_back({link.State(), link.ActiveTable(), link.AutoOnDisconnect()});
    }
    // As a new owner: nothing recorded, every press allowed.
    void Reset() {
        shown.clear();
        ends.clear();
        mayUse = true;
        onBoardFound = nullptr;
    }
};

class BoardLinkTest : public SimBoardFixture {
  protected:
    RecordingOwner owner;
    BoardLink link{owner};
    JumpClock clock;

    void SetUp() override {
        SimBoardFixture::SetUp();
        SetClock(&clock);
        link.HoldSlot(std::move(slot));
    }
    void TearDown() override {
        ResetMousePointer();
        link.GiveSlotBack(); // closes the port before its board goes
        SimBoardFixture::TearDown();
    }

    // A board under kPort that the link opens itself.
    zr4sim::Simulator& Board(zr4sim::Firmware firmware = {6, 13}) {
        zr4sim::Options options;
        options.firmware = firmware;
        sim = std::make_unique<zr4sim::Simulator>(options);
        sim->Start();
        EXPECT_TRUE(ports.SetOverride(kPort, QString::fromStdString(sim->DevicePath())));
        return *sim;
    }

    void Preset(const std::vector<std::string>& lines) {
        sim->WithBoard([&](zr4sim::Board& b) {
            for (const std::string& line : lines)
                b.Handle(line);
            return 0;
        });
    }

    void Connect() {
        link.ButtonToggled(true, kPort);
        ASSERT_EQ(link.State(), Phase::Connected) << h.dialogs.Messages().join(" | ").toStdString();
        sim->ClearTranscript();
        owner.shown.clear();
        owner.ends.clear();
    }

    // The window's part of a connect reads the board and loses the line; it says so in its own
    // box, as the connection window's load does, and returns.
    void LoseTheLineInTheWindowsPart() {
        std::string reply;
        try {
            link.SendCommand("ZR4 ICA?", reply);
            ADD_FAILURE() << "the line was not lost";
        } catch (const std::exception& e) {
            EndWithPageError(e);
        }
    }

    // The one state a link keeps after a flow: connected with its port open, or not with it
    // closed; and the last thing shown is that state.
    void ExpectSettled(Phase phase) {
        EXPECT_EQ(link.State(), phase);
        EXPECT_EQ(link.PortOpen(), phase == Phase::Connected);
        ASSERT_FALSE(owner.shown.empty());
        EXPECT_EQ(owner.shown.back().phase, phase);
        EXPECT_FALSE(BusyPointerShown());
    }
};

TEST_F(BoardLinkTest, AConnectShowsEachPhaseAndADisconnectSaysNothingToTheBoard) {
    Board({6, 13});
    Preset({"ZR4 Table=3"});
    Phase phaseInWindowsPart = Phase::NotConnected;
    owner.onBoardFound = [&] { phaseInWindowsPart = link.State(); };

    link.ButtonToggled(true, kPort);

    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
    EXPECT_EQ(phaseInWindowsPart, Phase::Probing);
    EXPECT_EQ(owner.shown, (std::vector<Shown>{{Phase::Probing, 0, false},
                                               {Phase::BoardAnswered, 3, false},
                                               {Phase::Connected, 3, false}}));
    EXPECT_EQ(owner.ends, std::vector<bool>{true});
    EXPECT_EQ(FirmwareLabelText(link.Status()), "6.13");
    ExpectSettled(Phase::Connected);

    sim->ClearTranscript();
    link.ButtonToggled(false, kPort);
    EXPECT_TRUE(sim->ReceivedLines().empty());
    EXPECT_EQ(owner.ends, (std::vector<bool>{true, false}));
    ExpectSettled(Phase::NotConnected);
    // What the probe read outlives the connection, until the next probe.
    EXPECT_EQ(FirmwareLabelText(link.Status()), "6.13");
}

// A board found in AUTO mode is fixed on its table while connected; the disconnect puts it back
// when the choice stays, and only firmware 3.0 or later can take it.
TEST_F(BoardLinkTest, ABoardInAutoModeIsFixedWhileConnectedAndPutBackWhereItCanBe) {
    Board({6, 13});
    Preset({"ZR4 Table=5", "ZR4 Table=AUTO"});
    h.dialogs.Answer(MsgAnswer::OK);
    link.ButtonToggled(true, kPort);
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The ZR4 table mode is set to AUTO."));
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=5"}));
    EXPECT_EQ(owner.shown.back(), (Shown{Phase::Connected, 5, true}));
    ExpectSettled(Phase::Connected);

    sim->ClearTranscript();
    link.ButtonToggled(false, kPort);
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Table=AUTO"});
    EXPECT_FALSE(link.AutoOnDisconnect());
    ExpectSettled(Phase::NotConnected);

    // The user's choice on a board before firmware 3.0: said, and nothing sent.
    sim.reset();
    Board({2, 5});
    Connect();
    link.AutoOnDisconnect(true);
    EXPECT_EQ(owner.shown.back(), (Shown{Phase::Connected, 0, true}));
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    link.ButtonToggled(false, kPort);
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList("AUTO mode is only enabled in firmware version 3.0 or higher."));
    EXPECT_TRUE(sim->ReceivedLines().empty());
    EXPECT_FALSE(link.AutoOnDisconnect());
    ExpectSettled(Phase::NotConnected);
}

// The project's link leaves the board on the table the user last chose, and a pick the board
// refuses or leaves unanswered shows the table the board was on.
TEST_F(BoardLinkTest, TablePicksAndTheProjectsDisconnect) {
    Board();
    Preset({"ZR4 Table=1"});
    link.SelectTableOnDisconnect(true);
    Connect();

    EXPECT_TRUE(link.TableChosen("6"));
    EXPECT_EQ(link.ActiveTable(), 6);

    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Table=4"));
    try {
        link.TableChosen("4");
        ADD_FAILURE() << "a refused table was taken";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrUnexpected);
    }
    EXPECT_EQ(link.ActiveTable(), 6);
    EXPECT_EQ(owner.shown.back(), (Shown{Phase::Connected, 6, false}));

    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 Table=2"));
    clock.ArmWhenReceived(*sim, "ZR4 Table=2");
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(link.TableChosen("2"));
    clock.armed = false;
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(link.ActiveTable(), 6);
    EXPECT_TRUE(link.TableUnknown()) << "after a time-out the board may be on either table";
    ExpectSettled(Phase::Connected);

    // A status reply says where the board is.
    link.TableReported("02");
    EXPECT_EQ(link.ActiveTable(), 2);
    EXPECT_FALSE(link.TableUnknown());

    // The line timed out: it is settled by a status read before its next line.
    sim->ClearTranscript();
    link.ButtonToggled(false, kPort);
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 Table=2"}));
    ExpectSettled(Phase::NotConnected);
}

// Every connect that fails says so in one box and ends not connected, its port closed (a port
// another holder has open stays theirs).
TEST_F(BoardLinkTest, EveryFailedConnectEndsNotConnectedWithOneBox) {
    struct Case {
        const char* name;
        std::function<int()> arrange; // gives the port to press connect on
        QString boxStart;
    };
    const Case cases[] = {
        {"no port chosen", [] { return 0; }, "A comm port was not selected."},
        {"no element",
         [this] {
             link.GiveSlotBack();
             return int(kPort);
         },
         "No serial-port element is free."},
        {"no device",
         [this] {
             EXPECT_TRUE(ports.SetOverride(kPort, h.Path("no-such-device")));
             return int(kPort);
         },
         ""},
        {"no board answers",
         [this] {
             Board().InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 Status?"));
             clock.ArmWhenReceived(*sim, "ZR4 Status?");
             return int(kPort);
         },
         "A ZR4 board is not connected."},
        {"line lost in the window's part",
         [this] {
             Board().InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 ICA?"));
             owner.onBoardFound = [this] {
                 std::string reply;
                 link.SendCommand("ZR4 ICA?", reply);
             };
             return int(kPort);
         },
         "The connection to port 9 ("},
        // The window's part says the loss in its own box, as the connection window's load does,
        // and returns: the connect ends there, never reported connected, and a board in AUTO mode
        // is not fixed (nor told so) over a line that has gone.
        {"line lost in the window's part, which says it",
         [this] {
             Board().InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 ICA?"));
             owner.onBoardFound = [this] { LoseTheLineInTheWindowsPart(); };
             return int(kPort);
         },
         "The connection to port 9 ("},
        {"line lost in the window's part, board in AUTO mode",
         [this] {
             Board().InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 ICA?"));
             Preset({"ZR4 Table=5", "ZR4 Table=AUTO"});
             owner.onBoardFound = [this] { LoseTheLineInTheWindowsPart(); };
             return int(kPort);
         },
         "The connection to port 9 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int port = c.arrange();
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        try {
            link.ButtonToggled(true, port);
        } catch (...) {
            ADD_FAILURE() << "the connect raised";
        }
        ASSERT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(c.boxStart)) << h.dialogs.Messages()[0].toStdString();
        ExpectSettled(Phase::NotConnected);
        ASSERT_FALSE(owner.ends.empty());
        EXPECT_FALSE(owner.ends.back());
        EXPECT_EQ(std::count(owner.ends.begin(), owner.ends.end(), true), 0)
            << "a failed connect never reports connected";
        if (sim) {
            for (const std::string& line : sim->ReceivedLines())
                EXPECT_EQ(line.rfind("ZR4 Table=", 0), std::string::npos) << line;
        }

        clock.armed = false;
        owner.Reset();
        link.HoldSlot(CommSlot::Take());
        sim.reset();
    }
}

// A press that cannot go ahead changes nothing and is shown back: while an operation runs, when
// the window refuses it, and on a port another element holds.
TEST_F(BoardLinkTest, APressThatCannotGoAheadIsPutBack) {
    Board();
    ShowBusyPointer();
    link.ButtonToggled(true, kPort);
    ResetMousePointer();
    owner.mayUse = false;
    link.ButtonToggled(true, kPort);
    EXPECT_TRUE(sim->ReceivedLines().empty());
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(owner.shown, (std::vector<Shown>(2, Shown{Phase::NotConnected, 0, false})));
    EXPECT_TRUE(owner.ends.empty());

    owner.mayUse = true;
    const CommSlot other = CommSlot::Take();
    MSComm(other.Index()).SetCommPort(kPort);
    MSComm(other.Index()).Open();
    h.dialogs.Answer(MsgAnswer::OK);
    link.ButtonToggled(true, kPort);
    EXPECT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
    ExpectSettled(Phase::NotConnected);
    EXPECT_TRUE(MSComm(other.Index()).PortOpen());
    EXPECT_TRUE(sim->ReceivedLines().empty());
}

// A lost line releases the link before the loss reaches the flow that was running.
TEST_F(BoardLinkTest, ALostLineReleasesTheLinkBeforeTheLossIsRaised) {
    Board();
    Connect();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 Save"));
    std::string reply;
    try {
        link.SendCommand("ZR4 Save", reply);
        ADD_FAILURE() << "a lost line was not raised";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrPortLost);
        EXPECT_EQ(link.State(), Phase::NotConnected);
    }
    EXPECT_EQ(owner.ends, std::vector<bool>{false});
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    ExpectSettled(Phase::NotConnected);
}

} // namespace
} // namespace zr4::test
