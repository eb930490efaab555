/*
 * Builds and runs the wizard page for one channel's contrast and backlight-inverter settings, held
 * as radio-button groups and numeric edits that mirror text values in the wizard's module
 * properties. Form_Load reads the current channel's texts into the controls, selecting each choice
 * through Select so that the click handlers that enable dependent frames and set the power-up
 * limits also run while loading. StoreSettings writes the controls back as text. The handlers mark
 * the page unsynced through SetSynced, which drives the Apply, Save and Restore buttons. Apply and
 * the leave callback store and then validate before handing off to shared page helpers.
 */
#include "pages/contrast/frmBrightnessContrast.h"

#include "pages/PageContract.h"

#include "base/VbCompat.h"
#include "engine/PanelCommands.h"
#include "engine/ProgramState.h"
#include "pages/contrast/PageSupport.h"
#include "pages/contrast/frmContrastTable.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace zr4 {

namespace {

// The channel is read from the program state on each call, so every load, store and apply works on
// whichever channel is current at that moment.
int Channel() {
    return ProgramState().CurrentChannel;
}

// Each button's id is its array index, so the ids from idClicked, the indexes passed to Select and
// the positions in the text lists of SelectText and TextOfSelection all agree.
QButtonGroup* MakeGroup(QWidget* owner, QRadioButton** buttons, int count) {
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < count; ++i)
        group->addButton(buttons[i], i);
    return group;
}

// The increment delay times: 7.5 ms steps up to 1912.5 ms.
const NumEditSpec kDelayTime{.maximum = 1912.5, .step = 7.5, .page = 75};

} // namespace

// BuildForm must run first because the later calls act on the widgets it creates; Form_Load comes
// last so that the board-state hook is in place before the first SetSynced.
frmBrightnessContrast::frmBrightnessContrast(QWidget* parent) : QDialog(parent) {
    BuildForm();
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    FollowBoardState(*this, m_DataChanged, [this](bool s) { SetSynced(s); });
    Form_Load();
}

