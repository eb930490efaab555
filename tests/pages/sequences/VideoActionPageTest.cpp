/*
 * Tests the power-sequence page (frmVideoAction) against the wizard window, its module properties
 * and, in some tests, a simulated board. Each test first puts steps and options into
 * Window()->Moduleinfo, often through SetSequence. It then builds a page on main and reads its
 * widgets, or drives it with StoreSettings, clicks and Press calls that queue message-box answers.
 * Results are checked in the module properties, the dialogs transcript, the shared Sequences()
 * work area and the simulator's wire. The page loads when it is built, so every case that changes
 * the stored data or the board style builds a new page afterwards.
 */
#include "SequenceFixture.h"

#include "platform/InstrumentControls.h"
#include "shell/ConnectionFile.h"
#include "support/StandInProjectLink.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

using namespace zr4;
using namespace zr4::test;

namespace {

using Steps = std::vector<std::pair<std::string, std::string>>;

// Adds nothing of its own; Window, SetSequence, Items, Press, Sequences, StartBoard and the other
// helpers come from SequenceTest.
class VideoActionPageTest : public SequenceTest {};

// A loaded step shows as "N.  " plus the display form of its action and parameter, with a unit
// where one applies. For example, DELAY 100 shows as "1.  Delay 100 msec" and OSD2 5 shows as "3.
// OSD2 5 sec". FIELD with an empty parameter keeps its separating space: "4.  Drive Flat Field ".
TEST_F(VideoActionPageTest, LoadShowsTheChannelsSequencesNumberedWithTheirUnits) {
    Window();
    SetSequence(0,
                {{"DELAY", "100"}, {"OSD1", "INF"}, {"OSD2", "5"}, {"FIELD", ""}, {"DISCRETE3", "GROUND"}});
    // Twelve steps fill the list, and item 12 shows that numbering runs past one digit.
    Steps twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back({"PSS", "ON"});
    SetSequence(1, twelve);
    // Steps behind an empty action are not part of the sequence.
    Window()->Moduleinfo.BacklightPowerUpSeqAction(1, "VIDEO");
    // The other channel's steps are not shown.
    SetSequence(3, {{"UUTPOWER", "OFF"}}, 1);

    // The page reads the module properties while it is being built.
    frmVideoAction page(main.get());
    EXPECT_EQ(page.windowTitle(), "Step #4:  Power Sequences");
    EXPECT_EQ(Items(page.lstSequence[0]),
              (QStringList{"1.  Delay 100 msec", "2.  OSD1 Indefinitely", "3.  OSD2 5 sec",
                           "4.  Drive Flat Field ", "5.  Discrete 3 Ground"}));
    const QStringList twelveItems = Items(page.lstSequence[1]);
    ASSERT_EQ(twelveItems.size(), 12);
    EXPECT_EQ(twelveItems.last(), "12.  Power Supplies Enable On");
    // This list stays empty even though its slot 1 holds VIDEO, because slot 0 is empty.
    EXPECT_TRUE(Items(page.lstSequence[2]).isEmpty());
    EXPECT_TRUE(Items(page.lstSequence[3]).isEmpty());
    // A freshly loaded page leaves Canceled set; only an accepted Next or Previous clears it.
    EXPECT_TRUE(Window()->Canceled);
    // Loading alone marks nothing changed and leaves SequenceStyleChanged clear.
    EXPECT_FALSE(page.DataChangedMark());
    EXPECT_FALSE(ProgramState().SequenceStyleChanged);
}

// The style is read when the page is built. Each page lives in its own scope, so the page of style
// 1 is gone before ZR4board is set to 0 and the next page is built.
TEST_F(VideoActionPageTest, TheTwoLooksFollowTheBoardStyle) {
    Window()->ZR4board = 1;
    {
        frmVideoAction page(main.get());
        EXPECT_EQ(page.fraSequence[0]->title(), "Panel Power Up Sequence");
        EXPECT_EQ(page.fraSequence[2]->title(), "Backlight Power Up Sequence");
        EXPECT_EQ(page.fraSequence[3]->title(), "Backlight Power Down Sequence");
        EXPECT_EQ(page.fraVideoLost->title(), "When video is lost...");
        EXPECT_EQ(page.lblTenths->text(), "tenths of a second and then...");
        // In style 1 the board box and the description label are hidden, while the third
        // video-lost option is shown.
        EXPECT_TRUE(page.chkSameasBoard->isHidden());
        EXPECT_TRUE(page.lblVLostDescription->isHidden());
        EXPECT_FALSE(page.optVideoLost[2]->isHidden());
        EXPECT_EQ(page.cmdEdit[0]->toolTip(), "Edit the panel power up sequence.");
        EXPECT_EQ(page.lstSequence[3]->toolTip(),
                  "Sequence of events to power down the backlight being driven.");
    }
    Window()->ZR4board = 0;
    frmVideoAction page(main.get());
    EXPECT_EQ(page.fraSequence[0]->title(), "Board Initialization Sequence");
    EXPECT_EQ(page.fraSequence[3]->title(), "Video Lost Sequence");
    EXPECT_EQ(page.fraVideoLost->title(), "Sequence Options");
    EXPECT_EQ(page.lblTenths->text(), "tenths of a second before");
    EXPECT_EQ(page.lblVLostDescription->text(), "running the \"Video Lost Sequence\" when video is lost.");
    EXPECT_FALSE(page.chkSameAsPanel->isHidden());
    // In style 0 the first video-lost option is hidden and the panel box is shown.
    EXPECT_TRUE(page.optVideoLost[0]->isHidden());
    EXPECT_EQ(page.cmdClear[2]->toolTip(), "Clear the Video Detected Sequence.");
    EXPECT_EQ(page.cwnDelay->toolTip(), "Time to delay action after video is lost (1/10s of a second).");
    EXPECT_EQ(page.cmdOSD->toolTip(), "Settings for OSD (On-screen Display).");
    EXPECT_TRUE(page.chkSameasBoard->toolTip().isEmpty());
}

// The option index is panel plus twice backlight. For example, {"1","1"} gives 1 + 2 = 3, and
// {"0","x"} gives 2, because "x" is not "0". Storing writes the index back apart: option % 2 gives
// the panel value and option >= 2 gives the backlight value.
TEST_F(VideoActionPageTest, VideoLostOptionDelayAndColourLoadAndStore) {
    struct Case {
        const char* panel;
        const char* backlight;
        int option;
    };
    // Anything but exactly "0" counts as power down.
    const Case cases[] = {{"0", "0", 0}, {"1", "0", 1}, {"", "0", 1},
                          {"0", "1", 2}, {"0", "x", 2}, {"1", "1", 3}};
    for (const Case& c : cases) {
        clsQYModuleProperties& m = Window()->Moduleinfo;
        m.PDPanel(0, c.panel);
        m.PDBacklight(0, c.backlight);
        // An empty delay loads as 0 and stores as "0"; the same holds for the empty blue value.
        m.VideoLostDelay(0, "");
        m.FieldRed(0, "10");
        // "20x" loads as 20, which the green edit shows.
        m.FieldGreen(0, "20x");
        m.FieldBlue(0, "");
        frmVideoAction page(main.get());
        EXPECT_TRUE(page.optVideoLost[c.option]->isChecked()) << c.panel << "/" << c.backlight;
        EXPECT_EQ(page.cwnDelay->Value(), 0);
        EXPECT_EQ(page.cwnGreen->Value(), 20);
        // The swatch is red + 256 × green + 65536 × blue: here 10 + 5120 + 0 = 5130.
        EXPECT_EQ(page.SwatchColour(), 10 + 256 * 20);
        page.StoreSettings();
        EXPECT_EQ(m.PDPanel(0), c.option % 2 ? "1" : "0");
        EXPECT_EQ(m.PDBacklight(0), c.option >= 2 ? "1" : "0");
        EXPECT_EQ(m.VideoLostDelay(0), "0");
        EXPECT_EQ(m.FieldBlue(0), "0");
    }
    // Values beyond the limits of the edits and slides load and store whole.
    {
        clsQYModuleProperties& m = Window()->Moduleinfo;
        m.VideoLostDelay(0, "300");
        m.FieldRed(0, "256");
        frmVideoAction page(main.get());
        EXPECT_EQ(page.cwnDelay->Value(), 300);
        EXPECT_EQ(page.cwsRed->Value(), 256);
        EXPECT_EQ(page.cwnRed->Value(), 256);
        page.StoreSettings();
        EXPECT_EQ(m.VideoLostDelay(0), "300");
        EXPECT_EQ(m.FieldRed(0), "256");
        // These two values are reset so that the page below loads red 10 and an empty delay again.
        m.VideoLostDelay(0, "");
        m.FieldRed(0, "10");
    }
    frmVideoAction page(main.get());
    // The slider and the number edit of a colour follow each other in both directions.
    page.cwsBlue->SetValue(200);
    EXPECT_EQ(page.cwnBlue->Value(), 200);
    page.cwnRed->SetValue(7);
    EXPECT_EQ(page.cwsRed->Value(), 7);
    // 7 + 256 × 20 + 65536 × 200 = 13112327, with green still loaded from "20x".
    EXPECT_EQ(page.SwatchColour(), 7 + 256 * 20 + 65536 * 200);
    page.cwnDelay->SetValue(25);
    EXPECT_TRUE(page.DataChangedMark());
    // UnsavedData is cleared first so that the check below can only pass if storing a changed page
    // sets it.
    Window()->UnsavedData = false;
    page.StoreSettings();
    EXPECT_EQ(Window()->Moduleinfo.FieldBlue(0), "200");
    EXPECT_EQ(Window()->Moduleinfo.FieldRed(0), "7");
    EXPECT_EQ(Window()->Moduleinfo.VideoLostDelay(0), "25");
    EXPECT_TRUE(Window()->UnsavedData);
}

// Storing turns display steps back into keywords. "Drive Flat Field" becomes FIELD, "Indefinitely"
// becomes INF, "250 msec" becomes 250, and "007 sec" becomes "007", with its leading zeros kept.
// Slots 3 to 11, which had held DELAY steps, become empty. Index 12 is where the second channel's
// steps begin, and storing the first channel leaves them alone.
TEST_F(VideoActionPageTest, StoreWritesKeywordsAndEmptiesTheRestOfTheChannelOnly) {
    Window();
    SetSequence(0, {{"DELAY", "1"}, {"DELAY", "2"}, {"DELAY", "3"}, {"DELAY", "4"}, {"DELAY", "5"}});
    SetSequence(0, {{"VIDEO", "ON"}}, 1);
    frmVideoAction page(main.get());
    SequenceWork& work = Sequences();
    // The steps are written straight into the shared work area. The lists still show five delays,
    // yet the store writes three steps, so StoreSettings reads Sequences() and not the widgets.
    work.SeqStepCount[0] = 3;
    work.SeqSteps[0] = {{"Drive Flat Field", ""}, {"OSD3", "Indefinitely"}, {"Delay", "250 msec"}};
    work.SeqStepCount[1] = 12;
    work.SeqSteps[1].assign(12, SequenceStep{"Discrete 0", "Ground"});
    work.SeqSteps[1][11] = {"OSD1", "007 sec"};
    page.StoreSettings();
    const clsQYModuleProperties& m = Window()->Moduleinfo;
    EXPECT_EQ(m.PanelPowerUpSeqAction(0), "FIELD");
    EXPECT_EQ(m.PanelPowerUpSeqParam(0), "");
    EXPECT_EQ(m.PanelPowerUpSeqAction(1), "OSD3");
    EXPECT_EQ(m.PanelPowerUpSeqParam(1), "INF");
    EXPECT_EQ(m.PanelPowerUpSeqAction(2), "DELAY");
    EXPECT_EQ(m.PanelPowerUpSeqParam(2), "250");
    for (int i = 3; i < 12; ++i) {
        EXPECT_EQ(m.PanelPowerUpSeqAction(i), "") << i;
        EXPECT_EQ(m.PanelPowerUpSeqParam(i), "") << i;
    }
    EXPECT_EQ(m.PanelPowerDownSeqAction(0), "DISCRETE0");
    EXPECT_EQ(m.PanelPowerDownSeqParam(0), "GROUND");
    EXPECT_EQ(m.PanelPowerDownSeqAction(11), "OSD1");
    EXPECT_EQ(m.PanelPowerDownSeqParam(11), "007");
    EXPECT_EQ(m.PanelPowerUpSeqAction(12), "VIDEO") << "the other channel is untouched";
    EXPECT_EQ(m.PanelPowerDownSeqAction(12), "");
}

// Known keywords and display words convert both ways. Anything else, including the lower-case
// "delay", passes through unchanged in either direction.
TEST_F(VideoActionPageTest, KeywordAndDisplayForms) {
    const std::pair<const char*, const char*> words[] = {{"DELAY", "Delay"},
                                                         {"DISCRETE3", "Discrete 3"},
                                                         {"PSS", "Power Supplies Enable"},
                                                         {"FIELD", "Drive Flat Field"},
                                                         {"ON", "On"},
                                                         {"GROUND", "Ground"},
                                                         {"INF", "Indefinitely"},
                                                         {"BLONOFF", "Backlight On/Off"},
                                                         {"PS2", "Power Supply 2"},
                                                         {"UUTPOWER", "UUT Power"},
                                                         {"BLPOWER", "Backlight Power"},
                                                         {"DISCRETES", "Discretes Enable"}};
    for (const auto& [keyword, display] : words) {
        EXPECT_EQ(KeywordToDisplay(keyword), display);
        EXPECT_EQ(DisplayToKeyword(display), keyword);
    }
    for (const char* same : {"OSD1", "100", "", "delay"}) {
        EXPECT_EQ(KeywordToDisplay(same), same);
        EXPECT_EQ(DisplayToKeyword(same), same);
    }
    // Converting back to a keyword drops the " msec" or " sec" unit.
    EXPECT_EQ(DisplayToKeyword("100 msec"), "100");
    EXPECT_EQ(DisplayToKeyword("5 sec"), "5");
}

// On load, the board box is ticked because lists 0 and 2 each hold the same single step. The panel
// box is ticked because lists 1 and 3 are both empty.
TEST_F(VideoActionPageTest, ClearAsksByStyleAndTicksTheSameAsBoxOfEqualLists) {
    Window();
    SetSequence(0, {{"VIDEO", "ON"}});
    SetSequence(2, {{"VIDEO", "ON"}});
    frmVideoAction page(main.get());
    EXPECT_TRUE(page.chkSameasBoard->isChecked());
    EXPECT_TRUE(page.chkSameAsPanel->isChecked()) << "two empty lists are equal";

    // Cancel leaves the list, the step count and the changed mark as they were. The message uses
    // "\r\r" between its sentences and offers OK and Cancel.
    Press(page.cmdClear[0], {MsgAnswer::Cancel});
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "The Board Initialization sequence is about to be cleared.\r\rSelect OK to continue or Cancel to abort this action."});
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::OKCancel);
    EXPECT_EQ(page.lstSequence[0]->count(), 1);
    EXPECT_FALSE(page.DataChangedMark());

    // OK empties both the list and its step count. It unticks the box because lists 0 and 2 now
    // differ, and clearing list 2 afterwards makes them equal again.
    Press(page.cmdClear[0], {MsgAnswer::OK});
    EXPECT_EQ(page.lstSequence[0]->count(), 0);
    EXPECT_EQ(Sequences().SeqStepCount[0], 0);
    EXPECT_FALSE(page.chkSameasBoard->isChecked());
    EXPECT_TRUE(page.DataChangedMark());
    Press(page.cmdClear[2], {MsgAnswer::OK});
    EXPECT_TRUE(page.chkSameasBoard->isChecked());
    EXPECT_EQ(Window()->Moduleinfo.PanelPowerUpSeqAction(0), "VIDEO") << "the module waits for the store";

    const char* const older[] = {"Panel Power Up", "Panel Power Down", "Backlight Power Up",
                                 "Backlight Power Down"};
    // The page was built in style 0, yet after ZR4board changes, the Clear messages use the older
    // names. The wording is therefore chosen when the button is pressed.
    Window()->ZR4board = 1;
    // The transcript is emptied so that message k belongs to the k-th press.
    h.dialogs.Clear();
    for (int k = 0; k < 4; ++k) {
        Press(page.cmdClear[k], {MsgAnswer::Cancel});
        EXPECT_TRUE(h.dialogs.Messages().value(k).startsWith(QString("The ") + older[k] + " sequence is"));
    }
}

