#include "shell/BoardWindowFixture.h"

#include "Calibration.h"
#include "LunetraCtl.h"
#include "maintenance/frmCalibrate.h"
#include "shell/ProjectFile.h"
#include "shell/frmZR4project.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

namespace zr4::test {
namespace {

// The calibration dialog on a connection window talking to a simulated board.
inline const QString kCommTimeoutBox = "COMM Timeout!\r\n\r\nError Number:  0x80040001";

class CalibrateDialogTest : public BoardWindowTest {
  protected:
    void TearDown() override {
        LunetraCtl::SetMessageHandler(nullptr);
        BoardWindowTest::TearDown();
    }

    // A connected window; the load question is answered No, so only the status is read.
    frmZR4ModuleWizard* Connected(zr4sim::Simulator& sim) {
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        Press(w->cwbComm, {MsgAnswer::No});
        EXPECT_TRUE(PortOpen(w));
        sim.ClearTranscript();
        h.dialogs.Clear();
        return w;
    }

    std::unique_ptr<frmCalibrate> Open(frmZR4ModuleWizard* w) {
        auto dialog = std::make_unique<frmCalibrate>(w, main.get());
        dialog->Form_Load();
        return dialog;
    }

    static std::vector<QWidget*> ConfigControls(frmCalibrate& d) {
        std::vector<QWidget*> out{d.fraBoardType, d.lblSerialNum, d.lblRev,
                                  d.txtSerialNum, d.txtRev,       d.cmdSet};
        for (QRadioButton* o : d.optBoardType)
            out.push_back(o);
        return out;
    }
};

TEST_F(CalibrateDialogTest, ClosedPortDisablesConfigurationAndCalibration) {
    StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    auto d = Open(w);
    EXPECT_EQ(d->windowTitle(), "Calibrate");
    EXPECT_FALSE(d->LunetraCtl1->ChannelBEnabled());
    EXPECT_EQ(d->LunetraCtl1->ChannelName(0), "INPUT");
    EXPECT_EQ(d->LunetraCtl1->ChannelName(1), "Not Used");
    for (QWidget* c : ConfigControls(*d))
        EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(d->LunetraCtl1->cmdOffset1Start->isEnabled());
    EXPECT_FALSE(d->LunetraCtl1->cmdGainAuto->isEnabled());
    EXPECT_TRUE(d->cmdProduceText->isEnabled());
    EXPECT_TRUE(d->cmdClose->isEnabled());
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

TEST_F(CalibrateDialogTest, UncalibratedBoardOpensTheSectionsOnlyAfterSet) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    EXPECT_EQ(w->Moduleinfo.Config2(0), "22"); // bit 0 clear
    auto d = Open(w);
    for (QWidget* c : ConfigControls(*d))
        EXPECT_TRUE(c->isEnabled());
    EXPECT_FALSE(d->LunetraCtl1->cmdOffset1Start->isEnabled());
    for (QRadioButton* o : d->optBoardType)
        EXPECT_FALSE(o->isChecked());
    EXPECT_EQ(d->txtRev->text(), "A");
    EXPECT_EQ(d->txtSerialNum->text(), "");

    // Nothing chosen, no revision, no serial number.
    d->txtRev->clear();
    d->cmdSet->click();
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 CFG 00 22 00 00"});
    EXPECT_EQ(w->Moduleinfo.Config1(0), "00");
    EXPECT_EQ(w->Moduleinfo.Config3(0), "00");
    EXPECT_EQ(w->Moduleinfo.Config4(0), "00");
    EXPECT_TRUE(d->LunetraCtl1->cmdOffset1Start->isEnabled());
    EXPECT_TRUE(d->LunetraCtl1->cwnGainVPix->isEnabled());

    // Type 2, revision b (only its first character counts), serial 500, flags as held.
    sim.ClearTranscript();
    IdentityReported(w, {"00", "1", "00", "00"});
    d->optBoardType[2]->setChecked(true);
    d->txtRev->setText("bx");
    d->txtSerialNum->setText("500");
    d->cmdSet->click();
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 CFG 22 1 01 F4"});
    EXPECT_EQ(w->Moduleinfo.Config1(0), "22");
    EXPECT_EQ(w->Moduleinfo.Config3(0), "01");
    EXPECT_EQ(w->Moduleinfo.Config4(0), "F4");
    sim.WithBoard([](zr4sim::Board& b) {
        EXPECT_EQ(b.identity().configBytes, (std::array<std::string, 4>{"22", "01", "01", "F4"}));
        return 0;
    });
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

TEST_F(CalibrateDialogTest, CalibratedBoardShowsItsTypeRevisionAndSerialNumber) {
    struct Case {
        const char* config[4];
        int type; // -1: none
        QString revision;
        QString serial;
    };
    const std::vector<Case> cases = {
        {{"22", "1", "01", "F4"}, 2, "B", "500"},
        {{"03", "1B", "00", "07"}, 3, "", "7"},
        {{"F1", "FF", "9C", "40"}, 1, "O", "40000"},
        {{"16", "1", "0", "0"}, -1, "A", "0"}, // type 6 has no option
    };
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config[0]);
        IdentityReported(w, {c.config[0], c.config[1], c.config[2], c.config[3]});
        auto d = Open(w);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(d->optBoardType[i]->isChecked(), i == c.type) << i;
        EXPECT_EQ(d->txtRev->text(), c.revision);
        EXPECT_EQ(d->txtSerialNum->text(), c.serial);
        EXPECT_TRUE(d->LunetraCtl1->cmdOffset1Start->isEnabled());
        EXPECT_TRUE(d->cmdSet->isEnabled());
    }
    EXPECT_TRUE(Wire(sim).empty());
}

TEST_F(CalibrateDialogTest, ControlCommandsTravelToTheBoardAndStoresMarkTheBoardCalibrated) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 WGA 00 5B 1C", "ZR4 WGA 00 5F 21", "ZR4 WGA 00 63 2A"});
    frmZR4ModuleWizard* w = Connected(sim);
    IdentityReported(w, {"11", "1A", "A5", "3C"});
    auto d = Open(w);
    LunetraCtl& ctl = *d->LunetraCtl1;
    ctl.EnableFields();

