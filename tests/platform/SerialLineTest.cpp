#include "platform/SerialLine.h"
#include "base/VbCompat.h"
#include "engine/CommSlots.h"
#include "platform/PortDirectory.h"
#include "platform/PtyPeer.h"
#include "platform/SerialPorts.h"
#include "support/CoreTestSupport.h"
#include "support/TestSupport.h"

#include <functional>
#include <termios.h>
#include <utility>
#include <vector>

using namespace zr4;
using zr4::test::ErrorOf;

namespace {

constexpr char DC1 = 0x11;
constexpr char DC3 = 0x13;

// A port number mapped to a fresh pseudo-terminal for one test.
struct PtyFixture : ::testing::Test {
    test::UiHarness h;
    PortDirectory ports{[] { return QStringList(); }};
    test::PtyPeer peer;
    SerialLine line;

    void SetUp() override {
        SetPorts(&ports);
        ASSERT_TRUE(ports.SetOverride(7, peer.Path()));
        line.SetCommPort(7);
    }
    void TearDown() override {
        line.Close();
        SetPorts(nullptr);
    }

    std::string ReadAll(std::size_t count) {
        std::string got;
        for (int i = 0; i < 50 && got.size() < count; ++i) {
            line.WaitForData(100);
            got += line.Input();
        }
        return got;
    }
};

} // namespace

TEST_F(PtyFixture, BytesTravelUnchangedBothWaysIncludingFlowControlCharacters) {
    line.Open();
    EXPECT_EQ(line.DevicePath(), peer.Path());
    line.Output("ZR4 Status?\r\n");
    EXPECT_EQ(peer.Read(13), "ZR4 Status?\r\n");

    // DC3 (XOFF) from the board must not stop our output, DC1 (XON) must reach us.
    const std::string reply = std::string("a\r\n\x13x\r\n>") + DC1;
    peer.Write(reply);
    EXPECT_EQ(ReadAll(reply.size()), reply);
    line.Output(std::string("ZR4 EXT\r\n") + DC3 + DC1);
    EXPECT_EQ(peer.Read(11), std::string("ZR4 EXT\r\n") + DC3 + DC1);

    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    peer.Write(binary);
    EXPECT_EQ(ReadAll(256), binary);
}

TEST_F(PtyFixture, ReadingNeverBlocksAndWaitingReportsData) {
    line.Open();
    EXPECT_EQ(line.Input(), "");
    EXPECT_FALSE(line.WaitForData(20));
    peer.Write("x");
    EXPECT_TRUE(line.WaitForData(5000));
    EXPECT_EQ(line.InBufferCount(), 1);
    EXPECT_EQ(line.Input(), "x");
    EXPECT_EQ(line.Input(), "");
}

