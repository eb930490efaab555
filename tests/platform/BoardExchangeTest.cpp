// The exchange primitives over the real serial layer, against the simulated board.

#include "base/VbCompat.h"
#include "model/clsQYModuleProperties.h"
#include "platform/SimBoardFixture.h"
#include "support/CoreTestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

using namespace zr4;
using zr4::test::ErrorOf;
using zr4sim::Fault;
using zr4sim::FaultKind;

namespace {

const std::string kEnd = ">\x11";
const QString kTimeoutBox = "COMM Timeout!\r\n\r\nError Number:  0x80040001";

class ExchangeTest : public test::SimBoardFixture {
  protected:
    void SetUp() override {
        SimBoardFixture::SetUp();
        StartBoard();
        // What the tests read back, in place of what the board's table came with.
        sim->WithBoard([](zr4sim::Board& b) {
            for (const char* line : {"ZR4 PNPU=2 CLEAR", "ZR4 OSYNC=CLOCK 0", "ZR4 BRGHT=NONE"})
                EXPECT_FALSE(b.Handle(line).error) << line;
            return 0;
        });
    }
};

} // namespace

TEST(CutReply, TakesTheLinesBetweenEchoAndEnd) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"E\r\nL1\r\n" + kEnd, "L1"},
        {"E\r\nL1\r\nL2\r\n" + kEnd, "L1\r\nL2"},
        {"E\r\n" + kEnd, ""},
        {"E\r\n\r\n" + kEnd, ""},
        {"no line end at all" + kEnd, ""},
        {"E\r\n\r\n", ""}, // too short to hold an end: no reply lines
        {"E\r\nx\r\n", ""},
        {"\x11", ""},
    };
    for (const auto& [buffer, reply] : cases)
        EXPECT_EQ(CutReply(buffer), reply) << buffer;
}

TEST(FirstReplyLine, TakesTheLineAfterTheEcho) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"E\r\nL1\r\nL2\r\n" + kEnd, "L1"},
        {"E\r\nL1 without its end", "L1 without its end"},
        {"E\r\n\r\n" + kEnd, ""},
        {"no line end at all", ""},
        {"", ""},
    };
    for (const auto& [buffer, line] : cases)
        EXPECT_EQ(FirstReplyLine(buffer), line) << buffer;
}

// A box names the time-out the wait really had, so a changed time-out cannot leave a wrong text.
TEST(WithinTimeOut, NamesTheTimeOutItIsGiven) {
    const std::vector<std::pair<long, std::string>> cases = {
        {kDirectMs, "within 5 seconds"},
        {kCommandMs, "within 10 seconds"},
        {1000, "within 1 second"},
        {2500, "within 2500 milliseconds"},
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(WithinTimeOut(ms), text) << ms;
}

TEST_F(ExchangeTest, RepliesComeBackWithoutEchoAndEnd) {
    std::string reply = "x";
    ASSERT_TRUE(Exchange().SendCommand("ZR4 PNPU=1 DELAY 5", reply));
    EXPECT_EQ(reply, "");
    ASSERT_TRUE(Exchange().SendCommand("ZR4 PNPU?", reply));
    EXPECT_EQ(reply, "1 DELAY 5\r\n2 CLEAR");
    ASSERT_TRUE(Exchange().SendCommand("ZR4 OSYNC?", reply));
    EXPECT_EQ(reply, "CLOCK 0");

    // The same cut on what a board may really send, received over the line.
    const std::vector<std::pair<std::string, std::string>> raw = {
        {"ZR4 CTRST?\r\nL1\r\nL2\r\n" + kEnd, "L1\r\nL2"},
        {"ZR4 CTRST?\r\n\r\n" + kEnd, ""},
    };
    for (const auto& [bytes, want] : raw) {
        sim->InjectFault(Fault::Make(FaultKind::RawReply, "", 0, bytes));
        ASSERT_TRUE(Exchange().SendCommand("ZR4 CTRST?", reply));
        EXPECT_EQ(reply, want) << bytes;
    }
    EXPECT_EQ(sim->ReceivedLines().back(), "ZR4 CTRST?");
}

TEST_F(ExchangeTest, PendingTextIsJudgedByTheFeedbackLevel) {
    struct Case {
        std::string pending;
        bool feedbackHigh;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"chatter\r\n", false, false},    {"chatter\r\n", true, true},       {"ERROR 7\r\n", false, true},
        {"ERROR 7\r\n", true, true},      {"error: busy\r\n", false, true},  {"Error 7\r\n", false, false},
        {"VIDEO ERROR\r\n", false, true}, {"Syntax error\r\n", false, true}, {"ERROR7\r\n", false, true},
    };
    for (const auto& c : cases) {
        ProgramState().FeedbackHigh = c.feedbackHigh;
        sim->ClearTranscript();
        sim->SendUnsolicited(c.pending);
        AwaitPending();
        std::string reply = "before";
        std::string text;
        const auto err = ErrorOf([&] { Exchange().SendCommand("ZR4 BRGHT?", reply); }, &text);
        if (c.refused) {
            EXPECT_EQ(err, ErrUnexpected) << c.pending;
            EXPECT_EQ(text, "Unexpected Message:  " + c.pending);
            EXPECT_TRUE(sim->ReceivedLines().empty()) << "nothing may be sent";
            EXPECT_EQ(reply, "before");
        } else {
            EXPECT_EQ(err, 0) << c.pending;
            EXPECT_EQ(reply, "NONE") << "the pending text is discarded";
        }
    }
}