    ctl.cmdOffset1Start->click();
    const std::vector<std::string> wire = Wire(sim);
    ASSERT_EQ(wire.size(), 16u);
    EXPECT_EQ(wire.front(), "ZR4 WGA 00 5C 00");
    EXPECT_EQ(wire[3], "ZR4 WGI 00 8A 02 00");
    EXPECT_EQ(wire.back(), "ZR4 RGA 00 63");
    EXPECT_EQ(ctl.cwnRedOffset1->value(), 0x1C);
    EXPECT_EQ(ctl.cwnGreenOffset1->value(), 0x21);
    EXPECT_EQ(ctl.cwnBlueOffset1->value(), 0x2A);

    // The level at gain 0 and at full gain, as the board measures them.
    ctl.cwnRedOffset1->setValue(31);
    EXPECT_EQ(ctl.lblRedMin->text(), "0x40");
    EXPECT_EQ(ctl.lblRedMax->text(), "0x43");
    EXPECT_EQ(w->Moduleinfo.Config2(0), "1A"); // no store yet

    // AUTO within the firmware limits stores at once; the store marks channel A calibrated.
    sim.ClearTranscript();
    ctl.cmdOffset2Auto->click();
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 AO2A 300 400", "ZR4 O2A 58 5A 5C"}));
    EXPECT_EQ(w->Moduleinfo.Config2(0), "1B");
    ctl.cmdOffset2Save->click();
    EXPECT_EQ(w->Moduleinfo.Config2(0), "1B");