// Ticking the panel box copies list 1 into list 3 and marks the page changed.
TEST_F(VideoActionPageTest, SameAsBoxCopiesOnEveryClickAndCannotBeUnticked) {
    Window();
    SetSequence(1, {{"UUTPOWER", "OFF"}, {"DELAY", "20"}});
    frmVideoAction page(main.get());
    EXPECT_FALSE(page.chkSameAsPanel->isChecked());
    page.chkSameAsPanel->click();
    EXPECT_TRUE(page.chkSameAsPanel->isChecked());
    EXPECT_EQ(Items(page.lstSequence[3]), (QStringList{"1.  UUT Power Off", "2.  Delay 20 msec"}));
    EXPECT_TRUE(page.DataChangedMark());

    // A ticked box clicked again stays ticked and copies again.
    Sequences().SeqSteps[3][0].Param = "On";
    page.chkSameAsPanel->click();
    EXPECT_TRUE(page.chkSameAsPanel->isChecked());
    EXPECT_EQ(Sequences().SeqSteps[3][0].Param, "Off");

    // A later Clear of the source unticks the box; the copy stays.
    Press(page.cmdClear[1], {MsgAnswer::OK});
    EXPECT_FALSE(page.chkSameAsPanel->isChecked());
    EXPECT_EQ(page.lstSequence[3]->count(), 2);
}

