// The simulated board's maintenance side: its EDID bus and its byte-mode downloads.

#include "Simulator.h"
#include "sim/SimClient.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace zr4sim;
using zr4sim::test::SimClient;

namespace {

const std::string kEnd = ">\x11";

std::string Reply(EdidBus& bus, Board& board, const std::string& line) {
    const auto r = bus.Handle(board, line);
    EXPECT_TRUE(r.has_value()) << line;
    std::string out;
    for (const auto& l : r->lines)
        out += l + "|";
    return out;
}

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
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 3 3C"), "ERROR|") << "writes need bit 0 of register 08";
    EXPECT_EQ(Reply(bus, board, "ZR4 WAL 08 B"), "");
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 3 3C"), "");
    EXPECT_EQ(board.edid[3], 0x3C);
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 3"), "");
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A0"), "3C|");
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A0"), "FF|") << "the pointer moves on, into the EDID's header";
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A0 03"), "3C|");
    EXPECT_EQ(Reply(bus, board, "ZR4 RIC A2 00"), "ERROR|") << "nobody at A2";
    EXPECT_EQ(Reply(bus, board, "ZR4 WIC A0 100 1"), "ERROR|");
    EXPECT_EQ(Reply(bus, board, "ZR4 WAL 08 1G"), "ERROR|");
    EXPECT_EQ(bus.register08Writes, std::vector<int>{0x0B});
}

TEST(SimDownloads, HandshakeFirmware) {
    for (auto [major, minor, handshake] : std::vector<std::tuple<int, int, bool>>{
             {6, 24, false}, {6, 25, true}, {5, 0, true}, {4, 12, false}, {4, 13, true}, {6, 0, false}})
        EXPECT_EQ(Downloads::Handshakes(Firmware{major, minor}), handshake) << major << "." << minor;
}

TEST(SimDownloads, FontBytesAreAcknowledgedOneByOneUnlessOneIsDropped) {
    Simulator sim;
    sim.Start();
    SimClient client(sim.DevicePath());
    sim.InjectFault(Fault::Make(FaultKind::DropAck, "FONT", 0, "2"));
    client.Send("EEBLAST WRITE FONT 4\r");
    EXPECT_EQ(client.ReadReply(), "EEBLAST WRITE FONT 4\r\n" + kEnd);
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
    EXPECT_EQ(client.Exchange("ZR4 TABLE?"), "ZR4 TABLE?\r\n0\r\n" + kEnd) << "back to lines";
}

TEST(SimDownloads, ImageHandshakesEveryBlockAndAfterTheLast) {
    Options options;
    options.firmware = Firmware{6, 30};
    Simulator sim(options);
    sim.Start();
    SimClient client(sim.DevicePath());
    sim.downloads().SetFpgaVersionAfter("5", "7");
    client.Send("FPGA WRITE 300\r");
    EXPECT_EQ(client.ReadReply(), "FPGA WRITE 300\r\n" + kEnd);
    client.Send(std::string(129, '\x55'));
    EXPECT_EQ(client.ReadBytes(1), "x");
    client.Send(std::string(171, '\x55'));
    EXPECT_EQ(client.ReadBytes(2), "xx");
    EXPECT_EQ(sim.downloads().AckedAt(), (std::vector<std::size_t>{128, 256, 299}));
    EXPECT_EQ(client.Exchange("ZR4 Status?").substr(0, 26), "ZR4 Status?\r\n06 1E 5 7 0 0");
}