    ctl.cmdGainAuto->click();
    sim.WithBoard([](zr4sim::Board& b) {
        EXPECT_EQ(zr4sim::StoredCalibration(b, "GN", 'A'), "00 FA 01 04 01 0E");
        return 0;
    });
    EXPECT_EQ(ctl.cwnBlueGain->value(), 270);
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
}

// A store the board refuses (or leaves unanswered) is said once, and the board does not count
// as calibrated: not in the dialog when it opens again, not in the bytes Set sends, not in the
// text file. Only a store the board took sets the flag.
TEST_F(CalibrateDialogTest, ARefusedStoreIsSaidOnceAndLeavesTheBoardUncalibrated) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 WGA 00 5B 1C", "ZR4 WGA 00 5F 21", "ZR4 WGA 00 63 2A"});
    frmZR4ModuleWizard* w = Connected(sim);
    ASSERT_EQ(w->Moduleinfo.Config2(0), "22"); // no calibration stored
    auto d = Open(w);
    LunetraCtl& ctl = *d->LunetraCtl1;
    ctl.EnableFields();
    ctl.cmdOffset1Start->click();
    ASSERT_TRUE(h.dialogs.Messages().isEmpty());

    const QString notStored = "  The calibration was not stored.";
    struct Case {
        const char* name;
        QPushButton* button;
        const char* line; // the line that fails
        bool silent;      // not answered at all (else answered "ERROR")
        std::vector<std::string> wire;
        QString box;
    };
    const std::vector<Case> cases = {
        {"OFFSET_1 SAVE",
         ctl.cmdOffset1Save,
         "ZR4 O1A",
         false,
         {"ZR4 O1A 1C 21 2A"},
         "The board refused \"ZR4 O1A 1C 21 2A\" (it answered \"ERROR\")." + notStored},
        {"OFFSET_2 AUTO",
         ctl.cmdOffset2Auto,
         "ZR4 O2A",
         false,
         {"ZR4 AO2A 300 400", "ZR4 O2A 58 5A 5C"},
         "The board refused \"ZR4 O2A 58 5A 5C\" (it answered \"ERROR\")." + notStored},
        {"GAIN AUTO",
         ctl.cmdGainAuto,
         "ZR4 GNA",
         false,
         {"ZR4 AGNA 300 400", "ZR4 GNA 00 FA 01 04 01 0E"},
         "The board refused \"ZR4 GNA 00 FA 01 04 01 0E\" (it answered \"ERROR\")." + notStored},
        {"GAIN SAVE unanswered",
         ctl.cmdGainSave,
         "ZR4 GNA",
         true,
         {"ZR4 GNA 00 FA 01 04 01 0E"},
         kCommTimeoutBox},
        // A refused firmware search is said as a refusal, not as values the firmware limited.
        {"OFFSET_1 AUTO",
         ctl.cmdOffset1Auto,
         "AO1A",
         false,
         {"ZR4 AO1A"},
         "The board refused \"ZR4 AO1A\" (it answered \"ERROR\")."},
    };
    bool unsettled = false; // the case before timed out: a status read settles the line first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearTranscript();
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        if (c.silent) {
            sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, c.line));
            clock.ArmWhenReceived(sim, c.line);
        } else {
            sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, c.line));
        }
        {
            BoxWatch watch(h.dialogs, [&](const QString&) { clock.armed = false; });
            c.button->click();
        }
        std::vector<std::string> wire = c.wire;
        if (unsettled)
            wire.insert(wire.begin(), "ZR4 Status?");
        unsettled = c.silent;
        EXPECT_EQ(Wire(sim), wire);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.box});
        EXPECT_EQ(w->Moduleinfo.Config2(0), "22");
        sim.WithBoard([](zr4sim::Board& b) {
            EXPECT_EQ(b.identity().configBytes[1], "22");
            EXPECT_EQ(zr4sim::StoredCalibration(b, "GN", 'A'), "");
            return 0;
        });
    }

    // Opened again, the dialog shows an uncalibrated board; Set and the text file carry the
    // flags the board holds.
    d = Open(w);
    EXPECT_FALSE(d->LunetraCtl1->cmdOffset1Start->isEnabled());
    EXPECT_TRUE(d->txtSerialNum->text().isEmpty());
    sim.ClearTranscript();
    h.dialogs.Clear();
    d->cmdSet->click();
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 CFG 10 22 00 00"});
    const QString path = h.Path("cal.txt");
    h.dialogs.AnswerSave(path);
    d->cmdProduceText->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("\r\nZR4 CFG 10 22 00 00\r\n"));

    // A store the board takes marks channel A calibrated.
    d->LunetraCtl1->cmdGainStart->click();
    d->LunetraCtl1->cmdGainSave->click();
    EXPECT_EQ(w->Moduleinfo.Config2(0), "23");
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
}

