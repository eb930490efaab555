// A line lost in the middle of a flow ends that flow at once with one box, and the box is shown
// over a window that says it is not connected any more: a phase sweep, a calibration procedure,
// a font or FPGA transfer, a download announcement, a project download and a load. A calibration
// read that gives no value ends its procedure too, with nothing shown or saved from it.

#include "FlowFixture.h"

#include "LunetraCtl.h"
#include "engine/ProgramState.h"
#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"
#include "maintenance/MaintenanceSupport.h"
#include "maintenance/frmCalibrate.h"
#include "pages/input/frmZR4Adjust.h"
#include "platform/BusyPointer.h"
#include "shell/ProjectFile.h"
#include "shell/frmZR4project.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

namespace zr4::test {
namespace {

// What a connect button and its port said at the moment a box was shown.
struct WindowAtBox {
    QString text;
    bool pressed = false;
    QString caption;
    bool portOpen = false;
};

// Goes on at every box, and notes the window's connect button and port at each.
class WatchingDialogs : public GoingOnDialogs {
  public:
    std::function<std::pair<CWButton*, int>()> watched; // the button and its element
    std::vector<WindowAtBox> boxes;

    QStringList Texts() const {
        QStringList out;
        for (const WindowAtBox& b : boxes)
            out << b.text;
        return out;
    }

  protected:
    void Noted(const QString& text) override {
        WindowAtBox at;
        at.text = text;
        if (watched) {
            const auto [button, element] = watched();
            at.pressed = button->isChecked();
            at.caption = button->text();
            at.portOpen = element >= 0 && MSComm(element).PortOpen();
        }
        boxes.push_back(at);
    }
};

class LostLineTest : public FlowFixture<WatchingDialogs> {
  protected:
    // A connection window connected to a fresh calibrated board, its settings not loaded.
    void ConnectWindow() {
        FlowFixture::ConnectWindow();
        if (HasFatalFailure())
            return;
        IdentityReported(window, {"11", "1B", "A5", "3C"}); // a calibrated board: the sections open
        dialogs.watched = [this] { return std::make_pair(window->cwbComm, window->Link().CommNumber()); };
        dialogs.boxes.clear();
    }

    void ConnectProject() {
        FlowFixture::ConnectProject();
        if (HasFatalFailure())
            return;
        dialogs.watched = [this] {
            return std::make_pair(project->cwbComm, int(project->Link().CommNumber()));
        };
        dialogs.boxes.clear();
    }

    // The board goes away once a transfer has taken the line over.
    void LoseTheLineWhenTheTransferHasIt(QTimer& watch) {
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this, &watch] {
            if (mscFPGALoad().PortOpen()) {
                watch.stop();
                sim->Stop();
            }
        });
        watch.start();
    }

    // Exactly one box, the loss, shown over a released window; and the window not connected,
    // with nothing of the flow left running.
    void ExpectOneBoxOverAReleasedWindow(CWButton* button, int element) {
        SCOPED_TRACE(dialogs.Texts().join(" | ").toStdString());
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const WindowAtBox& box = dialogs.boxes.front();
        EXPECT_TRUE(box.text.contains("was lost; the window is now disconnected")) << box.text.toStdString();
        EXPECT_FALSE(box.pressed) << "the box shows over a window that is connected still";
        EXPECT_EQ(box.caption, "To Connect");
        EXPECT_FALSE(box.portOpen);
        EXPECT_FALSE(button->isChecked());
        EXPECT_EQ(button->text(), "To Connect");
        EXPECT_FALSE(MSComm(element).PortOpen());
        EXPECT_FALSE(mscFPGALoad().PortOpen());
        EXPECT_FALSE(BusyPointerShown());
        EXPECT_TRUE(main->isEnabled());
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() &&
                         (w->objectName() == "frmDownloadStatus" || w->windowTitle() == "Saving..."))
                << "progress window left";
    }
    void ExpectWindowReleased() {
        ExpectOneBoxOverAReleasedWindow(window->cwbComm, window->Link().CommNumber());
        EXPECT_TRUE(window->PortList1->isEnabled());
        EXPECT_FALSE(window->cmbTable->isEnabled());
        EXPECT_FALSE(window->MixerFound(0));
    }

    void EndCell() {
        clock.armed = false;
        SetClock(&clock);
        dialogs.watched = nullptr;
        CloseCell();
        dialogs.boxes.clear();
    }
};

