// The simulated board on its pseudo-terminal, seen from a plain POSIX client.

#include "Simulator.h"
#include "sim/SimClient.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zr4sim;
using zr4sim::test::SimClient;

namespace {

// The end of every reply: the prompt and DC1, which the board sends as a write of its own.
const std::string kEnd = ">\x11";

// Programs known values through the board itself before the line is opened; any refused line fails
// the test.
void Preset(Simulator& sim) {
    sim.WithBoard([](Board& b) {
        for (const char* line : {"ZR4 OSYNC=CLOCK 0", "ZR4 OFORM=PARALLEL 0 0 0 0 0 0", "ZR4 CTRST=NONE",
                                 "ZR4 BRGHT=NONE", "ZR4 VLST=0 0 0 0 0 0"})
            EXPECT_FALSE(b.Handle(line).error) << line;
        // WithBoard hands back what the callback returns, as the Applied check below uses, so a
        // value is returned here too.
        return 0;
    });
}

struct SimFixture : ::testing::Test {
    Simulator sim;
    std::unique_ptr<SimClient> client;
    void SetUp() override {
        // Settings that the tests below read back, in place of what the table came with.
        Preset(sim);
        sim.Start();
        // The client opens the device only after Start, and Preset has run before it, so the first
        // line already meets the preset values.
        client = std::make_unique<SimClient>(sim.DevicePath());
    }

    // Only what the board sent, one entry per write, so tests can check how a reply was split into
    // writes.
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const auto& e : sim.Transcript())
            if (e.dir == TranscriptEntry::Dir::Out)
                out.push_back(e.bytes);
        return out;
    }
};

} // namespace

TEST_F(SimFixture, EchoReplyLinesAndTheEndInAWriteOfItsOwn) {
    EXPECT_EQ(client->Exchange("ZR4 OSYNC?"), "ZR4 OSYNC?\r\nCLOCK 0\r\n" + kEnd);
    EXPECT_EQ(client->Exchange("zr4 osync=RATIO 1 2"), "zr4 osync=RATIO 1 2\r\n" + kEnd);
    EXPECT_EQ(client->Exchange("ZR4 OSYNC?"), "ZR4 OSYNC?\r\nRATIO 1 2\r\n" + kEnd);
    EXPECT_EQ(client->Exchange("ZR4 what"), "ZR4 what\r\nERROR Unknown command\r\n" + kEnd);
    // The end is its own write; for the unknown command the echo comes two writes before it, with
    // the error line between.
    EXPECT_EQ(Writes().back(), kEnd);
    EXPECT_EQ(Writes()[Writes().size() - 3], "ZR4 what\r\n");
    // Lines are kept without their CR LF and in the case they were sent.
    EXPECT_EQ(sim.ReceivedLines(),
              (std::vector<std::string>{"ZR4 OSYNC?", "zr4 osync=RATIO 1 2", "ZR4 OSYNC?", "ZR4 what"}));

    // The transcript keeps each line as it came, its end included.
    EXPECT_EQ(sim.Transcript().front().bytes, "ZR4 OSYNC?\r\n");
}