// The board's identity has one copy, its link's, which every window on the link follows. After
// Set and a store of channel A's calibration in the dialog of one of a project's table windows, the
// dialog of another table window shows the board calibrated and its text file writes the bytes the
// board took, without reading the board's status first.
TEST_F(CalibrateDialogTest, EveryWindowOnALinkHoldsTheBoardsOneIdentity) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Services().newProjectWindow = [] { return new frmZR4project; };
    ProjectFileContent c;
    c.FileNames[2] = WriteFile("two.txt");
    c.FileNames[5] = WriteFile("five.txt");
    c.OpenWindows = (1 << 2) | (1 << 5);
    WriteProjectFile(h.Path("p.zrp"), c);
    auto* p = qobject_cast<frmZR4project*>(main->OpenProjectWindow(h.Path("p.zrp")));
    ASSERT_TRUE(p && p->TableWindow(2) && p->TableWindow(5));
    frmZR4ModuleWizard* two = p->TableWindow(2);
    frmZR4ModuleWizard* five = p->TableWindow(5);
    p->PortList1->Port(kPortA);
    p->cwbComm->setChecked(true);
    ASSERT_TRUE(p->cwbComm->isChecked());
    ASSERT_EQ(five->Moduleinfo.Config2(0), "22"); // no calibration stored

    {
        auto d = Open(two);
        d->optBoardType[2]->setChecked(true);
        d->txtRev->setText("B");
        d->txtSerialNum->setText("500");
        sim.ClearTranscript();
        d->cmdSet->click();
        EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 CFG 22 22 01 F4"});
        d->LunetraCtl1->cmdGainStart->click();
        d->LunetraCtl1->cmdGainSave->click();
    }
    for (frmZR4ModuleWizard* w : {two, five}) {
        SCOPED_TRACE(w->TableNum());
        EXPECT_EQ(w->Moduleinfo.Config1(0), "22");
        EXPECT_EQ(w->Moduleinfo.Config2(0), "23");
        EXPECT_EQ(w->Moduleinfo.Config3(0), "01");
        EXPECT_EQ(w->Moduleinfo.Config4(0), "F4");
    }

    auto d = Open(five);
    EXPECT_TRUE(d->optBoardType[2]->isChecked());
    EXPECT_EQ(d->txtRev->text(), "B");
    EXPECT_EQ(d->txtSerialNum->text(), "500");
    EXPECT_TRUE(d->LunetraCtl1->cmdOffset1Start->isEnabled()) << "the board counts as calibrated";
    const QString path = h.Path("cal.txt");
    h.dialogs.AnswerSave(path);
    sim.ClearTranscript();
    d->cmdProduceText->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    const std::vector<std::string> wire = Wire(sim);
    EXPECT_EQ(wire.size(), 24u) << "the registers, and no status read";
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Status?"), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("\r\nZR4 CFG 22 23 01 F4\r\n"));
    sim.WithBoard([](zr4sim::Board& b) {
        EXPECT_EQ(b.identity().configBytes, (std::array<std::string, 4>{"22", "23", "01", "F4"}));
        return 0;
    });
    d.reset();
    p->UnsavedData = false;
    CloseWindows();
}