TEST_F(PtyFixture, OpenSetsEveryLineParameterAndNoFlowControl) {
    peer.Write("stale");
    line.Open();
    termios t{};
    ASSERT_EQ(::tcgetattr(peer.MasterFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B115200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(line.Input(), ""); // what the line carried before the open is gone

    // A pseudo-terminal keeps 8 bits without parity, so only speed and stop bits can be seen.
    line.SetSettings("9600,n,8,2");
    ASSERT_EQ(::tcgetattr(peer.MasterFd(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B9600);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(line.Settings(), "9600,n,8,2");
    // Modem lines do not exist on a pseudo-terminal; asking for them is harmless.
    line.SetDTREnable(true);
    line.SetRTSEnable(true);
    EXPECT_TRUE(line.PortOpen());
}

TEST_F(PtyFixture, LowLatencyIsAskedForAndAMissingSettingIsNoError) {
    // A pseudo-terminal has no serial driver settings: the open goes on, and the line works.
    EXPECT_FALSE(RequestLowLatency(peer.MasterFd()));
    EXPECT_FALSE(RequestLowLatency(-1));
    line.Open();
    EXPECT_TRUE(line.PortOpen());
    peer.Write("a");
    ASSERT_TRUE(line.WaitForData(5000));
    EXPECT_EQ(line.TakeWaiting(), "a");
    EXPECT_EQ(line.TakeWaiting(), "");
}

TEST(LineSettingsText, ParsesTheControlsNotation) {
    EXPECT_EQ(LineSettings::Parse("115200,n,8,1"), (LineSettings{115200, 'n', 8, 1}));
    EXPECT_EQ(LineSettings::Parse(" 9600 , E , 7 , 2 "), (LineSettings{9600, 'e', 7, 2}));
    for (const char* bad :
         {"", "115200,n,8", "fast,n,8,1", "9600,x,8,1", "9600,n,9,1", "9600,n,8,3", "0,n,8,1"})
        EXPECT_FALSE(LineSettings::Parse(bad)) << bad;
    SerialLine l;
    EXPECT_EQ(ErrorOf([&] { l.SetSettings("9600"); }), 380);
}

TEST_F(PtyFixture, FailuresSayWhatTheUserCanDo) {
    std::string text;
    line.Open();
    EXPECT_EQ(ErrorOf([&] { line.Open(); }), ErrPortAlreadyOpen);

    SerialLine second;
    second.SetCommPort(7);
    EXPECT_EQ(ErrorOf([&] { second.Open(); }, &text), ErrPortAlreadyOpen);
    EXPECT_EQ(text,
              "The serial device of port 7 (" + peer.Path().toStdString() +
                  ") is already open in another program or window. Close it there, or choose another port.");
    line.Close();
    second.Open(); // free again once the first window let go
    second.Close();

    ports.SetOverride(8, h.Path("ttyUSB9"));
    second.SetCommPort(8);
    EXPECT_EQ(ErrorOf([&] { second.Open(); }, &text), ErrPortInvalid);
    EXPECT_EQ(
        text,
        "The serial device of port 8 (" + h.Path("ttyUSB9").toStdString() +
            ") does not exist. Check that the board's cable or adapter is plugged in, or choose another port.");

    second.SetCommPort(0);
    EXPECT_EQ(ErrorOf([&] { second.Open(); }, &text), ErrPortInvalid);
    EXPECT_EQ(text, "No serial port is chosen. Choose a port in the list first.");
    EXPECT_EQ(ErrorOf([&] { second.Input(); }, &text), ErrPortNotOpen);
    EXPECT_EQ(text, "The serial port is not open. Disconnect and connect to the board again.");
    EXPECT_EQ(ErrorOf([&] { second.Output("x"); }), ErrPortNotOpen);
    EXPECT_EQ(ErrorOf([&] { second.SetCommPort(256); }), 380);

    // As root the permission case cannot be produced on a real device; its wording matters.
    EXPECT_EQ(
        SerialLine::FailureText(SerialLine::OpenFailure::NoPermission, 3, "/dev/ttyUSB0", "uucp"),
        "You do not have permission to open the serial device of port 3 (/dev/ttyUSB0). Add your user to the uucp group (for example: sudo usermod -aG uucp $USER), then log out and log in again.");
    EXPECT_NE(SerialLine::FailureText(SerialLine::OpenFailure::NoPermission, 3, "/dev/ttyUSB0")
                  .find("the dialout group"),
              std::string::npos);
}

TEST_F(PtyFixture, ALostLineIsReportedAndClosesThePort) {
    line.Open();
    peer.Hangup();
    std::string text;
    EXPECT_EQ(ErrorOf(
                  [&] {
                      for (int i = 0; i < 50; ++i) {
                          line.WaitForData(100);
                          line.Input();
                      }
                  },
                  &text),
              ErrPortLost);
    // The plain sentence: no system error text (often a stale one) in the middle of it.
    EXPECT_EQ(text, "The connection to port 7 (" + peer.Path().toStdString() +
                        ") was lost; the window is now disconnected. Check the cable, then connect again.");
    EXPECT_FALSE(line.PortOpen());
}

// However the slot goes back (the pool's own call, a handle's release, a handle's end), its
// port is closed, so the device is free for whoever takes it next.
TEST_F(PtyFixture, GivingTheSlotBackClosesItsPort) {
    const int slot = CommSlots().FindFreeComm();
    ASSERT_GE(slot, 0);
    MSComm(slot).SetCommPort(7);
    MSComm(slot).Open();
    ASSERT_TRUE(MSComm(slot).PortOpen());
    CommSlots().ReleaseComm(static_cast<std::int16_t>(slot));
    EXPECT_FALSE(MSComm(slot).PortOpen());
    EXPECT_EQ(CommSlots().Tag(slot), "");

    const std::vector<std::pair<const char*, std::function<void(CommSlot&)>>> handleWays = {
        {"Release", [](CommSlot& s) { s.Release(); }},
        {"end of the handle", [](CommSlot& s) { CommSlot ending(std::move(s)); }},
    };
    for (const auto& [name, giveBack] : handleWays) {
        SCOPED_TRACE(name);
        CommSlot held = CommSlot::Take();
        const int index = held.Index();
        ASSERT_GE(index, 0);
        MSComm(index).SetCommPort(7);
        MSComm(index).Open();
        ASSERT_TRUE(MSComm(index).PortOpen());
        giveBack(held);
        EXPECT_FALSE(held);
        EXPECT_FALSE(MSComm(index).PortOpen());
        EXPECT_EQ(CommSlots().Tag(index), "");
    }
    EXPECT_EQ(ErrorOf([] { MSComm(61); }), ErrNoControlElement);
    MSComm(60); // the element that is never handed out still exists
}

// A download hands its device from one port object to another. A fresh open discards what the
// board sent before it, never what this program sent and the board has not read yet (on a
// pseudo-terminal, what the far end has not read beyond its first few kilobytes is still on
// its way).
TEST_F(PtyFixture, OpeningADeviceAgainKeepsWhatWasSentBeforeAndDropsWhatCameBefore) {
    std::string sent;
    for (int i = 0; i < 8000; ++i)
        sent += static_cast<char>('A' + i % 26);
    line.Open();
    line.Output(sent);
    line.Close();
    line.Open();
    EXPECT_EQ(peer.Read(sent.size()).size(), sent.size());

    peer.Write("stale");
    line.Close();
    line.Open();
    EXPECT_EQ(line.Input(), "");
    EXPECT_FALSE(line.WaitForData(20));
}
