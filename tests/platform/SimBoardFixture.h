#pragma once

#include "Simulator.h"
#include "engine/CommSlots.h"
#include "engine/ProgramState.h"
#include "platform/BoardExchange.h"
#include "platform/Clock.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPorts.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <string>

namespace zr4::test {

// A clock on which a second of real time is a thousand seconds, so that the exchange's
// time-outs pass in milliseconds.
class FastClock : public Clock {
  public:
    FastClock() { timer_.start(); }
    std::int64_t Ms() override { return timer_.elapsed() * 1000; }
    void Sleep(std::int64_t) override {}

  private:
    QElapsedTimer timer_;
};

// Real time until it is armed; from then on every reading is five seconds after the one before,
// so that the exchange waiting at that moment times out at once, whatever its time-out. Unlike
// FastClock it leaves every exchange before the arming its full time, however loaded the machine.
class JumpClock : public Clock {
  public:
    JumpClock() { timer_.start(); }
    std::int64_t Ms() override {
        if (armed)
            jump_ += 5000;
        return timer_.elapsed() + jump_;
    }
    void Sleep(std::int64_t) override {}

    // Arms the clock when the board receives the first line holding `text`.
    void ArmWhenReceived(zr4sim::Simulator& sim, const std::string& text) {
        auto fired = std::make_shared<std::atomic<bool>>(false);
        sim.OnTranscript([this, text, fired](const zr4sim::TranscriptEntry& e) {
            if (e.dir == zr4sim::TranscriptEntry::Dir::In && e.bytes.find(text) != std::string::npos &&
                !fired->exchange(true))
                armed = true;
        });
    }

    std::atomic<bool> armed{false};

  private:
    QElapsedTimer timer_;
    std::int64_t jump_ = 0;
};

// The real serial layer on a slot of the port array, talking to a simulated board on a
// pseudo-terminal that port number 9 is mapped to.
class SimBoardFixture : public ::testing::Test {
  protected:
    static constexpr int kPort = 9;

    UiHarness h;
    PortDirectory ports{[] { return QStringList(); }};
    std::unique_ptr<zr4sim::Simulator> sim;
    CommSlot slot;

    void StartBoard(zr4sim::Options options = {}) {
        sim = std::make_unique<zr4sim::Simulator>(std::move(options));
        sim->Start();
        ASSERT_TRUE(ports.SetOverride(kPort, QString::fromStdString(sim->DevicePath())));
        MSComm(slot.Index()).SetCommPort(kPort);
        MSComm(slot.Index()).Open();
    }

    void SetUp() override {
        ResetProgramState();
        SetPorts(&ports);
        slot = CommSlot::Take();
        ASSERT_TRUE(slot);
    }

    void TearDown() override {
        slot.Release(); // closes the port before its board goes
        sim.reset();
        SetPorts(nullptr);
        SetClock(nullptr);
        ResetProgramState();
    }

    SerialLine& Port() { return MSComm(slot.Index()); }
    BoardExchange Exchange() { return BoardExchange(slot.Index()); }

    // Waits until unsolicited text from the board has reached our side of the line.
    void AwaitPending() { ASSERT_TRUE(Port().WaitForData(5000)); }
};

} // namespace zr4::test