void frmBrightnessContrast::BuildForm() {
    // Builds every widget, its layout, button group, starting state and signal wiring, without
    // reading any module data.
    setWindowTitle("Step #5:  Contrast/Backlight Inverter Setup");

    // Contrast.
    fraContrastSetup = new QGroupBox("Contrast Setup", this);
    Label1 = new QLabel("Control Method", fraContrastSetup);
    const char* const controlCaptions[] = {"Analog", "Digital", "Remote", "None"};
    for (int i = 0; i < 4; ++i)
        optContrastControl[i] = new QRadioButton(controlCaptions[i], fraContrastSetup);
    fraContrastTable = new QGroupBox("Contrast Table", fraContrastSetup);
    const char* const tableCaptions[] = {"-9 - 9V   (32 steps)", "0 - 5V   (16 steps)",
                                         "0 - 9V   (32 steps)"};
    for (int i = 0; i < 3; ++i)
        optContrastTable[i] = new QRadioButton(tableCaptions[i], fraContrastTable);
    fraContrastPowerUp = new QGroupBox("Power Up Value", fraContrastSetup);
    optContrastDefaultUsed[0] = new QRadioButton("Power up last value", fraContrastPowerUp);
    optContrastDefaultUsed[1] = new QRadioButton("Power up default value", fraContrastPowerUp);
    // The contrast power-up step starts at 1..32, the range of the 32-step tables;
    // ContrastTableSteps later moves only the upper limit.
    cwnContrastDefaultValue = NewNumEdit(fraContrastPowerUp, {.minimum = 1, .maximum = 32});
    // A power-up step is a step of the chosen table: the board refuses any other, and so does the
    // program's own reader of the line. The edit holds every value within the table's steps,
    // also one it is loaded with.
    cwnContrastDefaultValue->SetCoercedToLimits(true);
    cwnContrastDefaultValue->SetValue(1);
    fraContrastDigital = new QGroupBox("Digital Control Interface", fraContrastSetup);
    optContrastDigital[0] = new QRadioButton("Push Button", fraContrastDigital);
    optContrastDigital[1] = new QRadioButton("Encoder", fraContrastDigital);
    fraContrastAccel = new QGroupBox("Increment Delay Time", fraContrastSetup);
    lblContrastIAccel = new QLabel("Initial", fraContrastAccel);
    // Both contrast delay edits share kDelayTime: 7.5 ms per step up to 1912.5 ms, which is 255
    // steps, and a page of 75 ms, which is 10 steps.
    cwnContrastIAccel = NewNumEdit(fraContrastAccel, kDelayTime);
    lblContrastImsec = new QLabel("msec", fraContrastAccel);
    lblContrastFAccel = new QLabel("Final", fraContrastAccel);
    cwnContrastFAccel = NewNumEdit(fraContrastAccel, kDelayTime);
    lblContrastFmsec = new QLabel("msec", fraContrastAccel);
    cmdContrastTableEditor = new QPushButton("Contrast Table Editor", fraContrastSetup);

    // Backlight.
    fraBrightnessSetup = new QGroupBox("Backlight Inverter Setup", this);
    Label2 = new QLabel("Control Method", fraBrightnessSetup);
    const char* const brightnessCaptions[] = {"Digital", "Remote", "None"};
    for (int i = 0; i < 3; ++i)
        optBrightnessControl[i] = new QRadioButton(brightnessCaptions[i], fraBrightnessSetup);
    fraBrightnessPowerUp = new QGroupBox("Power Up Value", fraBrightnessSetup);
    optBrightnessDefaultUsed[0] = new QRadioButton("Power up last value", fraBrightnessPowerUp);
    optBrightnessDefaultUsed[1] = new QRadioButton("Power up default value", fraBrightnessPowerUp);
    // The backlight power-up level tops out at 63, the top level of 64 digital steps; only the
    // lower limit keeps the edit's default.
    cwnBrightnessDefaultValue = NewNumEdit(fraBrightnessPowerUp, {.maximum = 63});
    fraBrightnessAccel = new QGroupBox("Increment Delay Time", fraBrightnessSetup);
    lblBrightnessIAccel = new QLabel("Initial", fraBrightnessAccel);
    cwnBrightnessIAccel = NewNumEdit(fraBrightnessAccel, kDelayTime);
    lblBrightnessImsec = new QLabel("msec", fraBrightnessAccel);
    lblBrightnessFAccel = new QLabel("Final", fraBrightnessAccel);
    cwnBrightnessFAccel = NewNumEdit(fraBrightnessAccel, kDelayTime);
    lblBrightnessFmsec = new QLabel("msec", fraBrightnessAccel);
    fraBrightnessDigital = new QGroupBox("Digital Control Interface", fraBrightnessSetup);
    optBrightnessDigital[0] = new QRadioButton("Push Button", fraBrightnessDigital);
    optBrightnessDigital[1] = new QRadioButton("Encoder", fraBrightnessDigital);
    fraDigitalStep = new QGroupBox("Digital Steps", fraBrightnessSetup);
    const char* const stepCaptions[] = {"64 steps", "32 steps", "16 steps"};
    for (int i = 0; i < 3; ++i)
        optBrightnessDigitalSteps[i] = new QRadioButton(stepCaptions[i], fraDigitalStep);

    Picture3 = new QFrame(this);
    Picture3->setFrameShape(QFrame::HLine);
    Picture3->setFrameShadow(QFrame::Sunken);
    cmdApply = new QPushButton("Apply", this);
    cmdSave = new QPushButton("Save", this);
    cmdRestore = new QPushButton("Restore", this);
    cmdPrevious = new QPushButton("< Previous", this);
    cmdNext = new QPushButton("Next >", this);

    // Layout.
    auto column = [](QGroupBox* box, std::initializer_list<QWidget*> widgets) {
        auto* l = new QVBoxLayout(box);
        for (QWidget* w : widgets)
            l->addWidget(w);
        l->addStretch();
    };
    column(fraContrastTable, {optContrastTable[0], optContrastTable[1], optContrastTable[2]});
    column(fraContrastPowerUp,
           {optContrastDefaultUsed[0], optContrastDefaultUsed[1], cwnContrastDefaultValue});
    column(fraContrastDigital, {optContrastDigital[0], optContrastDigital[1]});
    column(fraBrightnessPowerUp,
           {optBrightnessDefaultUsed[0], optBrightnessDefaultUsed[1], cwnBrightnessDefaultValue});
    column(fraBrightnessDigital, {optBrightnessDigital[0], optBrightnessDigital[1]});
    column(fraDigitalStep,
           {optBrightnessDigitalSteps[0], optBrightnessDigitalSteps[1], optBrightnessDigitalSteps[2]});
    // Lays a delay frame out as two rows, initial and final, each with a caption, its edit and a
    // "msec" label.
    auto delays = [](QGroupBox* box, QLabel* i, CWNumEdit* ie, QLabel* im, QLabel* f, CWNumEdit* fe,
                     QLabel* fm) {
        auto* g = new QGridLayout(box);
        g->addWidget(i, 0, 0);
        g->addWidget(ie, 0, 1);
        g->addWidget(im, 0, 2);
        g->addWidget(f, 1, 0);
        g->addWidget(fe, 1, 1);
        g->addWidget(fm, 1, 2);
    };
    delays(fraContrastAccel, lblContrastIAccel, cwnContrastIAccel, lblContrastImsec, lblContrastFAccel,
           cwnContrastFAccel, lblContrastFmsec);
    delays(fraBrightnessAccel, lblBrightnessIAccel, cwnBrightnessIAccel, lblBrightnessImsec,
           lblBrightnessFAccel, cwnBrightnessFAccel, lblBrightnessFmsec);

    auto* gc = new QGridLayout(fraContrastSetup);
    auto* methods = new QVBoxLayout;
    methods->addWidget(Label1);
    for (QRadioButton* b : optContrastControl)
        methods->addWidget(b);
    methods->addStretch();
    // The method column spans all three rows of the contrast grid, beside the table, power-up,
    // digital, delay and editor cells.
    gc->addLayout(methods, 0, 0, 3, 1);
    gc->addWidget(fraContrastTable, 0, 1);
    gc->addWidget(fraContrastPowerUp, 0, 2);
    gc->addWidget(fraContrastDigital, 1, 1);
    gc->addWidget(fraContrastAccel, 1, 2);
    gc->addWidget(cmdContrastTableEditor, 2, 1);

    auto* gb = new QGridLayout(fraBrightnessSetup);
    auto* bmethods = new QVBoxLayout;
    bmethods->addWidget(Label2);
    for (QRadioButton* b : optBrightnessControl)
        bmethods->addWidget(b);
    bmethods->addStretch();
    // The backlight method column spans both rows of its grid.
    gb->addLayout(bmethods, 0, 0, 2, 1);
    gb->addWidget(fraBrightnessPowerUp, 0, 1);
    gb->addWidget(fraBrightnessAccel, 0, 2);
    gb->addWidget(fraBrightnessDigital, 1, 1);
    gb->addWidget(fraDigitalStep, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdRestore);
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* page = new QVBoxLayout(this);
    page->addWidget(fraContrastSetup);
    page->addWidget(fraBrightnessSetup);
    page->addWidget(Picture3);
    page->addLayout(buttons);

    // Groups make each set of options mutually exclusive, even where two sets share one frame.
    grpContrastControl = MakeGroup(this, optContrastControl, 4);
    grpContrastTable = MakeGroup(this, optContrastTable, 3);
    grpContrastDefaultUsed = MakeGroup(this, optContrastDefaultUsed, 2);
    grpContrastDigital = MakeGroup(this, optContrastDigital, 2);
    grpBrightnessControl = MakeGroup(this, optBrightnessControl, 3);
    grpBrightnessDefaultUsed = MakeGroup(this, optBrightnessDefaultUsed, 2);
    grpBrightnessDigital = MakeGroup(this, optBrightnessDigital, 2);
    grpBrightnessDigitalSteps = MakeGroup(this, optBrightnessDigitalSteps, 3);

    // The window as it is created, before the load: the inner frames disabled (their numeric
    // edits keep their own state), the first choices selected, no backlight interface chosen.
    for (QGroupBox* f : {fraContrastTable, fraContrastPowerUp, fraContrastDigital, fraContrastAccel,
                         fraBrightnessPowerUp, fraBrightnessAccel, fraBrightnessDigital, fraDigitalStep}) {
        // Only direct children are switched off, and numeric edits are skipped; the handlers set
        // them later through the Enable functions.
        f->setEnabled(false);
        for (QWidget* child : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<CWNumEdit*>(child))
                child->setEnabled(false);
    }
    // With "None" checked for both controls, the frames stay off until Form_Load selects the
    // module's own methods.
    optContrastControl[3]->setChecked(true);
    optBrightnessControl[2]->setChecked(true);
    optContrastTable[0]->setChecked(true);
    optContrastDefaultUsed[0]->setChecked(true);
    optBrightnessDefaultUsed[0]->setChecked(true);
    optContrastDigital[0]->setChecked(true);
    optBrightnessDigitalSteps[0]->setChecked(true);
    // Save stays off until SetSynced shows the buttons for a board that has answered.
    cmdSave->setEnabled(false);

    // Each group's idClicked is routed to its handler through a member pointer, so a user click
    // and a call from Select reach the same code with the same index.
    auto wire = [this](QButtonGroup* g, void (frmBrightnessContrast::*handler)(int)) {
        connect(g, &QButtonGroup::idClicked, this, [this, handler](int id) { (this->*handler)(id); });
    };
    wire(grpContrastControl, &frmBrightnessContrast::optContrastControl_Click);
    wire(grpContrastTable, &frmBrightnessContrast::optContrastTable_Click);
    wire(grpContrastDefaultUsed, &frmBrightnessContrast::optContrastDefaultUsed_Click);
    wire(grpContrastDigital, &frmBrightnessContrast::optContrastDigital_Click);
    wire(grpBrightnessControl, &frmBrightnessContrast::optBrightnessControl_Click);
    wire(grpBrightnessDefaultUsed, &frmBrightnessContrast::optBrightnessDefaultUsed_Click);
    wire(grpBrightnessDigital, &frmBrightnessContrast::optBrightnessDigital_Click);
    wire(grpBrightnessDigitalSteps, &frmBrightnessContrast::optBrightnessDigitalSteps_Click);
    for (CWNumEdit* e : {cwnContrastIAccel, cwnContrastFAccel, cwnContrastDefaultValue, cwnBrightnessIAccel,
                         cwnBrightnessFAccel, cwnBrightnessDefaultValue})
        connect(e, &CWNumEdit::ValueChanged, this, [this] { SetSynced(false); });
    connect(cmdApply, &QPushButton::clicked, this, &frmBrightnessContrast::cmdApply_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBrightnessContrast::cmdSave_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmBrightnessContrast::cmdRestore_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmBrightnessContrast::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmBrightnessContrast::cmdNext_Click);
    connect(cmdContrastTableEditor, &QPushButton::clicked, this,
            &frmBrightnessContrast::cmdContrastTableEditor_Click);
}

