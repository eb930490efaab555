/*
 * Tests the contrast and backlight setup page on a window that has no board or is connected to a
 * simulated one. Each page is built with Page() and loads the window's Moduleinfo for the current
 * channel at once. The tests click its options and type into its numeric edits, then leave it:
 * Next or Previous store into Moduleinfo, and Apply sends lines to the simulator, whose transcript
 * Wire() returns. Stored values are checked as the lines GenerateCommands makes, against the
 * simulator's grammar (CheckValues) and the program's own reader (ParseReply). Answers to message
 * boxes are queued in h.dialogs before the action that asks, and Messages() lists every text
 * shown.
 */
#include "ContrastFixture.h"

#include "engine/GenerateCommands.h"
#include "engine/ParseReply.h"
#include "pages/contrast/frmBrightnessContrast.h"
#include "pages/contrast/frmContrastTable.h"
#include "platform/BusyPointer.h"
#include "platform/InstrumentControls.h"
#include "support/CoreTestSupport.h"

#include "Grammar.h"

#include <QGroupBox>
#include <QLocale>
#include <QRadioButton>

using namespace zr4;
using namespace zr4::test;

namespace {

// Compared as a whole, so the \r\n pairs between its two parts must stay as they are.
const QString kRestoreQuestion = "Any changes that have been made will be lost.\r\n\r\nContinue?";

class BrightnessContrastPage : public ContrastTest {
  protected:
    // A fresh page each call, parented to the fixture's main window; the window's Canceled is
    // already true when it returns, and stays so until a button leaves the page.
    std::unique_ptr<frmBrightnessContrast> Page() {
        return std::make_unique<frmBrightnessContrast>(main.get());
    }

    // The three table captions, in option order; their text depends on the contrast method chosen,
    // so tests compare all three together.
    static QStringList Captions(const frmBrightnessContrast& p) {
        return {p.optContrastTable[0]->text(), p.optContrastTable[1]->text(), p.optContrastTable[2]->text()};
    }
};

// An untouched default module must come back from Next with every contrast and backlight field as
// it was, and the page must not mark the data unsaved.
TEST_F(BrightnessContrastPage, DefaultModuleLoadsAndStoresUnchanged) {
    frmZR4ModuleWizard* w = Unconnected();
    const clsQYModuleProperties before = w->Moduleinfo;
    auto p = Page();
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(p->windowTitle(), "Step #5:  Contrast/Backlight Inverter Setup");
    // Contrast option 3 is the method stored as "NONE"; backlight option 2 is the method checked
    // on a default module.
    EXPECT_TRUE(p->optContrastControl[3]->isChecked());
    EXPECT_TRUE(p->optBrightnessControl[2]->isChecked());
    EXPECT_FALSE(p->fraContrastTable->isEnabled());
    EXPECT_FALSE(p->fraBrightnessPowerUp->isEnabled());
    EXPECT_EQ(Captions(*p),
              (QStringList{"-9 - 9V   (32 steps)", "0 - 5V   (16 steps)", "0 - 9V   (32 steps)"}));
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 63);
    EXPECT_FALSE(p->DataChangedFlag());
    EXPECT_TRUE(p->cmdApply->isEnabled());
    // Save stays off until an Apply has synchronised the board, as
    // ApplySendsTheChannelAndSynchronises checks.
    EXPECT_FALSE(p->cmdSave->isEnabled());
    EXPECT_TRUE(p->cmdContrastTableEditor->isEnabled());

    // Next accepts the page, clears Canceled and leaves GoBack false; DataChangedFlag was false,
    // so UnsavedData stays false.
    p->cmdNext->click();
    EXPECT_EQ(p->result(), QDialog::Accepted);
    EXPECT_FALSE(w->Canceled);
    EXPECT_FALSE(w->GoBack);
    EXPECT_FALSE(w->UnsavedData); // nothing was edited
    // Each name is read through Get for channel 0 and compared with the copy taken before the page
    // loaded.
    for (const char* name :
         {"ContrastControl", "ContrastTable", "ContrastDefaultUsed", "ContrastDefaultValue", "ContrastIAccel",
          "ContrastFAccel", "ContrastDigitalControl", "BrightnessControl", "BrightnessDefaultUsed",
          "BrightnessDefaultValue", "BrightnessIAccel", "BrightnessFAccel", "BrightnessDigitalControl",
          "BrightnessDigitalStep"})
        EXPECT_EQ(w->Moduleinfo.Get(name, 0), before.Get(name, 0)) << name;
    EXPECT_TRUE(w->Moduleinfo.BrightnessContrastValid(0));
}

