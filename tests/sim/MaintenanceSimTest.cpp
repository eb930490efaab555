// The simulated board's maintenance side: its EDID bus and its byte-mode downloads.

#include "Simulator.h"
#include "sim/SimClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using namespace zr4sim;
using zr4sim::test::SimClient;

namespace {

// Each line's answer in these tests ends with this prompt and a DC1.
const std::string kEnd = ">\x11";

// Joins the answer lines, each followed by '|', so no line gives "" and a single "0A" gives "0A|".
// An empty optional means the bus did not take the line.
std::string Reply(EdidBus& bus, Board& board, const std::string& line) {
    const auto r = bus.Handle(board, line);
    EXPECT_TRUE(r.has_value()) << line;
    std::string out;
    for (const auto& l : r->lines)
        out += l + "|";
    return out;
}

// Polls every millisecond. The condition is tried before the deadline is checked, so false means
// it never held within timeoutMs.
template <class F> bool WaitUntil(F&& condition, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(SimEdid, RegistersAndTheEepromAnswerAsTheBoardDoes) {
    Board board;
    EdidBus bus;
    EXPECT_FALSE(bus.Handle(board, "ZR4 Status?").has_value());
    EXPECT_EQ(Reply(bus, board, "ZR4 RAL 08"), "0A|");
    // Register 08 reads 0A. Writing 0B sets bit 0, and only after that does the EEPROM at A0 take
    // writes.
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 3 3C"), "ERROR|") << "writes need bit 0 of register 08";
    EXPECT_EQ(Reply(bus, board, "ZR4 WAL 08 B"), "");
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 3 3C"), "");
    EXPECT_EQ(board.edid[3], 0x3C);
    // A write with no data byte only sets the pointer. Each RIC without an address reads at the
    // pointer and moves it on.
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 3"), "");
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A0"), "3C|");
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A0"), "FF|") << "the pointer moves on, into the EDID's header";
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A0 03"), "3C|");
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A2 00"), "ERROR|") << "nobody at A2";
    // 100 is more than one byte and 1G is not hex. register08Writes keeps only the accepted write
    // of 0x0B.
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 100 1"), "ERROR|");
    EXPECT_EQ(Reply(bus, board, "ZR4 WAL 08 1G"), "ERROR|");
    EXPECT_EQ(bus.register08Writes, std::vector<int>{0x0B});
}

// By this table, 4.13, 5.0 and 6.25 handshake, while 4.12, 6.0 and 6.24 do not.
TEST(SimDownloads, HandshakeFirmware) {
    for (auto [major, minor, handshake] : std::vector<std::tuple<int, int, bool>>{
             {6, 24, false}, {6, 25, true}, {5, 0, true}, {4, 12, false}, {4, 13, true}, {6, 0, false}})
        EXPECT_EQ(Downloads::Handshakes(Firmware{major, minor}), handshake) << major << "." << minor;
}

TEST(SimDownloads, FontBytesAreAcknowledgedOneByOneUnlessOneIsDropped) {
    Simulator sim;
    sim.Start();
    SimClient client(sim.DevicePath());
    // Index "2" counts from zero, so the third byte, 0x11, goes unanswered.
    sim.InjectFault(Fault::Make(FaultKind::DropAck, "FONT", 0, "2"));
    client.Send("EEBLAST WRITE FONT 4\r");
    EXPECT_EQ(client.ReadReply(), "EEBLAST WRITE FONT 4\r\n" + kEnd);
    // Carriage return, DC1 and line feed are sent as well, and each is kept as font data.
    client.Send("\x01");
    EXPECT_EQ(client.ReadBytes(1), "a");
    client.Send("\x0D");
    EXPECT_EQ(client.ReadBytes(1), "a");
    client.Send("\x11");
    // The acknowledgement is lost; the sender goes on after waiting for it.
    ASSERT_TRUE(WaitUntil([&] { return sim.downloads().FontBytes().size() == 3; }));
    client.Send("\x0A");
    EXPECT_EQ(client.ReadBytes(1), "a") << "the third byte went unanswered";
    EXPECT_EQ(sim.downloads().FontBytes(), (std::vector<std::uint8_t>{0x01, 0x0D, 0x11, 0x0A}));
    EXPECT_TRUE(sim.downloads().FontComplete());
    EXPECT_EQ(sim.downloads().AcksDropped(), 1);
    // After the four announced bytes the download ends, and an upper-case TABLE? is answered as a
    // line.
    EXPECT_EQ(client.Exchange("ZR4 TABLE?"), "ZR4 TABLE?\r\n0\r\n" + kEnd) << "back to lines";
}

TEST(SimDownloads, ImageHandshakesEveryBlockAndAfterTheLast) {
    Options options;
    options.firmware = Firmware{6, 30};
    Simulator sim(options);
    sim.Start();
    SimClient client(sim.DevicePath());
    // Sets the FPGA version the status reports once the image is in. It shows as "5 7" after "06
    // 1E", which is 6.30 in hex.
    sim.downloads().SetFpgaVersionAfter("5", "7");
    client.Send("FPGA WRITE 300\r");
    EXPECT_EQ(client.ReadReply(), "FPGA WRITE 300\r\n" + kEnd);
    client.Send(std::string(129, '\x55'));
    EXPECT_EQ(client.ReadBytes(1), "x");
    client.Send(std::string(128, '\x55'));
    EXPECT_EQ(client.ReadBytes(1), "x");
    client.Send(std::string(43, '\x55'));
    EXPECT_EQ(client.ReadBytes(1), "x");
    // 129 + 128 + 43 = 300 bytes. The board answers at zero-based bytes 128 and 256, the last of
    // each block, and at 299, the last byte of the image.
    EXPECT_EQ(sim.downloads().AckedAt(), (std::vector<std::size_t>{128, 256, 299}));
    // 26 characters: 13 for the echo with its line end, then the first 13 of the status.
    EXPECT_EQ(client.Exchange("ZR4 Status?").substr(0, 26), "ZR4 Status?\r\n06 1E 5 7 0 0");
}

// Image bytes sent before the board's "x" for the block before them could have arrived are lost,
// as font bytes sent too early are, and the transcript says so.
TEST(SimDownloads, ImageBytesSentBeforeTheHandshakeAreLostAndNoted) {
    Options options;
    options.firmware = Firmware{6, 30};
    Simulator sim(options);
    sim.Start();
    SimClient client(sim.DevicePath());
    client.Send("FPGA WRITE 300\r");
    EXPECT_EQ(client.ReadReply(), "FPGA WRITE 300\r\n" + kEnd);
    client.Send(std::string(300, '\x55'));
    EXPECT_EQ(client.ReadBytes(1), "x");
    // Only the 129 bytes up to the first "x" are taken, and the other 300 − 129 = 171 are lost, so
    // the image is never complete.
    ASSERT_TRUE(WaitUntil([&] { return sim.downloads().BytesLost() == 171; }));
    EXPECT_EQ(sim.downloads().FpgaBytes().size(), 129u);
    EXPECT_FALSE(sim.downloads().FpgaComplete());
    const auto transcript = sim.Transcript();
    EXPECT_TRUE(std::any_of(transcript.begin(), transcript.end(), [](const TranscriptEntry& e) {
        return e.dir == TranscriptEntry::Dir::Note && e.bytes.rfind("FPGA bytes lost", 0) == 0;
    }));
}

// An acknowledgement fault must be able to act: aimed at the image, it names a byte the board
// answers with "x"; the executable refuses one that cannot at start-up.
TEST(SimDownloads, AnAcknowledgementFaultThatCanNeverActIsRefused) {
    struct Case {
        FaultKind kind;
        const char* match;
        const char* index;
        Firmware firmware;
        bool acts;
    };
    for (const Case& c : std::vector<Case>{
             {FaultKind::DropAck, "FPGA WRITE", "", {6, 30}, false}, // byte 0 is never answered
             {FaultKind::SlowAck, "FPGA", "100", {6, 30}, false},
             {FaultKind::DropAck, "FPGA", "256", {6, 30}, true},
             {FaultKind::SlowAck, "FPGA", "128", {5, 0}, true},
             {FaultKind::DropAck, "FPGA", "256", {6, 13}, false}, // no handshake at all
             {FaultKind::DropAck, "FONT", "", {6, 13}, true},
             {FaultKind::DropAck, "", "7", {6, 13}, true},
             {FaultKind::DropAck, "FONT", "2x", {6, 13}, false},
             {FaultKind::NoReply, "FPGA", "", {6, 13}, true},
         }) {
        // An empty answer means the fault can act; otherwise it says why not. Aimed at the image,
        // 100 is refused while 128 and 256 are accepted. "2x" is refused, and NoReply aimed at
        // FPGA is accepted.
        const std::string why = WhyFaultCannotAct(Fault::Make(c.kind, c.match, 50, c.index), c.firmware);
        EXPECT_EQ(why.empty(), c.acts) << c.match << " " << c.index << ": " << why;
    }

    // (A board that took the fault would serve until the time-out ends it, with another status.)
    FILE* run = ::popen(
        "timeout 30 " ZR4SIM_EXECUTABLE " --firmware 6.30 --fault drop-ack:FPGA:50:100 --quiet 2>&1", "r");
    // The fault names byte 100 of an image under 6.30 firmware. 2>&1 brings the error text in with
    // the rest, and timeout bounds the run.
    ASSERT_NE(run, nullptr);
    std::string said;
    char buf[256];
    while (std::fgets(buf, sizeof buf, run))
        said += buf;
    const int status = ::pclose(run);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    // Exit status 2 with the reason, and no /dev/ path in the output, show the executable stopped
    // before serving a line.
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_NE(said.find("can never act"), std::string::npos) << said;
    EXPECT_EQ(said.find("/dev/"), std::string::npos) << "it serves no line: " << said;
}

// A fault given to a running board that names a byte the download does not answer says so.
TEST(SimDownloads, AnAcknowledgementFaultThatDoesNothingSaysSo) {
    Options options;
    options.firmware = Firmware{6, 30};
    Simulator sim(options);
    sim.Start();
    SimClient client(sim.DevicePath());
    // Injected into a running board, the same fault is taken. The transcript notes that byte 100
    // does nothing once the download is announced.
    sim.InjectFault(Fault::Make(FaultKind::DropAck, "FPGA", 0, "100"));
    EXPECT_EQ(client.Exchange("FPGA WRITE 300").rfind("FPGA WRITE 300", 0), 0u);
    const auto transcript = sim.Transcript();
    EXPECT_TRUE(std::any_of(transcript.begin(), transcript.end(), [](const TranscriptEntry& e) {
        return e.dir == TranscriptEntry::Dir::Note && e.bytes.find("byte 100") != std::string::npos &&
               e.bytes.find("does nothing") != std::string::npos;
    }));
}