// setChecked does not emit clicked or idClicked, so the handler that matches the group is called
// directly here; without that, a choice made in code would leave the dependent frames and limits
// as they were.
void frmBrightnessContrast::Select(QButtonGroup* group, int index) {
    group->button(index)->setChecked(true);
    const int id = index;
    if (group == grpContrastControl)
        optContrastControl_Click(id);
    else if (group == grpContrastTable)
        optContrastTable_Click(id);
    else if (group == grpContrastDefaultUsed)
        optContrastDefaultUsed_Click(id);
    else if (group == grpContrastDigital)
        optContrastDigital_Click(id);
    else if (group == grpBrightnessControl)
        optBrightnessControl_Click(id);
    else if (group == grpBrightnessDefaultUsed)
        optBrightnessDefaultUsed_Click(id);
    else if (group == grpBrightnessDigital)
        optBrightnessDigital_Click(id);
    else if (group == grpBrightnessDigitalSteps)
        optBrightnessDigitalSteps_Click(id);
}

// Compares value with each text in order and selects the first that matches. For example,
// "DIGITAL" against {"ANALOG", "DIGITAL", "REMOTE", "NONE"} matches at index 1, which checks
// optContrastControl[1] and runs optContrastControl_Click(1).
void frmBrightnessContrast::SelectText(QButtonGroup* group, const std::string& value,
                                       std::initializer_list<const char*> texts) {
    int i = 0;
    for (const char* t : texts) {
        if (value == t) {
            Select(group, i);
            return;
        }
        ++i;
    }
    // A text the page does not know shows no choice at all, so that the page never shows (and
    // the next store never writes back) a choice the module does not hold; a reload after a
    // Restore must not keep the previous selection either.
    ClearGroup(*group);
}

