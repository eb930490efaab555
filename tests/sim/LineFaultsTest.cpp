// The simulated board as a line that misbehaves on purpose, and as a line paced like the wire in
// every mode. Times are only ever checked from below: a busy machine can make the board slower,
// never faster.

#include "Simulator.h"
#include "sim/SimClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zr4sim;
using zr4sim::test::SimClient;

namespace {

const std::string kEnd = ">\x11";
using Ms = std::chrono::milliseconds;

template <class F> bool WaitUntil(F&& condition, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + Ms(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(Ms(1));
    }
    return true;
}

double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

struct Rig {
    explicit Rig(Options options = {}) : sim(std::move(options)) {
        sim.Start();
        client = std::make_unique<SimClient>(sim.DevicePath());
    }
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const auto& e : sim.Transcript())
            if (e.dir == TranscriptEntry::Dir::Out)
                out.push_back(e.bytes);
        return out;
    }
    Simulator sim;
    std::unique_ptr<SimClient> client;
};

Options Paced(int baud, Firmware firmware = {}) {
    Options o;
    o.firmware = firmware;
    o.baud = baud;
    return o;
}

} // namespace

TEST(SimPacing, DownloadBytesAreTakenAtTheLineRateAndAnsweredAtIt) {
    // 9600 baud: a byte takes 1.04 ms on the wire. The board answers the first block of an
    // image only when its 129th byte can have arrived, however fast the sender wrote them.
    Rig b(Paced(9600, {6, 30}));
    b.client->Send("FPGA WRITE 200\r");
    ASSERT_EQ(b.client->ReadReply(), "FPGA WRITE 200\r\n" + kEnd);
    const auto start = std::chrono::steady_clock::now();
    b.client->Send(std::string(129, '\x55'));
    EXPECT_EQ(b.client->ReadBytes(1), "x");
    EXPECT_GE(MsSince(start), 130 * 10 * 1000.0 / 9600);
    // And the status asked right after the last block is paced like any line.
    b.client->Send(std::string(71, '\x55'));
    EXPECT_EQ(b.client->ReadBytes(1), "x");
    const auto asked = std::chrono::steady_clock::now();
    const std::string status = b.client->Exchange("ZR4 Status?");
    EXPECT_EQ(status.rfind("ZR4 Status?\r\n06 1E ", 0), 0u) << status;
    EXPECT_GE(MsSince(asked), static_cast<double>(status.size() + 13) * 10 * 1000 / 9600);
}

// An adapter's latency timer holds what the board sends and hands it over once per turnaround:
// echo, reply and end, written right after each other, reach the program as one piece.
TEST(SimPacing, ALatencyTimerHoldsEachTurnaroundOnce) {
    for (int baud : {0, 115200}) {
        SCOPED_TRACE(baud);
        Options o = Paced(baud);
        o.latencyMs = 40;
        Rig b(o);
        for (int k = 0; k < 2; ++k) {
            const auto start = std::chrono::steady_clock::now();
            b.client->Send("ZR4 Table?\r\n");
            EXPECT_EQ(b.client->ReadPiece(), "ZR4 Table?\r\n0\r\n" + kEnd);
            EXPECT_GE(MsSince(start), 40);
        }
    }
}

TEST(SimDownloadsAsTheBoard, AnAbandonedDownloadIsGivenUpAndLinesComeAgain) {
    for (const char* announce : {"EEBLAST WRITE FONT 4608\r", "FPGA WRITE 1000\r"}) {
        SCOPED_TRACE(announce);
        Options o;
        o.byteModeTimeoutMs = 100;
        Rig b(o);
        b.client->Send(announce);
        b.client->ReadReply();
        b.client->Send("\x01");
        ASSERT_TRUE(WaitUntil([&] { return b.sim.downloads().Active() == Downloads::Kind::None; }));
        EXPECT_FALSE(b.sim.downloads().FontComplete() || b.sim.downloads().FpgaComplete());
        b.client->Drain(20);
        EXPECT_EQ(b.client->Exchange("ZR4 Table?"), "ZR4 Table?\r\n0\r\n" + kEnd);
    }
}

TEST(SimDownloadsAsTheBoard, FontBytesSentWithoutWaitingForTheAcknowledgementAreLost) {
    Options o;
    o.byteModeTimeoutMs = 200;
    Rig b(o);
    b.client->Send("EEBLAST WRITE FONT 1000\r");
    b.client->ReadReply();
    b.client->Send(std::string(1000, 'F'));
    ASSERT_TRUE(WaitUntil([&] { return b.sim.downloads().Active() == Downloads::Kind::None; }));
    EXPECT_FALSE(b.sim.downloads().FontComplete());
    EXPECT_GE(b.sim.downloads().BytesLost(), 900u);
    EXPECT_LT(b.sim.downloads().FontBytes().size(), 100u);
}