TEST_F(BrightnessContrastPage, StoresEveryChoiceAtTheCurrentChannel) {
    frmZR4ModuleWizard* w = Unconnected();
    // Set before the page is built, because the page reads and stores the channel current at that
    // time; channel 0 is checked below to stay "NONE".
    ProgramState().CurrentChannel = 1;
    auto p = Page();
    p->optContrastControl[1]->click();
    p->optContrastTable[1]->click();
    p->optContrastDefaultUsed[1]->click();
    p->optContrastDigital[1]->click();
    p->cwnContrastDefaultValue->SetValue(12);
    p->cwnContrastIAccel->SetValue(7.5);
    // A value with a fraction, stored as "1912.5"; the read-back below checks that such text
    // survives a comma locale.
    p->cwnContrastFAccel->SetValue(1912.5);
    p->optBrightnessControl[0]->click();
    p->optBrightnessDigitalSteps[1]->click();
    p->optBrightnessDefaultUsed[1]->click();
    p->optBrightnessDigital[1]->click();
    p->cwnBrightnessDefaultValue->SetValue(30);
    p->cwnBrightnessIAccel->SetValue(15);
    p->cwnBrightnessFAccel->SetValue(22.5);
    // Previous stores as Next does, but sets GoBack.
    p->cmdPrevious->click();
    EXPECT_TRUE(w->GoBack);
    EXPECT_FALSE(w->Canceled);
    EXPECT_TRUE(w->UnsavedData);
    const clsQYModuleProperties& m = w->Moduleinfo;
    EXPECT_EQ(m.ContrastControl(1), "DIGITAL");
    EXPECT_EQ(m.ContrastTable(1), "2");
    EXPECT_EQ(m.ContrastDefaultUsed(1), "1");
    EXPECT_EQ(m.ContrastDigitalControl(1), "1");
    EXPECT_EQ(m.ContrastDefaultValue(1), "12");
    EXPECT_EQ(m.ContrastIAccel(1), "7.5");
    EXPECT_EQ(m.ContrastFAccel(1), "1912.5");
    EXPECT_EQ(m.BrightnessControl(1), "DIGITAL");
    EXPECT_EQ(m.BrightnessDigitalStep(1), "2");
    EXPECT_EQ(m.BrightnessDefaultUsed(1), "1");
    EXPECT_EQ(m.BrightnessDigitalControl(1), "1");
    EXPECT_EQ(m.BrightnessDefaultValue(1), "30");
    EXPECT_EQ(m.BrightnessIAccel(1), "15");
    EXPECT_EQ(m.BrightnessFAccel(1), "22.5");
    EXPECT_EQ(m.ContrastControl(0), "NONE"); // channel 0 untouched

    // Loading again shows what was stored, in a comma locale too.
    const QLocale before;
    // A German default locale writes decimals with a comma; "7.5" must still load as 7.5 and be
    // shown with a point. The default is put back at the end so later tests are not affected.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InBothLocales([&] {
        auto again = Page();
        EXPECT_TRUE(again->optContrastControl[1]->isChecked());
        EXPECT_TRUE(again->optContrastTable[1]->isChecked());
        // Maxima follow the stored choices: table 2 has 16 steps, so 16; 32 digital backlight
        // steps give levels 0 to 31.
        EXPECT_EQ(again->cwnContrastDefaultValue->Maximum(), 16);
        EXPECT_EQ(again->cwnBrightnessDefaultValue->Maximum(), 31);
        EXPECT_EQ(again->cwnContrastIAccel->Value(), 7.5);
        EXPECT_EQ(again->cwnContrastIAccel->ShownText(), "7.5");
        EXPECT_EQ(again->cwnBrightnessFAccel->Value(), 22.5);
        EXPECT_FALSE(again->DataChangedFlag());
    });
    QLocale::setDefault(before);
}