// Every status reply says the board's identity: bytes that changed behind the program (another
// program wrote them, another board is on the line) are what the window, the dialog and its text
// file hold once a status read before a Save has heard them, with no read of their own.
TEST_F(CalibrateDialogTest, TheStatusReadBeforeASaveTellsTheBoardsIdentity) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    const std::array<std::string, 4> changed{"33", "23", "07", "D0"};
    sim.WithBoard([&changed](zr4sim::Board& b) {
        b.identity().configBytes = changed;
        return 0;
    });
    ASSERT_TRUE(w->Save(0));
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    for (const clsQYModuleProperties* m : {&std::as_const(w->Moduleinfo), &w->Link().Status()}) {
        EXPECT_EQ(m->Config1(0), changed[0]);
        EXPECT_EQ(m->Config2(0), changed[1]);
        EXPECT_EQ(m->Config3(0), changed[2]);
        EXPECT_EQ(m->Config4(0), changed[3]);
    }
    auto d = Open(w);
    EXPECT_EQ(d->txtSerialNum->text(), QString::number(0x07D0));
    d.reset();
    CloseWindows();
}

// A store of channel A's calibration marks the board calibrated on its link. A load that ends
// before it read the board's status (a Restore whose load meets a query the board does not
// answer, a table pick whose load the board refuses its status) then keeps what the link holds,
// not the flags the connect read: the dialog, its text file and the next Set carry the flag the
// board holds.
TEST_F(CalibrateDialogTest, ALoadThatEndsEarlyKeepsTheCalibrationFlagOfAStore) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "ZR4 OSYNC?");
    frmZR4ModuleWizard* w = Connected(sim);
    ASSERT_EQ(w->Moduleinfo.Config2(0), "22"); // no calibration stored
    {
        auto d = Open(w);
        d->LunetraCtl1->EnableFields();
        d->LunetraCtl1->cmdGainStart->click();
        d->LunetraCtl1->cmdGainSave->click();
    }
    EXPECT_EQ(w->Link().Status().Config2(0), "23");
    EXPECT_EQ(w->Moduleinfo.Config2(0), "23");

    Press(w->cwbRestore, {MsgAnswer::Yes, MsgAnswer::OK});
    EXPECT_EQ(
        h.dialogs.Messages(),
        (QStringList{"Any changes that have been made will be lost.\r\n\r\nContinue?", kCommTimeoutBox}));
    EXPECT_EQ(Wire(sim).back(), "ZR4 OSYNC?");
    EXPECT_EQ(w->Moduleinfo.Config2(0), "23") << "after the Restore";

    // A status read settles the line the time-out left, so that the pick below reads nothing first.
    clock.armed = false;
    ASSERT_TRUE(w->GetStatus(0));
    h.dialogs.Clear();
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Status?"));
    w->cmbTable->setCurrentText("1");
    h.dialogs.Answer(MsgAnswer::Yes).Answer(MsgAnswer::OK);
    w->cmbTable_Click();
    EXPECT_EQ(h.dialogs.Messages().size(), 2) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_EQ(w->Moduleinfo.Config2(0), "23") << "after a load whose status the board refused";
    EXPECT_EQ(w->Moduleinfo.Config3(0), "A5");
    EXPECT_EQ(w->Moduleinfo.FWConfig(0), "06");

    clock.armed = false;
    h.dialogs.Clear();
    auto d = Open(w);
    EXPECT_TRUE(d->LunetraCtl1->cmdOffset1Start->isEnabled()) << "the board counts as calibrated";
    const QString path = h.Path("cal.txt");
    h.dialogs.AnswerSave(path);
    d->cmdProduceText->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains("\r\nZR4 CFG 11 23 A5 3C\r\n"));
    sim.ClearTranscript();
    d->cmdSet->click();
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 CFG 11 23 A5 3C"});
    sim.WithBoard([](zr4sim::Board& b) {
        EXPECT_EQ(b.identity().configBytes[1], "23");
        return 0;
    });
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
}