// An answer belongs to the line whose echo it starts with. An answer that comes after its line's
// time-out, text before the echo and an answer to a line the board heard otherwise are judged as
// pending text is, and never taken for the reply of the line being waited for.
TEST_F(ExchangeTest, AnAnswerBelongsToTheLineWhoseEchoItStartsWith) {
    test::JumpClock jump;
    SetClock(&jump);
    const auto timeOut = [&](const std::string& line) {
        sim->InjectFault(Fault::Make(FaultKind::HeldReply, line));
        jump.ArmWhenReceived(*sim, line);
        h.dialogs.Answer(MsgAnswer::OK);
        std::string reply = "before";
        EXPECT_FALSE(Exchange().SendCommand(line, reply));
        jump.armed = false;
        sim->OnTranscript(nullptr);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kTimeoutBox});
        h.dialogs.Clear();
    };

    // The late answer to "ZR4 VLST?" arrives while "ZR4 Save" waits: the refusal is the Save's.
    timeOut("ZR4 VLST?");
    sim->InjectFault(Fault::Make(FaultKind::ErrorReply, "ZR4 Save"));
    std::string reply;
    ASSERT_TRUE(Exchange().SendCommand("ZR4 Save", reply));
    EXPECT_EQ(reply, "ERROR");
    // At the high feedback level too the late answer is its own line's: values, no refusal.
    ProgramState().FeedbackHigh = true;
    timeOut("ZR4 CTRST?");
    ASSERT_TRUE(Exchange().SendCommand("ZR4 OSYNC?", reply));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    ProgramState().FeedbackHigh = false;
    std::string text;

    // Text before the echo: an error is said as unexpected, anything else is dropped. (Each
    // step asks its own line, so that an answer left over from the step before is another line's.)
    sim->InjectFault(Fault::Make(FaultKind::TextBeforeEcho, "BRGHT", 0, "chatter\r\n"));
    ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
    EXPECT_EQ(reply, "NONE");
    sim->InjectFault(Fault::Make(FaultKind::TextBeforeEcho, "PNPU", 0, "ERROR junk"));
    EXPECT_EQ(ErrorOf([&] { Exchange().SendCommand("ZR4 PNPU?", reply); }, &text), ErrUnexpected);
    EXPECT_EQ(text, "Unexpected Message:  ERROR junk");

    // The same for a line asked on its own (ReadMixer): the answer to a line the board heard
    // otherwise is no answer, and the wait ends with its time-out.
    sim->InjectFault(Fault::Make(FaultKind::Misheard, "ZR4 Table=5", 0, "ZR4 Table=6"));
    jump.ArmWhenReceived(*sim, "ZR4 Table=5");
    h.dialogs.Answer(MsgAnswer::OK);
    std::string buffer;
    EXPECT_FALSE(Exchange().ReadMixer("ZR4 Table=5", buffer, kDirectMs));
    jump.armed = false;
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kTimeoutBox});
    EXPECT_EQ(sim->WithBoard([](zr4sim::Board& b) { return b.Table(); }), 6);
    EXPECT_TRUE(Exchange().Ask("ZR4 Table=5", buffer, kDirectMs));
    EXPECT_EQ(buffer, "ZR4 Table=5\r\n" + kEnd);
}