// The maxima that the loaded choices set bound what the user types. A contrast step beyond its
// table is no step the board or the program's reader takes, so the edit shows the table's last
// step; a backlight level beyond the steps is one they take, so it is shown and stored whole.
TEST_F(BrightnessContrastPage, LoadedDefaultsBeyondTheChosenSteps) {
    // Defaults stored beyond the limits their own choices set: step 20 on the 16-step table, level
    // 40 under the steps stored as "4", whose maximum is 15.
    frmZR4ModuleWizard* w = Unconnected();
    clsQYModuleProperties& m = w->Moduleinfo;
    m.ContrastControl(0, "DIGITAL");
    m.ContrastTable(0, "2");
    m.ContrastDefaultValue(0, "20");
    m.BrightnessControl(0, "DIGITAL");
    m.BrightnessDigitalStep(0, "4");
    m.BrightnessDefaultValue(0, "40");
    auto p = Page();
    ASSERT_EQ(p->cwnContrastDefaultValue->Maximum(), 16);
    ASSERT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 15);
    // The contrast value is brought to the table's last step, 16, and the edit's text shows that
    // step; loading still counts as no change.
    EXPECT_EQ(p->cwnContrastDefaultValue->Value(), 16);
    EXPECT_EQ(p->cwnContrastDefaultValue->Editor()->text(), "16");
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 40);
    EXPECT_FALSE(p->DataChangedFlag());
    // Typing 30 and finishing the edit brings the value to the maximum, 15, not to 30.
    p->cwnBrightnessDefaultValue->Editor()->setText("30");
    emit p->cwnBrightnessDefaultValue->editingFinished();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 15) << "typing keeps the maximum";
    // Next stores what the edits hold: "16" and "15", not the loaded "20" and "40".
    p->cmdNext->click();
    EXPECT_EQ(m.ContrastDefaultValue(0), "16");
    EXPECT_EQ(m.BrightnessDefaultValue(0), "15");
}

// A choice that lowers a limit takes the power-up value along, and the edit shows it: the contrast
// step under "16 steps", the backlight level under 32 and 16 digital steps.
TEST_F(BrightnessContrastPage, AChoiceThatLowersALimitTakesTheValueAlong) {
    Unconnected();
    auto p = Page();
    // Digital contrast, the 32-step table and a power-up step, so the edit takes 32.
    p->optContrastControl[1]->click();
    p->optContrastTable[0]->click();
    p->optContrastDefaultUsed[1]->click();
    p->cwnContrastDefaultValue->Editor()->setText("32");
    emit p->cwnContrastDefaultValue->editingFinished();
    ASSERT_EQ(p->cwnContrastDefaultValue->Value(), 32);
    // The 16-step table lowers the maximum to 16 and the value with it; going back to 32 steps
    // does not raise it again.
    p->optContrastTable[1]->click();
    EXPECT_EQ(p->cwnContrastDefaultValue->Value(), 16);
    EXPECT_EQ(p->cwnContrastDefaultValue->Editor()->text(), "16");
    p->optContrastTable[0]->click(); // a wider range leaves it
    EXPECT_EQ(p->cwnContrastDefaultValue->Value(), 16);

    // Digital backlight at 64 steps allows 63; 32 steps then lower it to 31, and 16 steps to 15.
    p->optBrightnessControl[0]->click();
    p->optBrightnessDefaultUsed[1]->click();
    p->cwnBrightnessDefaultValue->Editor()->setText("63");
    emit p->cwnBrightnessDefaultValue->editingFinished();
    ASSERT_EQ(p->cwnBrightnessDefaultValue->Value(), 63);
    p->optBrightnessDigitalSteps[1]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 31);
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Editor()->text(), "31");
    p->optBrightnessDigitalSteps[2]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 15);
    // Remote's 63 under 16 steps: choosing Digital again brings it to the steps' top level.
    p->optBrightnessControl[1]->click();
    ASSERT_EQ(p->cwnBrightnessDefaultValue->Value(), 63);
    p->optBrightnessControl[0]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 15);
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Editor()->text(), "15");
}