TEST(SimFaults, AckComesLateOnce) {
    Rig b;
    b.sim.InjectFault(Fault::Make(FaultKind::SlowAck, "FONT", 300, "1"));
    b.client->Send("EEBLAST WRITE FONT 3\r");
    b.client->ReadReply();
    b.client->Send("A");
    EXPECT_EQ(b.client->ReadBytes(1), "a");
    const auto start = std::chrono::steady_clock::now();
    b.client->Send("B");
    EXPECT_EQ(b.client->ReadBytes(1), "a");
    EXPECT_GE(MsSince(start), 300);
    b.client->Send("C");
    EXPECT_EQ(b.client->ReadBytes(1), "a");
    EXPECT_TRUE(b.sim.downloads().FontComplete());
}

TEST(SimFaults, EchoLateSlowOnEveryLineSplitAndDc3Ends) {
    {
        Rig b;
        b.sim.InjectFault(Fault::Make(FaultKind::LateEcho, "Table", 200));
        const auto start = std::chrono::steady_clock::now();
        b.client->Send("ZR4 Table?\r\n");
        EXPECT_EQ(b.client->Drain(100), "") << "nothing, not even the echo, for a while";
        EXPECT_EQ(b.client->ReadReply(), "ZR4 Table?\r\n0\r\n" + kEnd);
        EXPECT_GE(MsSince(start), 200);
    }
    {
        Options o;
        o.lineDelayMs = 100;
        Rig b(o);
        for (int k = 0; k < 2; ++k) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(b.client->Exchange("ZR4 Table?"), "ZR4 Table?\r\n0\r\n" + kEnd);
            EXPECT_GE(MsSince(start), 100);
        }
    }
    {
        Rig b;
        b.sim.InjectFault(Fault::Make(FaultKind::SplitReply, "", 5, "3"));
        EXPECT_EQ(b.client->Exchange("ZR4 Table?"), "ZR4 Table?\r\n0\r\n" + kEnd);
        const auto writes = b.Writes();
        ASSERT_EQ(writes.size(), 6u); // 17 bytes
        for (const auto& w : writes)
            EXPECT_LE(w.size(), 3u);
        b.sim.InjectFault(Fault::Make(FaultKind::Dc3End));
        EXPECT_EQ(b.client->Exchange("ZR4 Table?"), "ZR4 Table?\r\n0\r\n\x13\x11");
    }
}

TEST(SimFaults, PowerCycleIsSilenceThenAFreshBoard) {
    Rig b;
    EXPECT_EQ(b.client->Exchange("ZR4 VLST=1 0 77"), "ZR4 VLST=1 0 77\r\n" + kEnd);
    b.sim.InjectFault(Fault::Make(FaultKind::PowerCycle, "Apply", 300));
    b.client->Send("ZR4 Apply\r\n");
    b.client->Send("ZR4 Table?\r\n");
    EXPECT_EQ(b.client->Drain(150), "") << "no answer while the power is off";
    ASSERT_TRUE(WaitUntil([&] { return b.sim.PoweredUp(); }));
    const std::string vlst = b.client->Exchange("ZR4 VLST?");
    EXPECT_EQ(vlst.rfind("ZR4 VLST?\r\n", 0), 0u);
    EXPECT_EQ(vlst.find("1 0 77"), std::string::npos) << "what was not saved is gone";
    EXPECT_FALSE(b.sim.WithBoard([](zr4sim::Board& board) { return board.Applied(); }));
}

TEST(SimFaults, AfterAClosedLineTheBoardServesANewOne) {
    char dir[] = "/tmp/zr4simXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    Options o;
    o.linkPath = std::string(dir) + "/board";
    {
        Rig b(o);
        b.sim.InjectFault(Fault::Make(FaultKind::CloseMidReply, "SCPA", 50));
        b.client->Send("ZR4 SCPA?\r\n");
        b.client->ReadReply(2000);
        EXPECT_TRUE(b.client->Closed());
        // The link names the new line once the board serves it.
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& e : b.sim.Transcript())
                if (e.dir == TranscriptEntry::Dir::Note && e.bytes.rfind("serving again", 0) == 0)
                    return true;
            return false;
        }));
        SimClient again(o.linkPath);
        EXPECT_EQ(again.Exchange("ZR4 Table?"), "ZR4 Table?\r\n0\r\n" + kEnd);
    }
    ::rmdir(dir);
}

// Paced, the end followed by more text still comes as one piece: the case of a DC1 in the middle
// of what the program reads, not at the end of a piece.
TEST(SimFaults, Dc1MidPieceStaysOnePieceWhenPaced) {
    for (int baud : {9600, 115200}) {
        SCOPED_TRACE(baud);
        Rig b(Paced(baud));
        b.sim.InjectFault(Fault::Make(FaultKind::Dc1MidPiece, "Table", 20, "more"));
        b.client->Send("ZR4 Table?\r\n");
        std::string all;
        bool dc1MidPiece = false;
        while (all.find("more") == std::string::npos) {
            const std::string piece = b.client->ReadPiece();
            ASSERT_FALSE(piece.empty()) << all;
            const auto dc1 = piece.find('\x11');
            dc1MidPiece = dc1MidPiece || (dc1 != std::string::npos && dc1 + 1 < piece.size());
            all += piece;
        }
        EXPECT_TRUE(dc1MidPiece) << all;
        all += b.client->ReadReply();
        EXPECT_EQ(all, "ZR4 Table?\r\n0\r\n" + kEnd + "more\r\n" + kEnd);
    }
}