// The inverse of SelectText: the checked index picks the text at the same position.
std::string frmBrightnessContrast::TextOfSelection(const QButtonGroup* group,
                                                   std::initializer_list<const char*> texts) {
    const int k = CheckedIndex(*group);
    // An index that is negative or beyond the list gives an empty string, and that empty string is
    // what the store then writes.
    return k >= 0 && k < int(texts.size()) ? std::string(texts.begin()[k]) : std::string();
}

// Fills the page from the module properties of the current channel. It runs when the page opens
// and again as the reload step of Restore.
void frmBrightnessContrast::Form_Load() {
    frmZR4ModuleWizard& w = ActiveWizard();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int c = Channel();
    // Before m_Loading: the buttons take the window's state when a board answers.
    SetSynced(w.SyncedWithBox(c));
    // While this flag is set, the SetSynced(false) calls made by the handlers that the selections
    // below fire are passed to RecordSynced along with the loading state.
    m_Loading = true;
    // The tooltips are set up again on every load, so a Restore reload runs them too.
    SetToolTipTexts();
    w.Canceled = true;

    // The control method is selected before the table, because its handler enables or disables the
    // table options and may move the table choice.
    SelectText(grpContrastControl, m.ContrastControl(c), {"ANALOG", "DIGITAL", "REMOTE", "NONE"});
    // The table is selected before the power-up value is loaded. Its handler sets the edit's upper
    // limit to 16 or 32, so the value set below is held within the table's steps.
    SelectText(grpContrastTable, m.ContrastTable(c), {"1", "2", "3"});
    // For example, "02" matches none of "1", "2" and "3", so the group is cleared and the limit is
    // taken from the number itself.
    if (CheckedIndex(*grpContrastTable) < 0) // a number no option shows ("02") has its own steps
        ContrastTableSteps(ContrastTableStepCount(Val(m.ContrastTable(c))));
    SelectText(grpContrastDefaultUsed, m.ContrastDefaultUsed(c), {"0", "1"});
    SelectText(grpContrastDigital, m.ContrastDigitalControl(c), {"0", "1"});
    cwnContrastIAccel->SetValue(Val(m.ContrastIAccel(c)));
    cwnContrastFAccel->SetValue(Val(m.ContrastFAccel(c)));
    // Because the edit coerces to its limits, a stored 32 under a 16-step table is shown as 16.
    cwnContrastDefaultValue->SetValue(Val(m.ContrastDefaultValue(c)));

    SelectText(grpBrightnessControl, m.BrightnessControl(c), {"DIGITAL", "REMOTE", "NONE"});
    SelectText(grpBrightnessDefaultUsed, m.BrightnessDefaultUsed(c), {"0", "1"});
    SelectText(grpBrightnessDigital, m.BrightnessDigitalControl(c), {"0", "1"});
    // The stored texts "1", "2" and "4" map to the options for 64, 32 and 16 steps.
    SelectText(grpBrightnessDigitalSteps, m.BrightnessDigitalStep(c), {"1", "2", "4"});
    cwnBrightnessIAccel->SetValue(Val(m.BrightnessIAccel(c)));
    cwnBrightnessFAccel->SetValue(Val(m.BrightnessFAccel(c)));
    // Loaded after the steps and control method, whose handlers have already set this edit's upper
    // limit.
    cwnBrightnessDefaultValue->SetValue(Val(m.BrightnessDefaultValue(c)));

    m_Loading = false;
    // Cleared last, so that the changes the load itself made do not count as user edits.
    m_DataChanged = false;
}