// A register read sent twice counts by its second reply, in START as in the text file: a refused
// first read is no failure. When the second read of the OFFSET_1 apply at gain 0 fails, the
// gain register goes back to 0x01FF before the apply ends, so that the converter is never left
// at gain 0; a refused gain write itself leaves the register as it was.
TEST_F(CalibrateDialogTest, ReadPairsCountByTheSecondReadAndAFailedApplyLeavesNoGainAtZero) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 WGA 00 5B 1C", "ZR4 WGA 00 5F 21", "ZR4 WGA 00 63 2A"});
    frmZR4ModuleWizard* w = Connected(sim);
    auto d = Open(w);
    LunetraCtl& ctl = *d->LunetraCtl1;
    ctl.EnableFields();

    // The first read of green is refused; the second one counts.
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 5F"));
    ctl.cmdOffset1Start->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_EQ(Wire(sim).size(), 16u);
    EXPECT_EQ(ctl.cwnGreenOffset1->value(), 0x21);
    EXPECT_EQ(ctl.cwnBlueOffset1->value(), 0x2A);
    EXPECT_TRUE(ctl.cmdOffset1Save->isEnabled());

    const auto redGain = [&] {
        return sim.WithBoard([](zr4sim::Board& b) {
            const auto high = b.Handle("ZR4 RGI 00 5D").lines;
            const auto low = b.Handle("ZR4 RGI 00 5E").lines;
            return high.size() == 1 && low.size() == 1 ? high[0] + low[0] : std::string("?");
        });
    };
    const QString refused57 = "Reading calibration register 00 57 of channel A failed (the board answered "
                              "\"ERROR\").  Nothing was shown or saved from it.";
    struct Case {
        const char* name;
        std::vector<zr4sim::Fault> faults;
        std::vector<std::string> wire;
        QStringList boxes;
        std::string gain; // the red gain register afterwards
    };
    const zr4sim::Fault late = zr4sim::Fault::Make(zr4sim::FaultKind::LateReply, "RGA 00 57", 0);
    const zr4sim::Fault error57 = zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 57");
    const std::vector<Case> cases = {
        {"first read at gain 0 refused",
         {error57},
         {"ZR4 WGA 00 5B 20", "ZR4 WGI 00 5D 00 00", "ZR4 RGA 00 57", "ZR4 RGA 00 57", "ZR4 WGI 00 5D 01 FF",
          "ZR4 RGA 00 57", "ZR4 RGA 00 57"},
         {},
         "01FF"},
        {"second read at gain 0 refused",
         {late, error57},
         {"ZR4 WGA 00 5B 21", "ZR4 WGI 00 5D 00 00", "ZR4 RGA 00 57", "ZR4 RGA 00 57", "ZR4 WGI 00 5D 01 FF"},
         {refused57},
         "01FF"},
        {"gain 0 write refused",
         {zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "WGI 00 5D 00 00")},
         {"ZR4 WGA 00 5B 22", "ZR4 WGI 00 5D 00 00"},
         {"The board refused \"ZR4 WGI 00 5D 00 00\" (it answered \"ERROR\")."},
         "01FF"},
    };
    int value = 0x1F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearTranscript();
        h.dialogs.Clear();
        for (const zr4sim::Fault& f : c.faults)
            sim.InjectFault(f);
        for (int i = 0; i < c.boxes.size(); ++i)
            h.dialogs.Answer(MsgAnswer::OK);
        ctl.cwnRedOffset1->setValue(++value);
        EXPECT_EQ(Wire(sim), c.wire);
        EXPECT_EQ(h.dialogs.Messages(), c.boxes);
        EXPECT_EQ(redGain(), c.gain);
        EXPECT_TRUE(w->cwbComm->isChecked());
    }
}