// With no board found, edits enable Apply and Restore but leave Save disabled.
TEST_F(VideoActionPageTest, WithoutABoardEditsLeaveTheButtonsAlone) {
    Window();
    frmVideoAction page(main.get());
    EXPECT_FALSE(Window()->MixerFound(0));
    page.cwnGreen->SetValue(3);
    page.optVideoLost[3]->setChecked(true);
    EXPECT_TRUE(page.cmdApply->isEnabled());
    EXPECT_TRUE(page.cmdRestore->isEnabled());
    EXPECT_FALSE(page.cmdSave->isEnabled());
    // Not connected: the OSD button is offered whatever the label shows.
    EXPECT_TRUE(page.cmdOSD->isEnabled());
}

// The same check runs for an old and a new firmware. The window, and the boards it used, are
// removed at the end of each pass so the next pass starts with none.
TEST_F(VideoActionPageTest, OsdButtonNeedsFirmware36WhenConnected) {
    for (const auto& [firmware, enabled] :
         std::vector<std::pair<zr4sim::Firmware, bool>>{{{3, 12}, false}, {{6, 2}, true}}) {
        zr4sim::Simulator& sim = StartBoard(kPortA, firmware);
        // An older board: the window first tells that it clears the newer sequences.
        frmZR4ModuleWizard* w = ConnectedWindow(sim, firmware.major < 6 ? 1 : 0);
        frmVideoAction page(main.get());
        EXPECT_EQ(page.cmdOSD->isEnabled(), enabled) << w->lblFirmwareVersion->text().toStdString();
        CloseWindows();
        boards.clear();
    }
}