// Writes every control back to the current channel's module properties as text, then records the
// sync state on the wizard and reports a change only if the user altered something.
void frmBrightnessContrast::StoreSettings() {
    frmZR4ModuleWizard& w = ActiveWizard();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int c = Channel();
    // An option group with nothing checked writes an empty string through TextOfSelection; the
    // table is the one group guarded against that.
    m.ContrastControl(c, TextOfSelection(grpContrastControl, {"ANALOG", "DIGITAL", "REMOTE", "NONE"}));
    // The board and the reader take any table number up to 3 ("0", "02"); one that no option
    // shows stays as the module holds it, since an empty table is a line neither takes.
    if (CheckedIndex(*grpContrastTable) >= 0)
        m.ContrastTable(c, TextOfSelection(grpContrastTable, {"1", "2", "3"}));
    m.ContrastDefaultUsed(c, TextOfSelection(grpContrastDefaultUsed, {"0", "1"}));
    m.ContrastDigitalControl(c, TextOfSelection(grpContrastDigital, {"0", "1"}));
    // The numeric edits are written through NumText in the same order as the module reads them
    // back in Form_Load.
    m.ContrastDefaultValue(c, NumText(cwnContrastDefaultValue->Value()));
    m.ContrastIAccel(c, NumText(cwnContrastIAccel->Value()));
    m.ContrastFAccel(c, NumText(cwnContrastFAccel->Value()));
    m.BrightnessControl(c, TextOfSelection(grpBrightnessControl, {"DIGITAL", "REMOTE", "NONE"}));
    m.BrightnessDefaultUsed(c, TextOfSelection(grpBrightnessDefaultUsed, {"0", "1"}));
    m.BrightnessDigitalControl(c, TextOfSelection(grpBrightnessDigital, {"0", "1"}));
    m.BrightnessDigitalStep(c, TextOfSelection(grpBrightnessDigitalSteps, {"1", "2", "4"}));
    m.BrightnessDefaultValue(c, NumText(cwnBrightnessDefaultValue->Value()));
    m.BrightnessIAccel(c, NumText(cwnBrightnessIAccel->Value()));
    m.BrightnessFAccel(c, NumText(cwnBrightnessFAccel->Value()));
    // The page's sync state is stored per channel on the wizard, and Form_Load reads it back from
    // there.
    w.SyncedWithBox(c, m_SyncedWithBox);
    if (m_DataChanged)
        w.DataChanged();
}

// The buttons change only when RecordSynced accepts the new state and a mixer was found for the
// current channel; otherwise the method returns without touching them.
void frmBrightnessContrast::SetSynced(bool Synced) {
    if (!RecordSynced(Synced, m_Loading, m_DataChanged, m_SyncedWithBox) ||
        !ActiveWizard().MixerFound(Channel()))
        return;
    ShowSyncedButtons(cmdApply, cmdSave, Synced);
    // Once a board is known, Restore stays available whatever the sync state.
    cmdRestore->setEnabled(true);
}

