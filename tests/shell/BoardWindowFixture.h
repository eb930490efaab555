#pragma once

#include "ShellFixture.h"
#include "Simulator.h"
#include "platform/BusyPointer.h"
#include "platform/SimBoardFixture.h"

#include "engine/GenerateCommands.h"
#include "platform/AnsiFile.h"
#include "platform/Clock.h"
#include "platform/PortDirectory.h"
#include "platform/SerialPorts.h"
#include "shell/CWButton.h"
#include "shell/PortList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zr4::test {

// Connection windows of a main window on scripted dialogs, talking through the real serial
// layer to simulated boards on pseudo-terminals, each reached under a port number of its own.
class BoardWindowTest : public ShellTest {
  protected:
    static constexpr int kPortA = 9;
    static constexpr int kPortB = 10;

    PortDirectory ports{[] { return QStringList(); }};
    JumpClock clock;
    std::vector<std::unique_ptr<zr4sim::Simulator>> boards;
    // How long the boards StartBoard makes wait for a download's next byte (0: for ever).
    int boardByteModeTimeoutMs = zr4sim::Options{}.byteModeTimeoutMs;

    void SetUp() override {
        SetPorts(&ports);
        SetClock(&clock);
        Build();
    }
    void TearDown() override {
        main.reset();
        boards.clear();
        SetClock(nullptr);
        SetPorts(nullptr);
        ResetMousePointer();
    }

    // A board of the given firmware under a port number. `timeoutOn`: the exchange of the first
    // line holding this text times out (the board swallows the line and the clock jumps).
    zr4sim::Simulator& StartBoard(int port, zr4sim::Firmware firmware, const std::string& timeoutOn = {}) {
        zr4sim::Options options;
        options.firmware = firmware;
        options.byteModeTimeoutMs = boardByteModeTimeoutMs;
        boards.push_back(std::make_unique<zr4sim::Simulator>(options));
        zr4sim::Simulator& sim = *boards.back();
        sim.WithBoard([](zr4sim::Board& b) {
            b.identity().configBytes = {"11", "22", "A5", "3C"};
            return 0;
        });
        if (!timeoutOn.empty()) {
            sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, timeoutOn));
            clock.ArmWhenReceived(sim, timeoutOn);
        }
        sim.Start();
        EXPECT_TRUE(ports.SetOverride(port, QString::fromStdString(sim.DevicePath())));
        return sim;
    }

    // Sends configuration lines straight to a board, as if another program had set it up.
    static void Preset(zr4sim::Simulator& sim, const std::vector<std::string>& lines) {
        sim.WithBoard([&](zr4sim::Board& b) {
            for (const std::string& line : lines)
                EXPECT_FALSE(b.Handle(line).error) << line;
            return 0;
        });
    }

    // The command lines of a configuration file, without comment and empty lines.
    static std::vector<std::string> CommandLinesOf(const QString& path) {
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(ReadUserFile(path, kConfigurationFileKind, &bytes, &error)) << error.toStdString();
        std::vector<std::string> lines;
        for (const QByteArray& line : bytes.split('\n')) {
            const std::string text = QString::fromLatin1(line).remove('\r').toStdString();
            if (!text.empty() && text.rfind("//", 0) != 0)
                lines.push_back(text);
        }
        return lines;
    }

    static QString Fixture(const char* name) { return QString(ZR4_FIXTURES_DIR) + "/shell/" + name; }

    frmZR4ModuleWizard* NewWindow(int port) {
        frmZR4ModuleWizard* w = main->OpenConnectionWindow(true, "ZR4Config1.txt");
        if (port)
            w->PortList1->Port(port);
        return w;
    }

    frmZR4ModuleWizard* OpenWindow(const QString& path) { return main->OpenConnectionWindow(false, path); }

    // Presses a button after queueing the answers of the boxes it will show.
    void Press(QAbstractButton* button, std::initializer_list<MsgAnswer> answers = {}) {
        for (MsgAnswer a : answers)
            h.dialogs.Answer(a);
        button->click();
    }

    // Closes every child window without the save question.
    void CloseWindows() {
        for (QWidget* child : main->ChildForms()) {
            if (auto* w = qobject_cast<frmZR4ModuleWizard*>(child))
                w->UnsavedData = false;
            Sub(child)->close();
        }
    }

    static bool PortOpen(frmZR4ModuleWizard* w) { return MSComm(w->Link().CommNumber()).PortOpen(); }

    // What a status reply of the window's board said of its identity (Config1 to Config4): its
    // link keeps it for every window on it.
    static void IdentityReported(frmZR4ModuleWizard* w, const std::array<std::string, 4>& bytes) {
        clsQYModuleProperties said;
        said.Config1(0, bytes[0]);
        said.Config2(0, bytes[1]);
        said.Config3(0, bytes[2]);
        said.Config4(0, bytes[3]);
        w->Link().IdentityReported(said);
    }

    static std::vector<std::string> Wire(const zr4sim::Simulator& sim) { return sim.ReceivedLines(); }

    // Every setting a board holds now, word by word, as it would answer the queries.
    static std::vector<std::string> SettingsOf(const zr4sim::Board& b) {
        static const char* const kWords[] = {
            "ICA",   "ADCA",    "DVIA",    "VIDA",    "RGBA",  "NVMA",  "ADJA", "OTIME", "OCSYNC",
            "OSYNC", "OFORM",   "SCPA",    "VLST",    "CTRST", "BRGHT", "PNPU", "PNPD",  "VIDG",
            "VIDL",  "OSDOPT1", "OSDOPT2", "OSDOPT3", "OSD1",  "OSD2",  "OSD3"};
        std::vector<std::string> out;
        for (const char* word : kWords) {
            std::string reply = std::string(word) + ":";
            for (const std::string& line : b.Query(word).lines)
                reply += "[" + line + "]";
            out.push_back(reply);
        }
        return out;
    }
    static std::vector<std::string> SettingsOf(zr4sim::Simulator& sim) {
        return sim.WithBoard([](zr4sim::Board& b) { return SettingsOf(b); });
    }
};

} // namespace zr4::test