// Every contrast and backlight line the page can make, through the orders of its choices that
// move a limit under a value, is a line the board's grammar takes and the program's own reader
// reads, with the power-up value the page showed.
TEST_F(BrightnessContrastPage, EveryLineThePageMakesIsOneTheBoardAndTheReaderTake) {
    frmZR4ModuleWizard* w = Unconnected();
    const clsQYModuleProperties& m = w->Moduleinfo;
    // Sets the edit's text and emits editingFinished, as typing and leaving the edit would.
    const auto type = [](CWNumEdit* e, const char* text) {
        e->Editor()->setText(text);
        emit e->editingFinished();
    };
    // The page stores (Next) and the line the window would send and save is read back.
    const auto check = [&](frmBrightnessContrast& p, const std::string& word, const std::string& how) {
        p.cmdNext->click();
        std::string line;
        GenerateCommands(0, m, false);
        for (const std::string& l : CommandLines()[0])
            if (l.rfind("ZR4 " + word + "=", 0) == 0)
                line = l;
        ASSERT_FALSE(line.empty()) << how;
        EXPECT_EQ(zr4sim::CheckValues(word, line.substr(line.find('=') + 1)), "") << line << " after " << how;
        clsQYModuleProperties back;
        EXPECT_EQ(ErrorOf([&] { ParseReply(line, back); }), 0) << line << " after " << how;
        // The power-up value is compared only where the line carries one: digital contrast with a
        // default, or any backlight method but "NONE" with a default.
        if (word == "CTRST" && m.ContrastControl(0) == "DIGITAL" && m.ContrastDefaultUsed(0) == "1") {
            EXPECT_EQ(back.ContrastDefaultValue(0), m.ContrastDefaultValue(0)) << line;
        }
        if (word == "BRGHT" && m.BrightnessControl(0) != "NONE" && m.BrightnessDefaultUsed(0) == "1") {
            EXPECT_EQ(back.BrightnessDefaultValue(0), m.BrightnessDefaultValue(0)) << line;
        }
    };
    int lines = 0;
    // Every starting table, method, table and power-up choice: 3 * 4 * 3 * 2 = 72 pages. When the
    // third table comes first, analog control is chosen first, because that table is disabled
    // under digital control.
    for (int first = 0; first < 3; ++first)
        for (int method = 0; method < 4; ++method)
            for (int table = 0; table < 3; ++table)
                for (int used = 0; used < 2; ++used) {
                    // The highest step the table chosen first allows, then the choices.
                    auto p = Page();
                    p->optContrastControl[first == 2 ? 0 : 1]->click();
                    p->optContrastTable[first]->click();
                    p->optContrastDefaultUsed[1]->click();
                    // 32 is the top step of a 32-step table, so a later 16-step table has to lower
                    // it.
                    type(p->cwnContrastDefaultValue, "32");
                    p->optContrastControl[method]->click();
                    // A table disabled under the chosen method is left as it is and not clicked.
                    if (p->optContrastTable[table]->isEnabled())
                        p->optContrastTable[table]->click();
                    p->optContrastDefaultUsed[used]->click();
                    // The used index picks the digital option too, so both of its choices are
                    // covered.
                    p->optContrastDigital[used]->click();
                    check(*p, "CTRST",
                          "contrast " + std::to_string(first) + std::to_string(method) +
                              std::to_string(table) + std::to_string(used));
                    ++lines;
                }
    // Backlight: 3 starting step counts, 3 methods, 3 step counts and 2 power-up choices give 54
    // pages, each starting from the highest level, 63.
    for (int first = 0; first < 3; ++first)
        for (int method = 0; method < 3; ++method)
            for (int steps = 0; steps < 3; ++steps)
                for (int used = 0; used < 2; ++used) {
                    auto p = Page();
                    p->optBrightnessControl[0]->click();
                    p->optBrightnessDigitalSteps[first]->click();
                    p->optBrightnessDefaultUsed[1]->click();
                    type(p->cwnBrightnessDefaultValue, "63");
                    p->optBrightnessControl[method]->click();
                    if (p->optBrightnessDigitalSteps[steps]->isEnabled())
                        p->optBrightnessDigitalSteps[steps]->click();
                    p->optBrightnessDefaultUsed[used]->click();
                    if (p->optBrightnessDigital[used]->isEnabled())
                        p->optBrightnessDigital[used]->click();
                    const std::string how = "backlight " + std::to_string(first) + std::to_string(method) +
                                            std::to_string(steps) + std::to_string(used);
                    // Under Digital the level must fit the chosen steps: index 0 allows (64 >> 0)
                    // - 1 = 63, index 1 allows 31, index 2 allows 15.
                    if (method == 0) {
                        EXPECT_LE(p->cwnBrightnessDefaultValue->Value(), (64 >> steps) - 1) << how;
                    }
                    check(*p, "BRGHT", how);
                    ++lines;
                }
    // 72 contrast pages and 54 backlight pages; none of them may show a message.
    EXPECT_EQ(lines, 72 + 54);
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

// "16 steps" after a power-up step of 32: Apply sends the step the edit shows, the board takes it
// and Apply goes on to the end; the saved file opens again with the same settings. On both
// firmware styles, each window holding its board's own settings.
TEST_F(BrightnessContrastPage, SixteenStepsAfterStep32AppliesSavesAndOpensAgain) {
    // The same steps on a board of each firmware, with a fresh board and window each time.
    for (const zr4sim::Firmware firmware : {zr4sim::Firmware{6, 13}, zr4sim::Firmware{5, 2}}) {
        SCOPED_TRACE(firmware.Text());
        h.dialogs.Clear();
        zr4sim::Simulator& sim = StartBoard(kPortA, firmware);
        frmZR4ModuleWizard* w = NewWindow(kPortA);
        // Answering Yes loads the board's settings; that one question is cleared, and so is the
        // transcript, so Wire() holds only what Apply sends.
        Press(w->cwbComm, {MsgAnswer::Yes}); // load the board's settings
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        h.dialogs.Clear();
        sim.ClearTranscript();
        auto p = Page();
        p->optContrastControl[1]->click();
        p->optContrastTable[0]->click();
        p->optContrastDefaultUsed[1]->click();
        p->optContrastDigital[1]->click();
        p->cwnContrastDefaultValue->Editor()->setText("32");
        emit p->cwnContrastDefaultValue->editingFinished();
        // The 16-step table after step 32: the edit now shows 16, and Apply must send that.
        p->optContrastTable[1]->click();
        p->cmdApply->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        const auto wire = Wire(sim);
        const auto ctrst = std::find_if(wire.begin(), wire.end(),
                                        [](const std::string& l) { return l.rfind("ZR4 CTRST=", 0) == 0; });
        ASSERT_NE(ctrst, wire.end());
        // The line starts with the method and table 2, and ends with the step 16, not 32.
        EXPECT_EQ(ctrst->substr(0, 20), "ZR4 CTRST=DIGITAL 2 ") << *ctrst;
        EXPECT_EQ(ctrst->substr(ctrst->size() - 7), " 1 16 1") << *ctrst;
        EXPECT_TRUE(std::any_of(wire.begin(), wire.end(),
                                [](const std::string& l) { return l.rfind("ZR4 BRGHT=", 0) == 0; }));
        // One "ZR4 Apply" line shows that Apply went on to its end after the contrast and
        // backlight lines.
        EXPECT_EQ(std::count(wire.begin(), wire.end(), "ZR4 Apply"), 1);
        EXPECT_TRUE(w->SyncedWithBox(0));
        p->cmdNext->click();

        // A file name per firmware, so the two passes do not share a file.
        const QString path = h.Path(QString("contrast-%1.txt").arg(QString::fromStdString(firmware.Text())));
        h.dialogs.AnswerSave(path);
        // The queued answer gives the save dialog this path; the window is then closed and the
        // file opened again with no message.
        EXPECT_TRUE(w->cwbSaveFile_ValueChanged(true));
        EXPECT_TRUE(Sub(w)->close());
        frmZR4ModuleWizard* again = OpenWindow(path);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(h.dialogs.Messages(), QStringList{});
        EXPECT_EQ(again->Moduleinfo.ContrastControl(0), "DIGITAL");
        EXPECT_EQ(again->Moduleinfo.ContrastTable(0), "2");
        EXPECT_EQ(again->Moduleinfo.ContrastDefaultValue(0), "16");
        EXPECT_TRUE(Sub(again)->close());
    }
}

TEST_F(BrightnessContrastPage, DigitalContrastWithTheThirdTable) {
    frmZR4ModuleWizard* w = Unconnected();
    // Table "3" under digital control: loaded and checked, but its option is disabled, and the
    // captions take the digital form.
    w->Moduleinfo.ContrastControl(0, "DIGITAL");
    w->Moduleinfo.ContrastTable(0, "3");
    auto p = Page();
    // Loaded as stored although the digital control cannot use it.
    EXPECT_TRUE(p->optContrastTable[2]->isChecked());
    EXPECT_FALSE(p->optContrastTable[2]->isEnabled());
    EXPECT_EQ(Captions(*p), (QStringList{"32 steps", "16 steps", "0 - 9V   (32 steps)"}));
    EXPECT_TRUE(p->fraContrastDigital->isEnabled());
    p->cmdNext->click();
    EXPECT_EQ(w->Moduleinfo.ContrastTable(0), "3");

    auto q = Page();
    q->optContrastControl[0]->click();
    // Captions set by choosing a method have two spaces before the bracket, where the ones shown
    // at load have three; the test pins each form.
    EXPECT_EQ(Captions(*q), (QStringList{"-9 - 9V  (32 steps)", "0 - 5V  (16 steps)", "0 - 9V  (32 steps)"}));
    EXPECT_TRUE(q->optContrastTable[2]->isEnabled());
    EXPECT_FALSE(q->fraContrastDigital->isEnabled());
    // Switching to Digital while the third table is checked moves the choice to table 2 and sets
    // the maximum to 16.
    q->optContrastControl[1]->click();
    EXPECT_TRUE(q->optContrastTable[1]->isChecked());
    EXPECT_EQ(q->cwnContrastDefaultValue->Maximum(), 16);
    EXPECT_EQ(Captions(*q), (QStringList{"32 steps", "16 steps", "0 - 9V  (32 steps)"}));
    // Remote disables the whole table frame but keeps the digital captions.
    q->optContrastControl[2]->click(); // Remote keeps the last captions
    EXPECT_EQ(Captions(*q), (QStringList{"32 steps", "16 steps", "0 - 9V  (32 steps)"}));
    EXPECT_FALSE(q->fraContrastTable->isEnabled());
    EXPECT_FALSE(q->optContrastTable[0]->isEnabled());
}

TEST_F(BrightnessContrastPage, BacklightMethodsSetTheDefaultsRange) {
    Unconnected();
    auto p = Page();
    p->optBrightnessControl[0]->click();
    EXPECT_TRUE(p->fraDigitalStep->isEnabled());
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 63);
    p->optBrightnessDigitalSteps[2]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 15);
    // Remote takes back the whole range that 16 steps had cut: 63 is set and can be typed.
    p->optBrightnessControl[1]->click();
    EXPECT_FALSE(p->fraDigitalStep->isEnabled());
    EXPECT_TRUE(p->fraBrightnessPowerUp->isEnabled());
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 63);
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 63);
    p->cwnBrightnessDefaultValue->SetValue(40);
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 40);
    // Steps chosen while the method is Remote (only the program can) leave the range alone.
    p->optBrightnessDigitalSteps[1]->setChecked(true);
    p->optBrightnessDigitalSteps_Click(1);
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 63);
    // Digital then takes its range from the 32 steps now checked: 31.
    p->optBrightnessControl[0]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 31);

    // Remote sets 63 every time, over a typed value, after 32 steps as well.
    p->optBrightnessControl[1]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 63);
    p->cwnBrightnessDefaultValue->SetValue(20);
    // Choosing Remote again sets 63 over the typed 20.
    p->optBrightnessControl[1]->click();
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Value(), 63);
    // The third method disables both the power-up frame and the acceleration frame.
    p->optBrightnessControl[2]->click();
    EXPECT_FALSE(p->fraBrightnessPowerUp->isEnabled());
    EXPECT_FALSE(p->fraBrightnessAccel->isEnabled());
}