// Red 12 and blue 99 are stored first. A fresh page loaded from them must hand exactly these
// values to the OSD dialog through PreviewFieldRed and PreviewFieldBlue.
TEST_F(VideoActionPageTest, OsdDialogChangesMarkThePageOnlyWhenItStored) {
    Window();
    frmVideoAction page(main.get());
    page.cwnRed->SetValue(12);
    page.cwnBlue->SetValue(99);
    page.StoreSettings();
    frmVideoAction fresh(main.get());
    bool storeChanges = false;
    // showOSDDialog stands in for the dialog. Whatever it leaves in OSDChanged decides whether the
    // click marks the page changed.
    fresh.showOSDDialog = [&] {
        EXPECT_EQ(Sequences().PreviewFieldRed, 12);
        EXPECT_EQ(Sequences().PreviewFieldBlue, 99);
        Sequences().OSDChanged = storeChanges;
    };
    fresh.cmdOSD->click();
    EXPECT_FALSE(fresh.DataChangedMark());
    storeChanges = true;
    fresh.cmdOSD->click();
    EXPECT_TRUE(fresh.DataChangedMark());
    // The page clears OSDChanged after reading it, so the next dialog starts unset.
    EXPECT_FALSE(Sequences().OSDChanged);
}

// With a DAC board in use, a DISCRETE0 step is an error. Next first stores the page (delay "9"),
// then asks Yes/No with the errors listed.
TEST_F(VideoActionPageTest, NextAsksAboutProblemsAndKeepsThePageOpenOnNo) {
    Window()->Moduleinfo.OutputDacUsed(0, "1");
    SetSequence(0, {{"DISCRETE0", "HIGH"}});
    frmVideoAction page(main.get());
    page.cwnDelay->SetValue(9);
    const QString problem =
        "The following errors were found:\r\n  -Discrete 0 cannot be used in a power sequence while using a DAC board.\r\n\r\n\r\nContinue anyway?";
    Press(page.cmdNext, {MsgAnswer::No});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{problem});
    EXPECT_EQ(h.dialogs.Transcript()[0].buttons, MsgButtons::YesNo);
    // On No, Canceled stays set and the page is not accepted.
    EXPECT_TRUE(Window()->Canceled);
    EXPECT_EQ(page.result(), QDialog::Rejected);
    EXPECT_EQ(Window()->Moduleinfo.VideoLostDelay(0), "9") << "stored before asking";

    // Answering Yes to Previous accepts the page and sets GoBack.
    Press(page.cmdPrevious, {MsgAnswer::Yes});
    EXPECT_FALSE(Window()->Canceled);
    EXPECT_TRUE(Window()->GoBack);
    EXPECT_EQ(page.result(), QDialog::Accepted);

    frmVideoAction valid(main.get());
    // The DAC flag is changed after the page is built, so validation happens at the click, not at
    // load.
    Window()->Moduleinfo.OutputDacUsed(0, "0");
    valid.cmdNext->click();
    EXPECT_FALSE(Window()->Canceled);
    EXPECT_FALSE(Window()->GoBack);
    EXPECT_TRUE(Window()->Moduleinfo.VideoActionValid(0));
}