// Switches the digital interface, the delay times and the power-up frame on or off as one set, so
// under analog, remote or none the contrast power-up settings are also off.
void frmBrightnessContrast::EnableContrastDigitalControls(bool Enabled) {
    for (QWidget* wdg : std::initializer_list<QWidget*>{
             fraContrastDigital, optContrastDigital[0], optContrastDigital[1], fraContrastAccel,
             cwnContrastIAccel, cwnContrastFAccel, lblContrastIAccel, lblContrastFAccel, lblContrastImsec,
             lblContrastFmsec, fraContrastPowerUp, optContrastDefaultUsed[0], optContrastDefaultUsed[1]})
        wdg->setEnabled(Enabled);
    // The power-up edit is enabled only when the controls are on and "Power up default value" is
    // chosen; "Power up last value" has no value to edit.
    cwnContrastDefaultValue->setEnabled(optContrastDefaultUsed[0]->isChecked() ? false : Enabled);
}

void frmBrightnessContrast::EnableBrightnessPowerUpControls(bool Enabled) {
    fraBrightnessPowerUp->setEnabled(Enabled);
    optBrightnessDefaultUsed[0]->setEnabled(Enabled);
    optBrightnessDefaultUsed[1]->setEnabled(Enabled);
    // Same rule as for contrast: the level edit follows Enabled only while a default value is
    // chosen.
    cwnBrightnessDefaultValue->setEnabled(optBrightnessDefaultUsed[0]->isChecked() ? false : Enabled);
}

// Switches the backlight delay times, interface and step options on or off together.
void frmBrightnessContrast::EnableBrightnessDigitalControls(bool Enabled) {
    for (QWidget* wdg : std::initializer_list<QWidget*>{
             fraBrightnessAccel, cwnBrightnessIAccel, cwnBrightnessFAccel, lblBrightnessIAccel,
             lblBrightnessFAccel, lblBrightnessImsec, lblBrightnessFmsec, fraBrightnessDigital,
             optBrightnessDigital[0], optBrightnessDigital[1], fraDigitalStep, optBrightnessDigitalSteps[0],
             optBrightnessDigitalSteps[1], optBrightnessDigitalSteps[2]})
        wdg->setEnabled(Enabled);
}

// Index 0 is analog, 1 digital, 2 remote and 3 none; the two last share the default branch.
void frmBrightnessContrast::optContrastControl_Click(int Index) {
    switch (Index) {
    case 0:
        fraContrastTable->setEnabled(true);
        for (QRadioButton* b : optContrastTable)
            b->setEnabled(true);
        // Under analog the options name each table by its voltage range as well as its step count.
        optContrastTable[0]->setText("-9 - 9V  (32 steps)");
        optContrastTable[1]->setText("0 - 5V  (16 steps)");
        optContrastTable[2]->setText("0 - 9V  (32 steps)");
        EnableContrastDigitalControls(false);
        break;
    case 1:
        fraContrastTable->setEnabled(true);
        optContrastTable[0]->setEnabled(true);
        optContrastTable[1]->setEnabled(true);
        // Table 3 cannot be picked under digital control.
        optContrastTable[2]->setEnabled(false);
        // The digital control knows only the first two tables.
        if (optContrastTable[2]->isChecked())
            Select(grpContrastTable, 1);
        // Under digital control the captions give only the step counts; table 3 keeps the caption
        // it had.
        optContrastTable[0]->setText("32 steps");
        optContrastTable[1]->setText("16 steps");
        EnableContrastDigitalControls(true);
        break;
    default:
        // Remote and none use no table, so the table frame and all its options are switched off.
        fraContrastTable->setEnabled(false);
        for (QRadioButton* b : optContrastTable)
            b->setEnabled(false);
        EnableContrastDigitalControls(false);
        break;
    }
    SetSynced(false);
}

// The option index is one less than the table number, so Index 1 becomes table 2 here.
void frmBrightnessContrast::optContrastTable_Click(int Index) {
    // Table 2 has 16 steps, tables 1 and 3 have 32; the power-up step goes along (the edit shows
    // 16 where it held more).
    ContrastTableSteps(ContrastTableStepCount(Index + 1));
    SetSynced(false);
}

// Only the upper limit moves; the minimum of 1 set in BuildForm is kept.
void frmBrightnessContrast::ContrastTableSteps(int steps) {
    // The edit holds every value within its limits (SetCoercedToLimits): the new limit pulls the
    // power-up step in.
    cwnContrastDefaultValue->SetMinMax(cwnContrastDefaultValue->Minimum(), steps);
}