// An answer whose start was pending when a line went out and whose end came after it is one
// answer: a status answer so split (the answer to a status read that took a late one as its
// own) refuses nothing and leaves the line settled, and a judged start of an answer to no line
// keeps its end from being taken for another.
TEST_F(ExchangeTest, AnAnswerSplitAroundTheLineWrittenIsOneAnswer) {
    const std::string status = "ZR4 Status?\r\n06 19 3 1A 0 0 0 11 22 A5 3C\r\n";
    for (const bool adjustPage : {false, true}) {
        SCOPED_TRACE(adjustPage ? "judged by the adjust page" : "judged by the exchange");
        sim->SendUnsolicited(status);
        AwaitPending();
        // The end comes once the line is on its way.
        sim->InjectFault(Fault::Make(FaultKind::TextBeforeEcho, "ZR4 BRGHT?", 0, kEnd));
        sim->ClearTranscript();
        std::string reply;
        if (adjustPage) {
            EXPECT_EQ(ErrorOf([&] { Exchange().JudgePending("Unexpected message:  "); }), 0);
            std::string answer;
            ASSERT_TRUE(Exchange().ReadMixer("ZR4 BRGHT?", answer, kDirectMs));
            reply = CutReply(answer);
        } else {
            ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
        }
        EXPECT_EQ(reply, "NONE");
        ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
        EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 BRGHT?", "ZR4 BRGHT?"}))
            << "no status read settles the line";
    }
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
}

// A message the board holds may hold the word: "VIDEO ERROR", "no error", "ERRORS: 0", even a
// first line "ERROR 5". Its text lines in the answer to its query are data: neither that answer,
// nor its late answer after a time-out, nor its answer to a line the board heard as the query is
// taken for a refusal.
TEST_F(ExchangeTest, AMessagesTextInTheAnswerToItsQueryIsNoRefusal) {
    sim->WithBoard([](zr4sim::Board& b) {
        for (const char* line :
             {"ZR4 OSD1=1 VIDEO ERROR", "ZR4 OSD1=2 no error", "ZR4 OSD1=3 ERRORS: 0", "ZR4 OSD2=1 ERROR 5"})
            EXPECT_FALSE(b.Handle(line).error) << line;
        return 0;
    });
    std::string reply;
    ASSERT_TRUE(Exchange().SendCommand("ZR4 OSD1?", reply));
    EXPECT_EQ(reply, "VIDEO ERROR\r\nno error\r\nERRORS: 0");
    EXPECT_FALSE(ReplyHoldsError("ZR4 OSD1?", reply));
    ASSERT_TRUE(Exchange().SendCommand("ZR4 OSD2?", reply));
    EXPECT_EQ(reply.rfind("ERROR 5\r\n", 0), 0u) << reply;
    EXPECT_FALSE(ReplyHoldsError("ZR4 OSD2?", reply));

    test::JumpClock jump;
    SetClock(&jump);
    for (const char* query : {"ZR4 OSD1?", "ZR4 OSD2?"}) {
        SCOPED_TRACE(query);
        sim->InjectFault(Fault::Make(FaultKind::HeldReply, query));
        jump.ArmWhenReceived(*sim, query);
        h.dialogs.Answer(MsgAnswer::OK);
        EXPECT_FALSE(Exchange().SendCommand(query, reply));
        jump.armed = false;
        sim->OnTranscript(nullptr);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kTimeoutBox});
        h.dialogs.Clear();
        // The late answer comes with the status read that settles the line: no box, no error.
        ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
        EXPECT_EQ(reply, "NONE");
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    }

    // The board hears the query in place of another line: its answer is dropped, not raised, and
    // the wait for the line's own answer ends with its time-out.
    sim->InjectFault(Fault::Make(FaultKind::Misheard, "ZR4 CTRST?", 0, "ZR4 OSD2?"));
    jump.ArmWhenReceived(*sim, "ZR4 CTRST?");
    std::string buffer;
    EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(Exchange().Ask("ZR4 CTRST?", buffer, kDirectMs)); }), 0);
    jump.armed = false;
    sim->OnTranscript(nullptr);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
}