// Apply shows only the errors in an OK box, without the "Continue anyway?" part. It sends nothing
// and leaves Apply and Save as they were.
TEST_F(VideoActionPageTest, ApplyWithInvalidDataShowsOnlyTheProblems) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    w->Moduleinfo.OutputDacUsed(0, "1");
    SetSequence(2, {{"DISCRETE0", "HIGH"}});
    frmVideoAction page(main.get());
    page.cwnDelay->SetValue(4);
    const bool applyBefore = page.cmdApply->isEnabled(), saveBefore = page.cmdSave->isEnabled();
    Press(page.cmdApply, {MsgAnswer::OK});
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "The following errors were found:\r\n  -Discrete 0 cannot be used in a power sequence while using a DAC board.\r\n"});
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_EQ(page.cmdApply->isEnabled(), applyBefore);
    EXPECT_EQ(page.cmdSave->isEnabled(), saveBefore);
}

TEST_F(VideoActionPageTest, ApplySendsTheSequencesAndSynchronisesOrRestoresTheState) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* w = ConnectedWindow(sim);
    frmVideoAction page(main.get());
    // These display steps go to the board as keywords, numbered from 1: step 0 becomes "ZR4 PNPU=1
    // VIDEO ON".
    Sequences().SeqStepCount[0] = 2;
    Sequences().SeqSteps[0] = {{"Video", "On"}, {"Delay", "30 msec"}};
    page.cwnDelay->SetValue(5);
    EXPECT_TRUE(page.cmdApply->isEnabled());
    EXPECT_FALSE(page.cmdSave->isEnabled());

    page.cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    const std::vector<std::string> wire = Wire(sim);
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 PNPU=1 VIDEO ON"), wire.end());
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ZR4 PNPU=2 DELAY 30"), wire.end());
    // A successful Apply marks the page and the window synchronised, disables Apply and enables
    // Save.
    EXPECT_TRUE(page.SyncedMark());
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(page.cmdApply->isEnabled());
    EXPECT_TRUE(page.cmdSave->isEnabled());

    sim.ClearTranscript();
    page.cmdSave->click();
    // Save queries the status before it sends the save command.
    EXPECT_EQ(Wire(sim), (std::vector<std::string>{"ZR4 Status?", "ZR4 Save"}));

    // A refused line: the page and the window go back to the state before the Apply.
    page.cwnDelay->SetValue(6);
    w->SyncedWithBox(0, true);
    // The board answers the VLST line with an error, and the OK answer closes the error box.
    sim.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 VLST"));
    Press(page.cmdApply, {MsgAnswer::OK});
    EXPECT_FALSE(page.SyncedMark());
    EXPECT_FALSE(w->SyncedWithBox(0));
    EXPECT_TRUE(page.cmdApply->isEnabled());
}