void frmBrightnessContrast::optContrastDefaultUsed_Click(int Index) {
    // Index 1 is "Power up default value", the only choice that uses the edit.
    cwnContrastDefaultValue->setEnabled(Index == 1);
    SetSynced(false);
}

void frmBrightnessContrast::optContrastDigital_Click(int) {
    SetSynced(false);
}

// Index 0 is digital, 1 remote and 2 none.
void frmBrightnessContrast::optBrightnessControl_Click(int Index) {
    switch (Index) {
    case 0: {
        EnableBrightnessPowerUpControls(true);
        // A step group with nothing checked counts as the first option, 64 steps.
        const int k = std::max(0, CheckedIndex(*grpBrightnessDigitalSteps));
        EnableBrightnessDigitalControls(true);
        // The power-up level goes along with the steps' top level.
        cwnBrightnessDefaultValue->MoveLimits(cwnBrightnessDefaultValue->Minimum(),
                                              std::ldexp(1.0, 6 - k) - 1);
        break;
    }
    case 1:
        EnableBrightnessPowerUpControls(true);
        EnableBrightnessDigitalControls(false);
        // The digital steps do not apply to remote control: its whole range comes back, so
        // that 63 is not cut to the maximum an earlier 32 or 16 steps left.
        cwnBrightnessDefaultValue->MoveLimits(cwnBrightnessDefaultValue->Minimum(), 63);
        // Remote also sets the level to 63, the top of its range.
        cwnBrightnessDefaultValue->SetValue(63);
        break;
    default:
        // With no control, neither the power-up level nor the digital settings apply.
        EnableBrightnessPowerUpControls(false);
        EnableBrightnessDigitalControls(false);
        break;
    }
    SetSynced(false);
}

void frmBrightnessContrast::optBrightnessDefaultUsed_Click(int Index) {
    cwnBrightnessDefaultValue->setEnabled(Index == 1);
    SetSynced(false);
}

void frmBrightnessContrast::optBrightnessDigital_Click(int) {
    SetSynced(false);
}

void frmBrightnessContrast::optBrightnessDigitalSteps_Click(int Index) {
    // The limit moves only under digital control; under remote or none the step choice leaves the
    // level's range alone.
    if (optBrightnessControl[0]->isChecked()) // the power-up level goes along
        cwnBrightnessDefaultValue->MoveLimits(cwnBrightnessDefaultValue->Minimum(),
                                              std::ldexp(1.0, 6 - Index) - 1);
    SetSynced(false);
}

// Stores the page, validates the channel's brightness and contrast settings, and applies them only
// if validation returns no text; any problems are shown in a message box and nothing is sent.
void frmBrightnessContrast::cmdApply_Click() {
    try {
        StoreSettings();
        frmZR4ModuleWizard& w = ActiveWizard();
        int c = Channel();
        const std::string problems = w.Moduleinfo.ValidateBrightnessContrast(c);
        if (!problems.empty()) {
            UI().MsgBox(QString::fromStdString(problems));
            return;
        }
        // The callback lets the apply step report the new sync state back through SetSynced.
        ApplyAndRecord(w, c, m_SyncedWithBox, [this](bool s) { SetSynced(s); });
    } catch (const ZrError& e) {
        // A ZrError from storing, validating or applying ends the page through the page error
        // handler.
        EndWithPageError(e);
    }
}

// Save goes through the shared page helper with the current channel, and errors end at
// EndWithPageError as on Apply.
void frmBrightnessContrast::cmdSave_Click() {
    SavePage(ActiveWizard(), Channel(), EndWithPageError);
}

void frmBrightnessContrast::cmdRestore_Click() {
    // Form_Load is passed as the reload step, so the page shows the restored values and the
    // tooltips are set again.
    RestorePage(
        ActiveWizard(), Channel(), [this] { Form_Load(); }, EndWithPageError);
}

// GoBack chooses Previous or Next. The callback stores the page and returns the validation text,
// which LeavePageStep uses to decide on the move; errors go to ShowPageError rather than
// EndWithPageError.
void frmBrightnessContrast::LeaveStep(bool GoBack) {
    // Leaving keeps the pointer as it is: nothing here sets it busy.
    LeavePageStep(
        *this, ActiveWizard(), GoBack,
        [this] {
            StoreSettings();
            return ActiveWizard().Moduleinfo.ValidateBrightnessContrast(Channel());
        },
        ShowPageError);
}

void frmBrightnessContrast::cmdContrastTableEditor_Click() {
    // Opens the contrast table editor with this page as its parent.
    ShowContrastTableEditor(this);
}