// After a time-out the next exchange first reads the board's status and waits for that answer's
// own echo; what came late on the way is its own line's answer, a refusal said as that line's.
TEST_F(ExchangeTest, AfterATimeOutTheLineIsSettledBeforeItIsUsedAgain) {
    test::JumpClock jump;
    SetClock(&jump);
    const auto timeOut = [&](const std::string& line, FaultKind kind, int delayMs = 50) {
        sim->InjectFault(Fault::Make(kind, line, delayMs));
        jump.ArmWhenReceived(*sim, line);
        h.dialogs.Answer(MsgAnswer::OK);
        std::string reply;
        EXPECT_FALSE(Exchange().SendCommand(line, reply));
        jump.armed = false;
        sim->OnTranscript(nullptr);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kTimeoutBox});
        h.dialogs.Clear();
    };
    std::string reply;

    // A retry of the same line can only take its own answer: the first Save's late success is
    // the first Save's, and the board's refusal of the second is the second's.
    sim->ClearTranscript();
    timeOut("ZR4 Save", FaultKind::HeldReply);
    sim->InjectFault(Fault::Make(FaultKind::ErrorReply, "ZR4 Save"));
    ASSERT_TRUE(Exchange().SendCommand("ZR4 Save", reply));
    EXPECT_EQ(reply, "ERROR");
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Save", "ZR4 Status?", "ZR4 Save"}));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());

    // A late refusal is said as its own line's and fails no other line.
    const QString lateRefusal = "The board refused \"ZR4 Table=9\" after its time-out: ERROR Invalid table";
    timeOut("ZR4 Table=9", FaultKind::HeldReply);
    h.dialogs.Answer(MsgAnswer::OK);
    sim->ClearTranscript();
    ASSERT_TRUE(Exchange().SendCommand("ZR4 VLST?", reply));
    EXPECT_EQ(h.dialogs.Messages(), QStringList{lateRefusal});
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 VLST?"}));
    h.dialogs.Clear();

    // A late answer whose end never came is judged by all its lines: the refusal in its last one
    // is said whole.
    sim->InjectFault(Fault::Make(FaultKind::RawReply, "ZR4 Save", 0, "ZR4 Save\r\nSave error 2\r\n"));
    jump.ArmWhenReceived(*sim, "ZR4 Save");
    h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    EXPECT_FALSE(Exchange().SendCommand("ZR4 Save", reply));
    jump.armed = false;
    sim->OnTranscript(nullptr);
    ASSERT_TRUE(Exchange().SendCommand("ZR4 VLST?", reply));
    EXPECT_EQ(h.dialogs.Messages(),
              (QStringList{kTimeoutBox, "The board refused \"ZR4 Save\" after its time-out: Save error 2"}));
    h.dialogs.Clear();

    // A late answer that arrives alone, before the line after it is written, is judged as its
    // line's, also when no answer follows it (the status read then times out in turn).
    // The late echo comes long after the exchange has looked at its (jumped) clock again, however
    // busy the machine is.
    timeOut("ZR4 Table=9", FaultKind::LateEcho, 1500);
    AwaitPending();
    sim->InjectFault(Fault::Make(FaultKind::NoReply, "ZR4 Status?"));
    jump.ArmWhenReceived(*sim, "ZR4 Status?");
    h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    EXPECT_FALSE(Exchange().SendCommand("ZR4 VLST?", reply));
    jump.armed = false;
    sim->OnTranscript(nullptr);
    EXPECT_EQ(h.dialogs.Messages(), (QStringList{lateRefusal, kTimeoutBox}));
    h.dialogs.Clear();

    // The status read that timed out is owed nothing: the next status read takes its own answer.
    sim->ClearTranscript();
    ASSERT_TRUE(Exchange().SendCommand("ZR4 VLST?", reply));
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 Status?", "ZR4 VLST?"}));
    // A board that answers in time is never asked its status.
    sim->ClearTranscript();
    ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 BRGHT?"});
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// A status read that took an earlier late status answer is answered by the board all the same,
// and that answer may still be arriving as the next line goes out. It is taken whole, whether what
// is pending is judged or dropped before the line: its end, after the line went out, is no answer
// to another line, and the line stays settled.
TEST_F(ExchangeTest, AStatusAnswerStillArrivingWhenALineGoesOutIsTakenWhole) {
    const std::string status = sim->WithBoard([](zr4sim::Board& b) { return b.Query("Status").lines.at(0); });
    for (const auto pending : {BoardExchange::Pending::Judge, BoardExchange::Pending::Discard}) {
        SCOPED_TRACE(pending == BoardExchange::Pending::Judge ? "judged" : "dropped");
        sim->SendUnsolicited("ZR4 Status?\r\n" + status + "\r\n");
        AwaitPending();
        sim->InjectFault(Fault::Make(FaultKind::TextBeforeEcho, "ZR4 VLST?", 0, kEnd));
        std::string reply;
        if (pending == BoardExchange::Pending::Judge)
            ASSERT_TRUE(Exchange().SendCommand("ZR4 VLST?", reply));
        else
            ASSERT_TRUE(Exchange().ReadMixer("ZR4 VLST?", reply, kDirectMs, pending));
        sim->ClearTranscript();
        ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
        EXPECT_EQ(reply, "NONE");
        EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 BRGHT?"}) << "no settle read";
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    }
}