TEST_F(CalibrateDialogTest, FirmwareLimitWarningShowsThroughTheProgramsMessageBoxes) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    auto d = Open(w);
    d->LunetraCtl1->EnableFields();
    const std::string dc1(1, '\x11');
    sim.InjectFault(
        zr4sim::Fault::Make(zr4sim::FaultKind::RawReply, "AO1A", 50, "ZR4 AO1A\r\n23 30 40\r\n>" + dc1));
    h.dialogs.Answer(MsgAnswer::OK);
    d->LunetraCtl1->cmdOffset1Auto->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"At least one of the OFFSET_1 values has been limited by the "
                                                "firmware.\r\n\r\nYou must calibrate this unit manually!"});
    EXPECT_EQ(Wire(sim), std::vector<std::string>{"ZR4 AO1A"}); // nothing saved
}

TEST_F(CalibrateDialogTest, TransportCutsTheReplyLineAndKeepsResultsOnFailure) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13}, "RGA 00 C7");
    frmZR4ModuleWizard* w = Connected(sim);
    auto d = Open(w);

    const std::string dc1(1, '\x11');
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::RawReply, "RGA 00 57", 50,
                                        "ZR4 RGA 00 57\r\n  3A \r\n>" + dc1));
    QString results = "old";
    d->LunetraCtl1_SendCmds(" RGA 00 57", results);
    EXPECT_EQ(results, "3A");

    // A write is answered by the end alone: what follows the echo is the reply line.
    d->LunetraCtl1_SendCmds(" WGA 00 5C 50", results);
    EXPECT_EQ(results, ">" + QString(QChar(0x11)));

    // The board swallows the line: the time-out box, and results as the control passed it.
    h.dialogs.Answer(MsgAnswer::OK);
    results = "kept";
    d->LunetraCtl1_SendCmds(" RGA 00 C7", results);
    EXPECT_EQ(results, "kept");
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("COMM Timeout!"));
}

TEST_F(CalibrateDialogTest, TransportOnAClosedPortShowsTheErrorAndKeepsResults) {
    StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = NewWindow(kPortA);
    w->Moduleinfo.Config2(0, "0");
    auto d = Open(w);
    h.dialogs.Answer(MsgAnswer::OK);
    QString results = "kept";
    d->LunetraCtl1_SendCmds(" GNA 01 00 01 00 01 00", results);
    EXPECT_EQ(results, "kept");
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("\r\n\r\nError Number:  0x"))
        << h.dialogs.Messages()[0].toStdString();
    // A store the board never took marks nothing.
    EXPECT_EQ(w->Moduleinfo.Config2(0), "0");
}

