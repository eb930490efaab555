#pragma once

#include "shell/BoardWindowFixture.h"

#include "maintenance/MaintenanceSupport.h"
#include "platform/BusyPointer.h"

#include <QApplication>

#include <cstdio>

namespace zr4::test {

// The menu-command error box of the main window.
inline QString MenuBox(const QString& text, const char* number) {
    return text + "\r\rError number = 0x" + number;
}
inline const QString kCommTimeout = "COMM Timeout!\r\n\r\nError Number:  0x80040001";
inline const QString kNotConnected = "The ZR4 board is not connected.";

// Real time until the condition holds; from then on every reading is five seconds after the
// one before, so that the wait in progress at that moment ends at once.
class ConditionClock : public Clock {
  public:
    explicit ConditionClock(std::function<bool()> condition) : condition_(std::move(condition)) {
        timer_.start();
    }
    std::int64_t Ms() override {
        if (condition_())
            jump_ += 5000;
        return timer_.elapsed() + jump_;
    }
    void Sleep(std::int64_t) override {}

  private:
    std::function<bool()> condition_;
    QElapsedTimer timer_;
    std::int64_t jump_ = 0;
};

// The board's transcript, an entry a line, for the message of a failed test.
inline std::string TranscriptText(const zr4sim::Simulator& board) {
    std::string text;
    for (const zr4sim::TranscriptEntry& e : board.Transcript()) {
        text += e.dir == zr4sim::TranscriptEntry::Dir::In    ? "in:   "
                : e.dir == zr4sim::TranscriptEntry::Dir::Out ? "out:  "
                                                             : "note: ";
        for (const char c : e.bytes)
            if (c >= 0x20 && c < 0x7F) {
                text += c;
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                text += hex;
            }
        text += '\n';
    }
    return text;
}

// A connection window of the main window, connected to a simulated board (its settings not
// loaded), with the board's transcript cleared.
class MaintenanceTest : public BoardWindowTest {
  protected:
    zr4sim::Simulator* sim = nullptr;
    frmZR4ModuleWizard* window = nullptr;

    void TearDown() override {
        SetClock(nullptr);
        BoardWindowTest::TearDown();
    }

    zr4sim::Simulator& Connect(zr4sim::Firmware firmware = {6, 13}, const std::string& timeoutOn = {}) {
        sim = &StartBoard(kPortA, firmware, timeoutOn);
        window = NewWindow(kPortA);
        Press(window->cwbComm, {MsgAnswer::No});
        EXPECT_TRUE(PortOpen(window));
        h.dialogs.Clear();
        sim->ClearTranscript();
        return *sim;
    }

    // What the program leaves behind after every path of a command.
    void ExpectCleanEnd() {
        EXPECT_TRUE(PortOpen(window)) << "the window's port is open again";
        EXPECT_FALSE(mscFPGALoad().PortOpen());
        EXPECT_FALSE(BusyPointerShown());
        EXPECT_TRUE(main->isEnabled());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == "frmDownloadStatus" && w->isVisible()) << "progress window left";
        EXPECT_TRUE(h.dialogs.AllAnswered());
        EXPECT_TRUE(h.dialogs.Unexpected().isEmpty());
    }

    // The window still talks to its board afterwards.
    void ExpectBoardAnswers() {
        sim->ClearTranscript();
        EXPECT_TRUE(window->GetStatus(0));
        EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
    }
};

} // namespace zr4::test