TEST_F(LostLineTest, APhaseSweepEndsAtOnceWithOneBox) {
    for (const char* line : {"ZR4 ADJA=", "ZR4 SumDiffA"}) {
        SCOPED_TRACE(line);
        ConnectWindow();
        window->Moduleinfo.InputSource(0, "ADC");
        window->SyncedWithBox(0, true);
        frmZR4Adjust page(std::make_shared<frmZR4Adjust::Fields>());
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, line));
        page.cmdSweepADCPhase_Click();
        ExpectWindowReleased();
        EXPECT_EQ(page.cmdSweepADCPhase->text(), "Sweep ADC Phase");
        EXPECT_FALSE(page.State().m_Sweeping);
        EXPECT_LE(page.State().m_SumDiffCount, 1);
        EndCell();
    }
}

TEST_F(LostLineTest, ACalibrationProcedureEndsAtOnceWithOneBoxAndOffersNoSave) {
    // A set-up write, the first read, and a read of the per-colour apply.
    struct Case {
        const char* name;
        std::string line;
        bool apply;
    };
    for (const Case& c : {Case{"set-up write", "WGA 00 5C", false}, Case{"green read", "RGA 00 5F", false},
                          Case{"level read", "RGA 00 57", true}}) {
        SCOPED_TRACE(c.name);
        ConnectWindow();
        frmCalibrate dialog(window, main.get());
        dialog.Form_Load();
        LunetraCtl& ctl = *dialog.LunetraCtl1;
        ASSERT_TRUE(ctl.cmdOffset1Start->isEnabled());
        if (c.apply) {
            ctl.cmdOffset1Start->click();
            ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.Texts().join(" | ").toStdString();
        }
        const QString minBefore = ctl.lblRedMin->text();
        sim->ClearTranscript();
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, c.line));
        if (c.apply)
            ctl.cwnRedOffset1->setValue(ctl.cwnRedOffset1->value() + 1);
        else
            ctl.cmdOffset1Start->click();
        ExpectWindowReleased();
        // Nothing was sent after the loss, and no value of the section can be saved.
        const std::vector<std::string> wire = Wire(*sim);
        ASSERT_FALSE(wire.empty());
        EXPECT_NE(wire.back().find(c.line), std::string::npos) << wire.back();
        EXPECT_FALSE(ctl.cmdOffset1Save->isEnabled());
        EXPECT_FALSE(ctl.cmdOffset1Start->isEnabled());
        EXPECT_FALSE(dialog.cmdSet->isEnabled());
        EXPECT_EQ(ctl.lblRedMin->text(), minBefore);
        EndCell();
    }
}

TEST_F(LostLineTest, ADownloadEndsWithOneBoxOverAReleasedWindow) {
    {
        QFile f(h.Path("image.rpd"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(600, '\x5a'));
    }
    {
        SCOPED_TRACE("font announcement");
        ConnectWindow();
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "EEBLAST WRITE FONT"));
        mnuFontDownload_Click();
        ExpectWindowReleased();
        EndCell();
    }
    for (const bool fpga : {false, true}) {
        SCOPED_TRACE(fpga ? "FPGA transfer" : "font transfer");
        ConnectWindow();
        QTimer watch;
        LoseTheLineWhenTheTransferHasIt(watch);
        if (fpga) {
            dialogs.openPath = h.Path("image.rpd");
            mnuFPGA_Click();
        } else {
            mnuFontDownload_Click();
        }
        watch.stop();
        ExpectWindowReleased();
        EndCell();
    }
    {
        SCOPED_TRACE("project download");
        ConnectProject();
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 Table=5"));
        project->cwbDownload->click();
        ExpectOneBoxOverAReleasedWindow(project->cwbComm, project->Link().CommNumber());
        EXPECT_FALSE(project->cwbDownload->isEnabled());
        EndCell();
    }
}