TEST_F(SimFixture, StrictlyACommandLineWithoutCrLfIsAnsweredWithAnError) {
    const std::string refused = "\r\nERROR Line not ended by CR LF\r\n" + kEnd;
    // A lone CR: the echo drops it, then the refusal follows with its own CR LF and the end.
    client->Send("ZR4 EXT\r");
    EXPECT_EQ(client->ReadReply(), "ZR4 EXT" + refused);
    client->Send("ZR4 EXT\n");
    EXPECT_EQ(client->ReadReply(), "ZR4 EXT" + refused);
    client->Send("ZR4 EXT\rZR4 Apply\r\n"); // a CR followed by the next line
    std::string both = client->ReadReply();
    // Both answers may come in one read or in two; ReadReply stops at a read ending in DC1, so a
    // second call collects the rest when only one end has come.
    if (std::count(both.begin(), both.end(), '\x11') < 2)
        both += client->ReadReply();
    EXPECT_EQ(both, "ZR4 EXT" + refused + "ZR4 Apply\r\n" + kEnd);
    // The line that follows the refused one is still carried out.
    EXPECT_TRUE(sim.WithBoard([](Board& b) { return b.Applied(); }));
    // The transcript shows each ending as it came.
    std::vector<std::string> in;
    for (const auto& e : sim.Transcript())
        if (e.dir == TranscriptEntry::Dir::In)
            in.push_back(e.bytes);
    EXPECT_EQ(in, (std::vector<std::string>{"ZR4 EXT\r", "ZR4 EXT\n", "ZR4 EXT\r", "ZR4 Apply\r\n"}));
    // The download announcements are no command lines: they end at their CR.
    client->Send("EEBLAST WRITE FONT 1\r");
    EXPECT_EQ(client->ReadReply(), "EEBLAST WRITE FONT 1\r\n" + kEnd);
}

// With strict off, a CR, an LF or CR LF each end one line, and the echo always ends in CR LF.
TEST(Simulator, LenientlyCrOrLfAloneEndsALine) {
    Options options;
    options.strict = false;
    Simulator sim(options);
    sim.Start();
    SimClient c(sim.DevicePath());
    c.Send("ZR4 EXT\r");
    EXPECT_EQ(c.ReadReply(), "ZR4 EXT\r\n" + kEnd);
    c.Send("ZR4 EXT\n");
    EXPECT_EQ(c.ReadReply(), "ZR4 EXT\r\n" + kEnd);
    c.Send("ZR4 EXT\r\n");
    EXPECT_EQ(c.ReadReply(), "ZR4 EXT\r\n" + kEnd);
    EXPECT_EQ(sim.ReceivedLines(), (std::vector<std::string>{"ZR4 EXT", "ZR4 EXT", "ZR4 EXT"}));
    // The transcript shows each line's true end: CR LF is not CR alone, also when the LF comes
    // after the line was answered.
    c.Send("ZR4 Apply\r");
    EXPECT_EQ(c.ReadReply(), "ZR4 Apply\r\n" + kEnd);
    // This LF arrives after the CR-ended line was answered; the transcript must join it to that
    // line rather than start a new one.
    c.Send("\n");
    const auto in = [&] {
        std::vector<std::string> out;
        for (const auto& e : sim.Transcript())
            if (e.dir == TranscriptEntry::Dir::In)
                out.push_back(e.bytes);
        return out;
    };
    const std::vector<std::string> expected{"ZR4 EXT\r", "ZR4 EXT\n", "ZR4 EXT\r\n", "ZR4 Apply\r\n"};
    // Nothing is answered to the lone LF, so the transcript is polled for up to five seconds until
    // it shows the join.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (in() != expected && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(in(), expected);
    EXPECT_EQ(c.Exchange("ZR4 Table?"), "ZR4 Table?\r\n0\r\n" + kEnd) << "the late LF made no line";
}

TEST_F(SimFixture, TheLineStaysUpBetweenTheProgramsOpens) {
    // Closing the client and opening the device again reaches the same board, its settings kept.
    client.reset();
    client = std::make_unique<SimClient>(sim.DevicePath());
    EXPECT_EQ(client->Exchange("ZR4 CTRST?"), "ZR4 CTRST?\r\nNONE\r\n" + kEnd);
}