TEST_F(BrightnessContrastPage, PowerUpChoiceEnablesTheDefaultInsideItsFrame) {
    frmZR4ModuleWizard* w = Unconnected();
    w->Moduleinfo.ContrastDefaultUsed(0, "1");
    auto p = Page();
    // Method None: the frame is off, the edit carries its own enabled state but is unusable.
    EXPECT_FALSE(p->fraContrastPowerUp->isEnabled());
    // The edit is off only because its frame is; its own disabled attribute is not set.
    EXPECT_FALSE(p->cwnContrastDefaultValue->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_FALSE(p->cwnContrastDefaultValue->isEnabled());
    p->optContrastControl[1]->click();
    EXPECT_TRUE(p->cwnContrastDefaultValue->isEnabled());
    p->optContrastDefaultUsed[0]->click();
    EXPECT_FALSE(p->cwnContrastDefaultValue->isEnabled());
    // After "no default" was chosen, leaving Digital and coming back keeps the edit off.
    p->optContrastControl[0]->click();
    p->optContrastControl[1]->click();
    EXPECT_FALSE(p->cwnContrastDefaultValue->isEnabled()); // last value: no default to set
}

TEST_F(BrightnessContrastPage, UnknownTextsLeaveGroupsEmptyAndStoreEmpty) {
    frmZR4ModuleWizard* w = Unconnected();
    // Texts that no option matches exactly; "digital" in lower case matches nothing either.
    w->Moduleinfo.ContrastControl(0, "digital");
    w->Moduleinfo.BrightnessDigitalStep(0, "3");
    w->Moduleinfo.BrightnessControl(0, "X");
    auto p = Page();
    // No option of a group whose text matches none of them is selected, whatever the window
    // showed before.
    for (QRadioButton* b : p->optContrastControl)
        EXPECT_FALSE(b->isChecked());
    for (QRadioButton* b : p->optBrightnessDigitalSteps)
        EXPECT_FALSE(b->isChecked());
    for (QRadioButton* b : p->optBrightnessControl)
        EXPECT_FALSE(b->isChecked());
    // The table text is known, so its option is still checked, and Next stores it back as "1".
    EXPECT_TRUE(p->optContrastTable[0]->isChecked()); // known texts still select
    p->cmdNext->click();
    EXPECT_EQ(w->Moduleinfo.ContrastControl(0), "");
    EXPECT_EQ(w->Moduleinfo.BrightnessDigitalStep(0), "");
    EXPECT_EQ(w->Moduleinfo.BrightnessControl(0), "");
    EXPECT_EQ(w->Moduleinfo.ContrastTable(0), "1");
    // An unknown digital-control text is stored back as empty too.
    w->Moduleinfo.BrightnessDigitalControl(0, "7");
    auto q = Page();
    q->cmdNext->click();
    EXPECT_EQ(w->Moduleinfo.BrightnessDigitalControl(0), "");

    // A reload (as after a Restore) clears a choice the module no longer holds.
    w->Moduleinfo.ContrastControl(0, "ANALOG");
    auto r = Page();
    ASSERT_TRUE(r->optContrastControl[0]->isChecked());
    w->Moduleinfo.ContrastControl(0, "?");
    // Form_Load on the same page clears an option left checked from the earlier load.
    r->Form_Load();
    for (QRadioButton* b : r->optContrastControl)
        EXPECT_FALSE(b->isChecked());
}

// A table number that the board and the reader take but no option shows ("CTRST=ANALOG 0") is
// stored back as it was: the page never makes the table empty, a line neither would take.
TEST_F(BrightnessContrastPage, ATableNoOptionShowsIsStoredAsItWas) {
    frmZR4ModuleWizard* w = Unconnected();
    clsQYModuleProperties& m = w->Moduleinfo;
    // Table 0, and table "02" with its leading zero; no option stands for either.
    for (const char* loaded : {"ZR4 CTRST=ANALOG 0", "ZR4 CTRST=DIGITAL 02 10 20 1 16 1"}) {
        ParseReply(loaded, m);
        auto p = Page();
        for (QRadioButton* b : p->optContrastTable)
            EXPECT_FALSE(b->isChecked()) << loaded;
        p->cmdNext->click();
        GenerateCommands(0, m, false);
        std::string line;
        for (const std::string& l : CommandLines()[0])
            if (l.rfind("ZR4 CTRST=", 0) == 0)
                line = l;
        // Next and GenerateCommands give back the loaded line character for character.
        EXPECT_EQ(line, loaded);
        // Table "02" is table 2: its steps bound what the user types.
        EXPECT_EQ(p->cwnContrastDefaultValue->Maximum(),
                  std::string(loaded).find(" 02 ") != std::string::npos ? 16 : 32)
            << loaded;
        EXPECT_EQ(zr4sim::CheckValues("CTRST", line.substr(line.find('=') + 1)), "") << line;
        clsQYModuleProperties back;
        EXPECT_EQ(ErrorOf([&] { ParseReply(line, back); }), 0) << line;
    }
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

TEST_F(BrightnessContrastPage, WithoutABoardEditsLeaveTheButtonsAndApplyFails) {
    // No board: the edit enables Apply, and Save stays off.
    frmZR4ModuleWizard* w = Unconnected();
    auto p = Page();
    p->optContrastControl[0]->click();
    EXPECT_TRUE(p->DataChangedFlag());
    EXPECT_TRUE(p->cmdApply->isEnabled());
    EXPECT_FALSE(p->cmdSave->isEnabled());
    // The OK answer is queued for the error box that Apply shows.
    h.dialogs.Answer(MsgAnswer::OK);
    p->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002"});
    EXPECT_FALSE(p->SyncedFlag());
    EXPECT_FALSE(w->SyncedWithBox(0));
    // The page stored its choices before it tried to send them, so the module keeps "ANALOG"
    // although the send failed.
    EXPECT_EQ(w->Moduleinfo.ContrastControl(0), "ANALOG"); // stored before the apply
    EXPECT_FALSE(BusyPointerShown());
}

TEST_F(BrightnessContrastPage, ApplySendsTheChannelAndSynchronises) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    auto p = Page();
    // Apply is on exactly when channel 0 is not yet synchronised with the board.
    EXPECT_EQ(p->cmdApply->isEnabled(), !w->SyncedWithBox(0));
    p->optContrastControl[0]->click();
    p->optContrastTable[2]->click();
    p->optBrightnessControl[1]->click();
    EXPECT_TRUE(p->cmdApply->isEnabled());
    EXPECT_FALSE(p->cmdSave->isEnabled());
    p->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    const auto wire = Wire(sim);
    // Analog with table 3, and Remote backlight with the 63 that Remote sets.
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 CTRST=ANALOG 3"), wire.end());
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 BRGHT=REMOTE 1 63 1 2"), wire.end());
    // The board's table is read before anything goes into it.
    ASSERT_GE(wire.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 2),
              (std::vector<std::string>{"ZR4 Status?", "ZR4 EXT"}));
    // After a successful Apply, Apply turns off and Save turns on.
    EXPECT_FALSE(p->cmdApply->isEnabled());
    EXPECT_TRUE(p->cmdSave->isEnabled());
    EXPECT_TRUE(w->SyncedWithBox(0));

    sim.ClearTranscript();
    p->cmdSave->click();
    // Save asks for status and then sends only "ZR4 Save"; the button stays on for a further save.
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Save"}));
    EXPECT_TRUE(p->cmdSave->isEnabled());
}