TEST_F(ExchangeTest, OnlyAPieceEndingWithDc1EndsTheReply) {
    std::string reply;
    sim->InjectFault(Fault::Make(FaultKind::Dc1Alone, "", 20));
    ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
    EXPECT_EQ(reply, "NONE");

    // DC1 with more text behind it in the same piece does not end the reply; the next end does.
    sim->InjectFault(Fault::Make(FaultKind::Dc1MidPiece, "", 20, "more"));
    ASSERT_TRUE(Exchange().SendCommand("ZR4 BRGHT?", reply));
    EXPECT_EQ(reply, "NONE\r\n" + kEnd + "more");
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

TEST_F(ExchangeTest, ABoardThatNeverEndsItsReply) {
    test::FastClock fast;
    SetClock(&fast);
    sim->InjectFault(Fault::Make(FaultKind::NeverEnd, "EXT"));
    h.dialogs.Answer(MsgAnswer::OK);
    std::string reply = "before";
    EXPECT_FALSE(Exchange().SendCommand("ZR4 EXT", reply));
    EXPECT_EQ(reply, "");
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kTimeoutBox});

    // The probe fails without a word, whether the board is silent or never finishes.
    clsQYModuleProperties m;
    sim->InjectFault(Fault::Make(FaultKind::NeverEnd, "Status"));
    EXPECT_FALSE(Exchange().CheckForMixerBoard(m));
    sim->InjectFault(Fault::Make(FaultKind::NoReply, "Status"));
    EXPECT_FALSE(Exchange().CheckForMixerBoard(m));
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(m.FWConfig(0), "0");

    // A direct exchange keeps what had come when the time ran out.
    h.dialogs.Answer(MsgAnswer::OK);
    sim->InjectFault(Fault::Make(FaultKind::NeverEnd, "Table"));
    std::string buffer;
    EXPECT_FALSE(Exchange().ReadMixer("ZR4 Table=2", buffer, kDirectMs, BoardExchange::Pending::Discard));
    EXPECT_EQ(h.dialogs.Messages().size(), 2);
}