TEST_F(SimFixture, FaultsApplyToTheLineTheyMatch) {
    sim.InjectFault(Fault::Make(FaultKind::ErrorReply, "OFORM"));
    // A fault waits for a line it matches: this one, with no match text, takes the CTRST line,
    // while the OFORM fault waits for the OFORM line; the raw text replaces echo, reply and end
    // alike.
    sim.InjectFault(Fault::Make(FaultKind::RawReply, "", 0, "raw\x11"));
    EXPECT_EQ(client->Exchange("ZR4 CTRST?"), "raw\x11");
    EXPECT_EQ(client->Exchange("ZR4 OFORM=LVDS 0 0 0 0 0 0"),
              "ZR4 OFORM=LVDS 0 0 0 0 0 0\r\nERROR\r\n" + kEnd);
    EXPECT_EQ(client->Exchange("ZR4 OFORM?"), "ZR4 OFORM?\r\nPARALLEL 0 0 0 0 0 0\r\n" + kEnd); // not stored
    // A refusal in words of its own, here of two lines: the line is not carried out either.
    sim.InjectFault(Fault::Make(FaultKind::ErrorReply, "OFORM", 0, "ERROR\r\nUnknown command"));
    EXPECT_EQ(client->Exchange("ZR4 OFORM=LVDS 0 0 0 0 0 0"),
              "ZR4 OFORM=LVDS 0 0 0 0 0 0\r\nERROR\r\nUnknown command\r\n" + kEnd);
    EXPECT_EQ(client->Exchange("ZR4 OFORM?"), "ZR4 OFORM?\r\nPARALLEL 0 0 0 0 0 0\r\n" + kEnd);

    sim.InjectFault(Fault::Make(FaultKind::Dc1MidPiece, "", 20, "more"));
    // After the normal end the board sends the given text with an end of its own.
    EXPECT_EQ(client->Exchange("ZR4 BRGHT?"), "ZR4 BRGHT?\r\nNONE\r\n" + kEnd + "more\r\n" + kEnd);
    sim.InjectFault(Fault::Make(FaultKind::Dc1Alone, "", 20));
    EXPECT_EQ(client->Exchange("ZR4 BRGHT?"), "ZR4 BRGHT?\r\nNONE\r\n" + kEnd);
    // Dc1Alone sends the DC1 apart from the prompt: the client sees the usual bytes, but the last
    // write is DC1 alone.
    EXPECT_EQ(Writes().back(), "\x11");
    sim.InjectFault(Fault::Make(FaultKind::LateReply, "", 20));
    EXPECT_EQ(client->Exchange("ZR4 BRGHT?"), "ZR4 BRGHT?\r\nNONE\r\n" + kEnd);
    sim.InjectFault(Fault::Make(FaultKind::Garbage, "", 0, "\xfe\xff"));
    // Garbage puts its bytes in place of the reply line, before the end.
    EXPECT_EQ(client->Exchange("ZR4 BRGHT?"), "ZR4 BRGHT?\r\n\xfe\xff" + kEnd);

    const std::size_t before = sim.ReceivedLines().size();
    sim.InjectFault(Fault::Make(FaultKind::NoReply));
    // NoReply swallows the next line (VLST); NeverEnd lets the following line's echo and reply out
    // without the end.
    sim.InjectFault(Fault::Make(FaultKind::NeverEnd));
    client->Send("ZR4 VLST=1 1 5\r\n");
    client->Send("ZR4 CTRST?\r\n");
    // With no end there is nothing for ReadReply to stop on, so the test waits until the board has
    // both lines and then reads exactly the 18 bytes expected.
    ASSERT_TRUE(sim.WaitForLines(before + 2, 5000));
    const auto writes = Writes();
    EXPECT_EQ(writes[writes.size() - 2], "ZR4 CTRST?\r\n");
    EXPECT_EQ(writes.back(), "NONE\r\n"); // and never the end
    EXPECT_EQ(client->ReadBytes(18), "ZR4 CTRST?\r\nNONE\r\n");
    EXPECT_EQ(client->Exchange("ZR4 VLST?"), "ZR4 VLST?\r\n0 0 0 0 0 0\r\n" + kEnd); // swallowed, not stored
}