TEST_F(VideoActionPageTest, RestoreReloadsWhatTheBoardHolds) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    // The board holds one step before a CLEAR at step 2, so the restored list has a single item.
    // The 17 of the VLST line is what the delay shows afterwards.
    Preset(sim, {"ZR4 PNPU=1 UUTPOWER ON", "ZR4 PNPU=2 CLEAR", "ZR4 VLST=0 0 17 1 2 3", "ZR4 Save"});
    ConnectedWindow(sim);
    frmVideoAction page(main.get());
    page.cwnDelay->SetValue(3);
    // Restore asks first, and Yes reloads the page from the board, discarding the edited delay 3
    // and the changed mark.
    Press(page.cmdRestore, {MsgAnswer::Yes});
    EXPECT_EQ(Items(page.lstSequence[0]), QStringList{"1.  UUT Power On"});
    EXPECT_EQ(page.cwnDelay->Value(), 17);
    EXPECT_FALSE(page.DataChangedMark());
}

TEST_F(VideoActionPageTest, ApplyInATableWindowThatChangedTheSequenceStyleReloadsThePage) {
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    StandInProjectLink project;
    ASSERT_TRUE(project.Connect(kPortA));
    const QString newer = h.Path("newer.txt");
    QFile::copy(Fixture("board_v6.txt"), newer);
    frmZR4ModuleWizard* w = OpenWindow(newer);
    // The table window's project style differs from the style the file loaded, so the first Apply
    // changes the sequence style.
    project.ShowTableWindow(w, "2", 2);
    w->ZR4boardFromProject = 1;
    window_ = w;
    {
        frmVideoAction page(main.get());
        EXPECT_EQ(page.fraSequence[0]->title(), "Board Initialization Sequence");
        ASSERT_GT(page.lstSequence[2]->count(), 0);
        // Once the style changes, the page reloads in the new look with list 2 emptied. It is
        // marked changed, not synchronised, and SequenceStyleChanged is clear again.
        Press(page.cmdApply, {MsgAnswer::OK}); // the window's message: the sequences were cleared
        EXPECT_FALSE(ProgramState().SequenceStyleChanged);
        EXPECT_EQ(page.fraSequence[0]->title(), "Panel Power Up Sequence");
        EXPECT_EQ(page.lstSequence[2]->count(), 0);
        EXPECT_FALSE(page.SyncedMark());
        EXPECT_TRUE(page.DataChangedMark());
    }

    // An older configuration in the project of a newer board: converted and sent; the page
    // shows the newer look and ends synchronised.
    const QString old = h.Path("old.txt");
    {
        // The v6 fixture is parsed and written out again to make the older configuration file
        // opened below.
        clsQYModuleProperties m;
        ParseConnectionText(ReadConnectionFileText(Fixture("board_v6.txt")), m,
                            [](const ZrError&) { return false; });
        WriteConnectionFileTo(old, m, true);
    }
    frmZR4ModuleWizard* v = OpenWindow(old);
    project.ShowTableWindow(v, "3", 3);
    v->ZR4boardFromProject = 0;
    window_ = v;
    // What the window system has to say about the windows just opened arrives before the user
    // can press anything (windows are drawn while the line waits); the user works in v.
    QCoreApplication::processEvents();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(v->parentWidget()))
        sub->mdiArea()->setActiveSubWindow(sub);
    // The older file opens in style 1, while the project asks for style 0.
    ASSERT_EQ(v->ZR4board, 1);
    {
        frmVideoAction page(main.get());
        EXPECT_EQ(page.fraSequence[2]->title(), "Backlight Power Up Sequence");
        sim.ClearTranscript();
        // Apply converts the page to style 0 and sends it, so it ends synchronised with traffic on
        // the wire.
        Press(page.cmdApply, {MsgAnswer::OK}); // the conversion (firmware 6.13: no clock warning)
        EXPECT_EQ(v->ZR4board, 0);
        EXPECT_EQ(page.fraSequence[2]->title(), "Video Detected Sequence");
        EXPECT_TRUE(page.SyncedMark());
        EXPECT_TRUE(v->SyncedWithBox(0));
        EXPECT_FALSE(Wire(sim).empty());
    }
    CloseWindows();
}

} // namespace