TEST_F(BrightnessContrastPage, RestoreReloadsOnlyWhenConfirmed) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = Connected(sim);
    // The board holds Remote contrast and a digital backlight with the steps stored as "4", saved
    // so Restore has something to read.
    Preset(sim, {"ZR4 CTRST=REMOTE", "ZR4 BRGHT=DIGITAL 15 30 0 0 4", "ZR4 Save"});
    auto p = Page();
    p->optContrastControl[0]->click();
    // No keeps the unsent edit and leaves Apply on.
    h.dialogs.Answer(MsgAnswer::No);
    p->cmdRestore->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kRestoreQuestion});
    EXPECT_TRUE(p->optContrastControl[0]->isChecked());
    EXPECT_TRUE(p->cmdApply->isEnabled());

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::Yes);
    p->cmdRestore->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kRestoreQuestion});
    // Yes reloads from the board: Remote contrast, digital backlight, the 16-step option, maximum
    // 15 and 15 as the first acceleration.
    EXPECT_TRUE(p->optContrastControl[2]->isChecked());
    EXPECT_TRUE(p->optBrightnessControl[0]->isChecked());
    EXPECT_TRUE(p->optBrightnessDigitalSteps[2]->isChecked());
    EXPECT_EQ(p->cwnBrightnessDefaultValue->Maximum(), 15);
    EXPECT_EQ(p->cwnBrightnessIAccel->Value(), 15);
    EXPECT_FALSE(p->DataChangedFlag());
    EXPECT_EQ(p->cmdApply->isEnabled(), !w->SyncedWithBox(0));
}