void frmBrightnessContrast::CreateToolTips() {
    // Registers every descendant widget of the page with the page's tooltip helper, which must
    // happen before ToolText is used below.
    m_ToolTip.SetUpForPage(this, findChildren<QWidget*>());
}

void frmBrightnessContrast::SetToolTipTexts() {
    CreateToolTips();
    fraContrastSetup->setToolTip(
        "Sets up parameters for controlling the contrast of the display being driven.");
    optContrastControl[0]->setToolTip("Use the analog input to control the contrast.");
    optContrastControl[1]->setToolTip("Use the digital contrast control to control the contrast.");
    // This tooltip has two lines joined by \r\n and is set through the helper's ToolText, while
    // the others use setToolTip directly.
    m_ToolTip.ToolText(
        optContrastControl[2],
        "Use remote commands to control the contrast.\r\n(See \"Step #6:  Input Capture Adjustments - Color Adjustments\" for default.)");
    optContrastControl[3]->setToolTip("Do not manually control the contrast.");
    fraContrastTable->setToolTip(
        "If analog or digital control is used, the contrast values are selected from one of the contrast tables.");
    optContrastTable[0]->setToolTip("Contrast Table 1 is used (32 steps).");
    optContrastTable[1]->setToolTip("Contrast Table 2 is used (16 steps).");
    optContrastTable[2]->setToolTip("Contrast Table 3 is used (32 steps).");
    fraContrastAccel->setToolTip(
        "Sets up the delay time between increments of the digital contrast control when the button is held down.");
    fraContrastDigital->setToolTip("Selects the control interface for digitally controlling the contrast.");
    optContrastDigital[0]->setToolTip("The digital control is push buttons.");
    optContrastDigital[1]->setToolTip("The digital control is an encoder, such as a knob.");
    cwnContrastIAccel->setToolTip(
        "IDelay time between increments during the first four steps when the digital contrast control button is held down.");
    cwnContrastFAccel->setToolTip(
        "IDelay time between increments after the first four steps when the digital contrast control button is held down.");
    fraContrastPowerUp->setToolTip("Contrast value that is used when the board is powered up.");
    optContrastDefaultUsed[0]->setToolTip("Remember the last contrast value to use at power up.");
    optContrastDefaultUsed[1]->setToolTip("Use a default value for the contrast everytime at power up.");
    cwnContrastDefaultValue->setToolTip(
        "Default step value for contrast (1 - 32 for Tables 1, 3 or 1 - 16 for Table 2).");
    fraBrightnessSetup->setToolTip(
        "Sets up parameters for controlling the brightness of the display being driven.");
    optBrightnessControl[0]->setToolTip("Use the digital brightness control to control the brightness.");
    optBrightnessControl[1]->setToolTip("Use remote commands to control the brightness.");
    optBrightnessControl[2]->setToolTip("Do not manually control the brightness.");
    fraBrightnessPowerUp->setToolTip("Brightness value that is used when the board is powered up.");
    optBrightnessDefaultUsed[0]->setToolTip("Remember the last brightness value to use at power up.");
    optBrightnessDefaultUsed[1]->setToolTip("Use a default value for the brightness everytime at power up.");
    // 0 - 63 is the full range that remote control restores; under digital control the top level
    // is 63, 31 or 15.
    cwnBrightnessDefaultValue->setToolTip("Default value for brightness (0 - 63).");
    fraBrightnessAccel->setToolTip(
        "Sets up the delay time between increments of the digital brightness control when the button is held down.");
    cwnBrightnessIAccel->setToolTip(
        "IDelay time between increments during the first four steps when the digital brightness control button is held down.");
    cwnBrightnessFAccel->setToolTip(
        "IDelay time between increments after the first four steps when the digital brightness control button is held down.");
    fraBrightnessDigital->setToolTip(
        "Selects the control interface for digitally controlling the brightness.");
    optBrightnessDigital[0]->setToolTip("The digital control is push buttons.");
    optBrightnessDigital[1]->setToolTip("The digital control is an encoder, such as a knob.");
    fraDigitalStep->setToolTip(
        "Sets the number of steps between minimum and maximum brightness when digitally controlling the backlight inverter.");
    optBrightnessDigitalSteps[0]->setToolTip(
        "Use 64 steps between minimum and maximum backlight inverter brightness.");
    optBrightnessDigitalSteps[1]->setToolTip(
        "Use 32 steps between minimum and maximum backlight inverter brightness.");
    optBrightnessDigitalSteps[2]->setToolTip(
        "Use 16 steps between minimum and maximum backlight inverter brightness.");
}

} // namespace zr4