namespace {

// The factory builds this page only for StepVideoAction. The first modal handler presses Previous,
// and Yes answers the problem box. The next modal is closed. Since the DAC board and DISCRETE0
// step fail validation, the step's button ends with Red as its off colour.
TEST_F(VideoActionPageTest, TheStepEngineShowsThePageAndColoursItsStepByTheValidation) {
    frmZR4ModuleWizard* w = Window();
    // The program's registration of the page.
    w->pageFactory = [](int step) -> std::unique_ptr<QDialog> {
        return step == frmZR4ModuleWizard::StepVideoAction ? std::make_unique<frmVideoAction>(MainWindow())
                                                           : nullptr;
    };
    w->Moduleinfo.OutputDacUsed(0, "1");
    SetSequence(1, {{"DISCRETE0", "HIGH"}});
    h.dialogs.Answer(MsgAnswer::Yes);
    WithModals({[](QWidget* page) {
                    auto* p = qobject_cast<frmVideoAction*>(page);
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(p->windowTitle(), "Step #4:  Power Sequences");
                    p->cmdPrevious->click();
                },
                [](QWidget* page) { page->close(); }},
               [&] { w->cwbVideoAction_ValueChanged(0, true); });
    EXPECT_EQ(w->cwbVideoAction()->OffColor(), frmZR4ModuleWizard::Red());
}

} // namespace