// No line was lost, but the transfer could not hand its port back (the device is gone by then):
// the window's port stays closed, and the command's outermost exchange frame releases the window
// as it ends. One box, the transfer's own.
TEST_F(LostLineTest, APortATransferCannotHandBackReleasesItsWindowWhenTheCommandEnds) {
    ConnectWindow();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [this, &watch] {
        if (mscFPGALoad().PortOpen()) {
            watch.stop();
            ASSERT_TRUE(ports.SetOverride(kPortA, h.Path("gone.tty")));
        }
    });
    watch.start();
    mnuFontDownload_Click();
    watch.stop();
    ASSERT_EQ(dialogs.boxes.size(), 1u) << dialogs.Texts().join(" | ").toStdString();
    EXPECT_TRUE(dialogs.boxes[0].text.contains("does not exist")) << dialogs.boxes[0].text.toStdString();
    EXPECT_FALSE(dialogs.boxes[0].text.startsWith("Font load successful!"));
    EXPECT_FALSE(window->cwbComm->isChecked());
    EXPECT_FALSE(PortOpen(window));
    EXPECT_TRUE(window->PortList1->isEnabled());
    EXPECT_FALSE(mscFPGALoad().PortOpen());
    EXPECT_FALSE(BusyPointerShown());
    EndCell();
}

TEST_F(LostLineTest, ALoadEndsWithOneBoxOverAReleasedWindow) {
    ConnectWindow();
    window->cwbComm->setChecked(false);
    dialogs.boxes.clear();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 OSYNC?"));
    window->cwbComm->setChecked(true);
    // The load question, then the loss.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes.front().text, "Do you want to load settings from the ZR4 into the wizard?");
    dialogs.boxes.erase(dialogs.boxes.begin());
    ExpectWindowReleased();
    EndCell();
}

// A read that the board refuses, or does not answer, gives no value: the procedure ends with one
// box that says which register, nothing is shown from the reply ("ERROR" would read as 0x0E),
// and the section offers no SAVE of it. The line stays: the window stays connected.
TEST_F(LostLineTest, ARefusedCalibrationReadBecomesNoValue) {
    const QString refused = "Reading calibration register 00 5F of channel A failed (the board answered "
                            "\"ERROR\").  Nothing was shown or saved from it.";
    {
        SCOPED_TRACE("START of OFFSET_1");
        ConnectWindow();
        Preset(*sim, {"ZR4 WGA 00 5B 1C", "ZR4 WGA 00 5F 21", "ZR4 WGA 00 63 2A"});
        frmCalibrate dialog(window, main.get());
        dialog.Form_Load();
        LunetraCtl& ctl = *dialog.LunetraCtl1;
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 5F"));
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 5F"));
        sim->ClearTranscript();
        ctl.cmdOffset1Start->click();
        EXPECT_EQ(dialogs.Texts(), QStringList{refused});
        EXPECT_NE(ctl.cwnGreenOffset1->value(), 0x0E);
        EXPECT_FALSE(ctl.cmdOffset1Save->isEnabled());
        EXPECT_FALSE(ctl.cwnGreenOffset1->isEnabled());
        // The procedure ended at the refused read: blue was never read.
        const std::vector<std::string> wire = Wire(*sim);
        EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 RGA 00 63"), 0);
        EXPECT_TRUE(window->cwbComm->isChecked());
        EXPECT_TRUE(PortOpen(window));
        EXPECT_FALSE(BusyPointerShown());
        // Nothing of the section is saved.
        EXPECT_TRUE(std::none_of(wire.begin(), wire.end(),
                                 [](const std::string& l) { return l.rfind("ZR4 O1A", 0) == 0; }));
        EndCell();
    }
    {
        SCOPED_TRACE("level read of the apply");
        ConnectWindow();
        frmCalibrate dialog(window, main.get());
        dialog.Form_Load();
        LunetraCtl& ctl = *dialog.LunetraCtl1;
        ctl.cmdOffset1Start->click();
        ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.Texts().join(" | ").toStdString();
        const QString minBefore = ctl.lblGreenMin->text();
        // Both reads of the pair are refused: the second one counts.
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 58"));
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 58"));
        ctl.cwnGreenOffset1->setValue(ctl.cwnGreenOffset1->value() + 1);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_TRUE(
            dialogs.boxes[0].text.startsWith("Reading calibration register 00 58 of channel A failed"))
            << dialogs.boxes[0].text.toStdString();
        EXPECT_EQ(ctl.lblGreenMin->text(), minBefore);
        EXPECT_NE(ctl.lblGreenMin->text(), "0xERROR");
        EXPECT_TRUE(window->cwbComm->isChecked());
        EndCell();
    }
}

} // namespace
} // namespace zr4::test