TEST_F(CalibrateDialogTest, TextFileHoldsTheBoardsCalibrationAndConfiguration) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    Preset(sim, {"ZR4 WGA 00 5B 1C", "ZR4 WGA 00 5F 1D", "ZR4 WGA 00 63 1E", "ZR4 WGA 00 5C 50",
                 "ZR4 WGA 00 60 51", "ZR4 WGA 00 64 52", "ZR4 WGI 00 5D 01 00", "ZR4 WGI 00 61 01 02",
                 "ZR4 WGI 00 65 00 FF"});
    frmZR4ModuleWizard* w = Connected(sim);
    IdentityReported(w, {"21", "1", "01", "F4"});
    auto d = Open(w);
    EXPECT_TRUE(d->optBoardType[1]->isChecked());
    d->txtRev->setText("b");

    const QString path = h.Path("calibration.txt");
    h.dialogs.AnswerSave(path);
    // The first read of 5F is refused: only the second read of a pair counts.
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "RGA 00 5F"));
    d->cmdProduceText->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();

    const auto& shown = h.dialogs.Transcript();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].request.title, "Save As");
    EXPECT_EQ(shown[0].request.initialPath, "ZR4KCal_500_RevB.txt");
    EXPECT_EQ(shown[0].request.defaultExt, "txt");
    EXPECT_EQ(shown[0].request.filter, "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*");

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), QString("//ZR4KCal settings for S/N500 REV b TYPE ZR4K\r\n"
                                                        "ZR4 O1A 1C 1D 1E\r\n"
                                                        "ZR4 O2A 50 51 52\r\n"
                                                        "ZR4 GNA 01 00 01 02 00 FF\r\n"
                                                        "ZR4 CFG 21 1 01 F4\r\n"
                                                        "//!!!CYCLE POWER!!!\r\n"));
    EXPECT_EQ(Wire(sim).size(), 24u);
    EXPECT_EQ(w->Moduleinfo.Config2(0), "1"); // register reads never mark a store
    EXPECT_EQ(d->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CalibrateDialogTest, TextFileWithoutTypeAndCancelledSave) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    auto d = Open(w);

    h.dialogs.AnswerSave(QString());
    d->cmdProduceText->click();
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_EQ(h.dialogs.Transcript().at(0).request.initialPath, "ZR4Cal__RevA.txt");

    // An old file of that name is replaced only by a complete new one.
    const QString path = WriteFile("ZR4Cal__RevA.txt", "old");
    h.dialogs.AnswerSave(path);
    d->cmdProduceText->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("//ZR4Cal settings for S/N REV A TYPE ZR4\r\nZR4 O1A 00 00 00\r\n"));

    // A folder that cannot be written: the menu-style error box, nothing left behind.
    h.dialogs.AnswerSave(h.Path("missing/folder/x.txt"));
    h.dialogs.Answer(MsgAnswer::OK);
    d->cmdProduceText->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].contains("\r\rError number = 0x80040006"));
    EXPECT_FALSE(QFile::exists(h.Path("missing/folder/x.txt")));
}

TEST_F(CalibrateDialogTest, MaintenanceCommandOpensTheDialogOnTheActiveConnection) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    ASSERT_EQ(main->ActiveConnection(), w);
    Services().calibrate = ShowCalibrateDialog;
    QString caption;
    bool startEnabled = true;
    WithModals({[&](QWidget* modal) {
                   auto* d = qobject_cast<frmCalibrate*>(modal);
                   ASSERT_NE(d, nullptr);
                   caption = d->windowTitle();
                   startEnabled = d->LunetraCtl1->cmdOffset1Start->isEnabled();
                   d->cmdClose->click();
               }},
               [&] { Services().calibrate(); });
    EXPECT_EQ(caption, "Calibrate");
    EXPECT_FALSE(startEnabled); // Config2 22: no calibration stored yet
}

// The item is offered over a project window as over a connection window; there it says where it
// works, as Update FPGA does, and opens nothing.
TEST_F(CalibrateDialogTest, OverAProjectWindowTheItemSaysWhereItWorks) {
    Services().newProjectWindow = [] { return new frmZR4project; };
    Services().calibrate = ShowCalibrateDialog;
    ProgramState().ConfigureEnabled = true;
    main->mnuNewProject_Click();
    ASSERT_NE(qobject_cast<frmZR4project*>(main->ActiveForm()), nullptr);
    main->mnuMaintenance_Click();
    ASSERT_TRUE(main->mnuCalibrate->isEnabled());
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    QPointer<QWidget> opened;
    QTimer closer; // a dialog that opens would wait for an answer
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal;
            modal->close();
        }
    });
    closer.start();
    main->mnuCalibrate->trigger();
    closer.stop();
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{"Calibrate works on a connection window.  Open a connection window to the board and "
                    "try again."});
    EXPECT_TRUE(h.dialogs.AllAnswered());
}

} // namespace
} // namespace zr4::test