TEST_F(BrightnessContrastPage, HelpTextsAndOneRegistrationPerControl) {
    Unconnected();
    auto p = Page();
    EXPECT_EQ(
        p->ToolTips().ToolText(p->optContrastControl[2]),
        "Use remote commands to control the contrast.\r\n(See \"Step #6:  Input Capture Adjustments - Color Adjustments\" for default.)");
    EXPECT_EQ(p->optBrightnessControl[1]->toolTip(), "Use remote commands to control the brightness.");
    EXPECT_EQ(
        p->cwnContrastIAccel->toolTip(),
        "IDelay time between increments during the first four steps when the digital contrast control button is held down.");
    EXPECT_EQ(
        p->fraDigitalStep->toolTip(),
        "Sets the number of steps between minimum and maximum brightness when digitally controlling the backlight inverter.");
    EXPECT_EQ(p->optContrastTable[1]->toolTip(), "Contrast Table 2 is used (16 steps).");
    EXPECT_EQ(p->lblContrastImsec->toolTip(), "");
    EXPECT_EQ(p->Label1->toolTip(), "");
    EXPECT_FALSE(p->ToolTips().HasToolTip(p->lblContrastIAccel));
    EXPECT_EQ(p->cmdContrastTableEditor->toolTip(), "");
    EXPECT_EQ(p->ToolTips().MaxTipWidth(), 240);
    // Loading again must not register the controls a second time, so the count stays the same.
    const long tools = p->ToolTips().ToolCount();
    p->Form_Load(); // as after a Restore
    EXPECT_EQ(p->ToolTips().ToolCount(), tools);
}