TEST_F(SimFixture, UnsolicitedTextComesOutOfTurn) {
    sim.SendUnsolicited("spontaneous ERROR\r\n");
    EXPECT_EQ(client->ReadBytes(19), "spontaneous ERROR\r\n");
    // Unsolicited text is not counted among the received lines.
    EXPECT_TRUE(sim.ReceivedLines().empty());
}

// The program receives the echo and the start of the reply before the line closes, also through
// a paced line or an adapter that holds what the board sends.
TEST(Simulator, ClosingMidReplyDeliversTheStartOfTheReplyThenTakesTheLineAway) {
    // Three runs: the default line, a line paced at 9600 baud, and an adapter with 20 ms latency.
    Options paced, adapter;
    paced.baud = 9600;
    adapter.latencyMs = 20;
    for (const Options& o : {Options{}, paced, adapter}) {
        // Names each run in a failure by the sum of its baud and latency.
        SCOPED_TRACE(o.baud + o.latencyMs);
        Simulator sim(o);
        sim.Start();
        SimClient c(sim.DevicePath());
        // The full reply, taken before the fault, is the yardstick for the cut one.
        const std::string full = c.Exchange("ZR4 SCPA?");
        sim.InjectFault(Fault::Make(FaultKind::CloseMidReply, "", 5000));
        c.Send("ZR4 SCPA?\r\n");
        const std::string got = c.ReadReply(5000);
        EXPECT_TRUE(c.Closed());
        const std::string echo = "ZR4 SCPA?\r\n";
        // The client must get more than the echo, less than the reply without its end, and a
        // prefix of the full reply.
        EXPECT_GT(got.size(), echo.size()) << got;
        EXPECT_LT(got.size(), full.size() - kEnd.size()) << got;
        EXPECT_EQ(full.rfind(got, 0), 0u) << got;
    }
}

TEST(Simulator, MaintenanceCommandsCanTakeOverTheLineInByteMode) {
    std::string received;
    Simulator sim;
    Preset(sim);
    sim.lineHook = [&](Simulator& s, const std::string& line) {
        // Returning false leaves every other line to the board as usual.
        if (line != "EEBLAST WRITE FONT 3")
            return false;
        s.SendUnsolicited(line + "\r\n>\x11");
        // Until the sink is cleared every byte goes to it instead of into a line, so CR, LF and
        // DC1 come through as plain data; the counter clears it after three bytes, each answered
        // with one x.
        s.SetByteSink([&, left = 3](Simulator& board, char c) mutable {
            received += c;
            board.SendUnsolicited("x");
            if (--left == 0)
                board.SetByteSink(nullptr);
        });
        return true;
    };
    sim.Start();
    SimClient c(sim.DevicePath());
    c.Send("EEBLAST WRITE FONT 3\r");
    EXPECT_EQ(c.ReadReply(), "EEBLAST WRITE FONT 3\r\n>\x11");
    c.Send(std::string("\r\n\x11", 3));
    EXPECT_EQ(c.ReadBytes(3), "xxx");
    EXPECT_EQ(received, "\r\n\x11");
    EXPECT_EQ(c.Exchange("ZR4 CTRST?"), "ZR4 CTRST?\r\nNONE\r\n" + kEnd); // lines again
}

TEST(Simulator, LinkPointsAtTheDeviceAndIsRemovedAtTheEnd) {
    // mkdtemp fills in the XXXXXX in place, so the name must be a writable array.
    char dir[] = "/tmp/zr4simXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/board";
    {
        // The link path given here is where DevicePath points; the firmware 3.5 shows up in
        // Status? as 03 05.
        Simulator sim({Firmware{3, 5}, 0, link});
        sim.Start();
        EXPECT_EQ(sim.DevicePath(), link);
        SimClient c(link);
        EXPECT_EQ(c.Exchange("ZR4 Status?").rfind("ZR4 Status?\r\n03 05 ", 0), 0u);
    }
    struct stat st {};
    // lstat rather than stat, so even a dangling link would count; the call must fail once the
    // simulator is gone.
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
    ::rmdir(dir);
}