TEST_F(ExchangeTest, TheStatusProbeFillsTheModel) {
    // Whatever was pending is dropped unjudged, even at the high feedback level.
    ProgramState().FeedbackHigh = true;
    sim->SendUnsolicited("ERROR left over\r\n");
    AwaitPending();
    sim->WithBoard([](zr4sim::Board& b) {
        b.Handle("ZR4 Table=3");
        b.Handle("ZR4 Table=AUTO");
    });
    clsQYModuleProperties m;
    ASSERT_TRUE(Exchange().CheckForMixerBoard(m));
    EXPECT_EQ(m.FWConfig(0), "06");
    EXPECT_EQ(m.FWRev(0), "0D");
    EXPECT_EQ(m.FPGARev(0), "3");
    EXPECT_EQ(m.BoardID(0), "1A");
    EXPECT_EQ(m.Table(0), "11");
    EXPECT_EQ(m.BoardState(0), "0");
    EXPECT_EQ(m.Adjusted(0), "0");
    EXPECT_EQ((std::vector<std::string>{m.Config1(0), m.Config2(0), m.Config3(0), m.Config4(0)}),
              (std::vector<std::string>{"11", "00", "00", "F0"}));
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});

    // A reply the parser refuses is a failed probe, not an error.
    sim->InjectFault(Fault::Make(FaultKind::RawReply, "", 0, "ZR4 Status?\r\n1 2 3\r\n" + kEnd));
    EXPECT_FALSE(Exchange().CheckForMixerBoard(m));
}

TEST_F(ExchangeTest, PortFailuresAreShownByReadMixerAndRaisedBySendCommand) {
    clsQYModuleProperties m;
    Port().Close();
    std::string buffer;
    h.dialogs.Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    EXPECT_FALSE(Exchange().ReadMixer("ZR4 EXT", buffer, 100));
    EXPECT_EQ(ErrorOf([&] { Exchange().SendCommand("ZR4 EXT", buffer); }), ErrPortNotOpen);
    EXPECT_FALSE(Exchange().CheckForMixerBoard(m));
    EXPECT_FALSE(BoardExchange(-1).ReadMixer("ZR4 EXT", buffer, 100));
    EXPECT_EQ(h.dialogs.Messages(),
              (QStringList{"The serial port is not open. Disconnect and connect to the board "
                           "again.\r\n\r\nError Number:  0x1F52",
                           "Control array element '-1' doesn't exist\r\n\r\nError Number:  0x154"}));
}

// A line lost in the middle of a reply ends the flow that waits for it: the loss is raised to
// it (whose error box says it once), with no box of the exchange's own, and the port is closed.
TEST_F(ExchangeTest, ALineClosingMidReplyEndsTheExchangeWithItsReason) {
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "ReadMixer" : "SendCommand");
        if (direct)
            StartBoard();
        sim->InjectFault(Fault::Make(FaultKind::CloseMidReply, "SCPA"));
        std::string reply;
        try {
            if (direct) {
                Exchange().ReadMixer("ZR4 SCPA?", reply, 10000);
            } else {
                Exchange().SendCommand("ZR4 SCPA?", reply);
            }
            ADD_FAILURE() << "the loss was not raised";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrPortLost);
            EXPECT_TRUE(QString::fromStdString(e.description()).startsWith("The connection to port 9"))
                << e.description();
        }
        EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
        EXPECT_FALSE(Port().PortOpen());
    }
}