TEST_F(BrightnessContrastPage, TheWizardShowsItAsItsFifthStepAndItOpensTheEditor) {
    frmZR4ModuleWizard* w = Unconnected();
    bool sawPage = false, sawEditor = false;
    // The handlers run in order for each modal that opens: the page queues a click on its editor
    // button, and the editor closes itself and queues closing the page.
    WithModals({[&](QWidget* page) {
                    auto* p = qobject_cast<frmBrightnessContrast*>(page);
                    sawPage = p != nullptr;
                    if (p)
                        QTimer::singleShot(0, p->cmdContrastTableEditor, &QPushButton::click);
                },
                [&](QWidget* editor) {
                    sawEditor = qobject_cast<frmContrastTable*>(editor) != nullptr;
                    static_cast<QDialog*>(editor)->close();
                    QTimer::singleShot(0, [] {
                        if (auto* p = qobject_cast<frmBrightnessContrast*>(QApplication::activeModalWidget()))
                            p->close();
                    });
                }},
               [&] { w->cwbBrightnessContrast_ValueChanged(0, true); });
    EXPECT_TRUE(sawPage);
    EXPECT_TRUE(sawEditor);
    // After the editor has been opened and closed, the channel's tables count as initialised.
    EXPECT_TRUE(w->Moduleinfo.TablesInit(0));
    EXPECT_TRUE(w->Canceled); // closed by its box: the wizard stops
}

} // namespace