TEST(SimFaults, EveryFaultHasACommandLineName) {
    for (int k = 0; k <= static_cast<int>(FaultKind::Dc3End); ++k) {
        const auto kind = static_cast<FaultKind>(k);
        FaultKind back{};
        ASSERT_TRUE(ParseFaultName(FaultName(kind), back)) << FaultName(kind);
        EXPECT_EQ(back, kind);
    }
    FaultKind ignored{};
    EXPECT_FALSE(ParseFaultName("late", ignored));
}

// The faults of an answer that is not where the program waits for it: held until the next line
// comes in, after text the board sends out of turn, or for a line the board heard otherwise.
TEST(SimLineFaults, AnswersOutOfPlace) {
    Rig b;
    b.sim.InjectFault(Fault::Make(FaultKind::HeldReply, "ZR4 Table=3"));
    b.client->Send("ZR4 Table=3\r\n");
    ASSERT_TRUE(b.sim.WaitForLines(1, 5000));
    EXPECT_EQ(b.sim.WithBoard([](Board& board) { return board.Table(); }), 3) << "the line was taken";
    EXPECT_EQ(b.client->ReadReply(200), "") << "its answer waits";
    // The held answer goes out before the next line's own.
    const std::string own = "ZR4 Table?\r\n3\r\n" + kEnd;
    std::string both = b.client->Exchange("ZR4 Table?");
    if (both.size() < own.size() || both.compare(both.size() - own.size(), own.size(), own) != 0)
        both += b.client->ReadReply();
    EXPECT_EQ(both, "ZR4 Table=3\r\n" + kEnd + own);

    b.sim.InjectFault(Fault::Make(FaultKind::TextBeforeEcho, "Table?", 0, "ERROR junk\r\n"));
    EXPECT_EQ(b.client->Exchange("ZR4 Table?"), "ERROR junk\r\nZR4 Table?\r\n3\r\n" + kEnd);

    b.sim.InjectFault(Fault::Make(FaultKind::Misheard, "Table=5", 0, "ZR4 Table=6"));
    EXPECT_EQ(b.client->Exchange("ZR4 Table=5"), "ZR4 Table=6\r\n" + kEnd);
    EXPECT_EQ(b.sim.WithBoard([](Board& board) { return board.Table(); }), 6) << "it acts on what it heard";
    EXPECT_EQ(b.sim.ReceivedLines().back(), "ZR4 Table=5") << "the transcript keeps what came in";
}

// A held answer with a text of its own is a refusal: the board did nothing of that line, whatever
// the line asked (a table pick, a store, a setting), and answers the text late.
TEST(SimLineFaults, AHeldRefusalLeavesTheBoardAsItWas) {
    struct Case {
        const char* line;
        const char* refusal;
    };
    const Case cases[] = {
        {"ZR4 Table=3", "ERROR 7"},      {"ZR4 Save", "ERROR Not stored"}, {"ZR4 Restore", "ERROR 7"},
        {"ZR4 VLST=1 1 77", "ERROR 12"}, {"ZR4 Table=AUTO", "ERROR 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Rig b;
        // Something on table 0 that a Save would store and a Restore would throw away.
        ASSERT_EQ(b.client->Exchange("ZR4 VLST=1 0 33"), "ZR4 VLST=1 0 33\r\n" + kEnd);
        const auto state = [&] {
            return b.sim.WithBoard([](Board& board) {
                Board stored = board; // what the table holds shows after a Restore
                stored.Handle("ZR4 Restore");
                return std::to_string(board.Table()) + (board.Auto() ? " AUTO|" : "|") +
                       board.Handle("ZR4 VLST?").lines.at(0) + "|" + stored.Handle("ZR4 VLST?").lines.at(0);
            });
        };
        const std::string before = state();
        b.sim.InjectFault(Fault::Make(FaultKind::HeldReply, c.line, 0, c.refusal));
        b.client->Send(std::string(c.line) + "\r\n");
        ASSERT_TRUE(b.sim.WaitForLines(2, 5000));
        EXPECT_EQ(state(), before) << "a refused line is not carried out";
        EXPECT_EQ(b.client->ReadReply(200), "") << "its answer waits";
        const std::string own = "ZR4 Table?\r\n0\r\n" + kEnd;
        std::string both = b.client->Exchange("ZR4 Table?");
        if (both.size() < own.size() || both.compare(both.size() - own.size(), own.size(), own) != 0)
            both += b.client->ReadReply();
        EXPECT_EQ(both, std::string(c.line) + "\r\n" + c.refusal + "\r\n" + kEnd + own);
    }
}