namespace {
class PaintCounter : public QWidget {
  public:
    int paints = 0;
    int busyPaints = 0; // paints while the pointer was busy

  protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        const QCursor* c = QGuiApplication::overrideCursor();
        if (c && c->shape() == Qt::WaitCursor)
            ++busyPaints;
    }
};
} // namespace

// While a line waits, window events run: a window that appeared (or was uncovered) just before
// the exchange is drawn during the wait, under the busy pointer, instead of staying blank or
// showing what covered it.
TEST_F(ExchangeTest, WhileALineWaitsWindowsAreDrawnUnderTheBusyPointer) {
    PaintCounter w;
    w.resize(50, 50);
    w.show(); // its first drawing waits for the window system
    sim->InjectFault(Fault::Make(FaultKind::LateReply, "", 200));
    std::string reply;
    ASSERT_TRUE(Exchange().SendCommand("ZR4 VLST?", reply));
    EXPECT_GT(w.paints, 0) << "drawn while the line waited";
    EXPECT_GT(w.busyPaints, 0);
    EXPECT_FALSE(QGuiApplication::overrideCursor()) << "the pointer is normal again";
}

using LinkedBoard = test::SimBoardFixture;

TEST_F(LinkedBoard, ABoardReachedThroughALinkToItsDevice) {
    zr4sim::Options options;
    options.linkPath = h.Path("zr4sim.tty").toStdString();
    StartBoard(options);
    EXPECT_EQ(Port().DevicePath(), h.Path("zr4sim.tty"));
    clsQYModuleProperties m;
    EXPECT_TRUE(Exchange().CheckForMixerBoard(m));
    EXPECT_EQ(m.FWRev(0), "0D");

    // The device under its own name is the same device, already open.
    SerialLine other;
    ASSERT_TRUE(ports.SetOverride(kPort + 2, QFileInfo(h.Path("zr4sim.tty")).canonicalFilePath()));
    other.SetCommPort(kPort + 2);
    try {
        other.Open();
        ADD_FAILURE() << "opened twice";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrPortAlreadyOpen);
    }
}

// /dev/pts numbers are handed out again as soon as a line closes, while another process may
// still hold the serial lock file it took for the same number: a test's board never depends
// on it, because the program opens the board under a name of this process.
TEST_F(LinkedBoard, AnotherProcessesLockOnThePseudoTerminalNumberIsNotInTheWay) {
    auto board = std::make_unique<zr4sim::Simulator>();
    board->Start();
    const QString device = QFileInfo(QString::fromStdString(board->DevicePath())).canonicalFilePath();
    ASSERT_TRUE(device.startsWith("/dev/pts/")) << device.toStdString();
    // The lock another program's serial port holds for that device, in every folder where
    // such locks are kept and may be made.
    const QString name = "LCK.." + device.mid(5).replace('/', '_');
    std::vector<std::unique_ptr<QLockFile>> held;
    for (const QString& folder :
         {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"), QStringLiteral("/var/spool/locks"),
          QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
          QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
          QStandardPaths::writableLocation(QStandardPaths::TempLocation)}) {
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isWritable())
            continue;
        held.push_back(std::make_unique<QLockFile>(QDir(folder).filePath(name)));
        if (!held.back()->tryLock(0))
            held.pop_back(); // held already, or the same folder under another name
    }
    ASSERT_FALSE(held.empty());

    sim = std::move(board);
    ASSERT_TRUE(ports.SetOverride(kPort, QString::fromStdString(sim->DevicePath())));
    Port().SetCommPort(kPort);
    std::string text;
    EXPECT_EQ(ErrorOf([&] { Port().Open(); }, &text), 0) << text;
    clsQYModuleProperties m;
    EXPECT_TRUE(Exchange().CheckForMixerBoard(m));
}
