/*
 * Shows and edits the current channel's four power sequences, its video-lost options and its
 * flat-field colour as wizard step 4. Form_Load copies each sequence from the module properties
 * into the shared Sequences() working store, turning keywords into display text with units. Edit,
 * Clear and the two "same as" boxes change that store and refill the lists. StoreSettings writes
 * the store and the other controls back, and Apply, Previous and Next all call it before
 * validating. Any user edit calls SetSynced(false), and board style 1 retitles the frames and
 * swaps which option controls are visible.
 */
#include "pages/sequences/frmVideoAction.h"

#include "pages/PageContract.h"

#include "engine/SequenceCommands.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "pages/sequences/SequenceLists.h"
#include "pages/sequences/frmOSD.h"
#include "pages/sequences/frmSeqEditor.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/CWButton.h"
#include "shell/clsToolTip.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zr4 {

namespace {

// Each channel's step slots start at ch * 12 in the module properties, so step 3 of channel 2 is
// slot 27.
int Channel() {
    return ProgramState().CurrentChannel;
}

// The delay and the field colour: whole numbers 0 to 255.
CWNumEdit* NewByteEdit() {
    CWNumEdit* edit = NewNumEdit(nullptr, {.maximum = 255, .page = 10});
    edit->setMinimumWidth(64);
    return edit;
}

} // namespace

// BuildForm must come first: Form_Load fills and retitles widgets that BuildForm creates.
frmVideoAction::frmVideoAction(QWidget* parent) : QDialog(parent) {
    BuildForm();
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    FollowBoardState(*this, m_DataChanged, [this](bool s) { SetSynced(s); });
    Form_Load();
}

frmVideoAction::~frmVideoAction() = default;

// Creates every widget and connection once; Form_Load later sets the titles and visibility that
// depend on the board style, so the captions here are only initial text.
void frmVideoAction::BuildForm() {
    setWindowTitle("Step #4:  Power Sequences");
    static const char* const frameNames[4] = {"fraBoardInit", "fraPanelPowerDown", "fraVideoDetected",
                                              "fraVideoLostSequence"};
    static const char* const captions[4] = {"Board Initialization Sequence", "Panel Power Down Sequence",
                                            "Video Detected Sequence", "Video Lost Sequence"};
    static const char* const suffix[4] = {"PanelPowerUp", "PanelPowerDown", "BacklightPowerUp",
                                          "BacklightPowerDown"};
    chkSameasBoard = new QCheckBox("Same as Board Initialization Sequence");
    chkSameasBoard->setObjectName("chkSameasBoard");
    chkSameAsPanel = new QCheckBox("Same as Panel Power Down Sequence");
    chkSameAsPanel->setObjectName("chkSameAsPanel");
    auto* sequences = new QGridLayout;
    // The four kinds fill a 2x2 grid at row k / 2, column k % 2. Kinds 0 and 1 sit on top, and
    // kinds 2 and 3 sit below them with the boxes that copy from kinds 0 and 1.
    for (int k = 0; k < 4; ++k) {
        fraSequence[k] = new QGroupBox(captions[k]);
        fraSequence[k]->setObjectName(frameNames[k]);
        lstSequence[k] = new QListWidget;
        lstSequence[k]->setObjectName(QString("lst") + suffix[k]);
        cmdEdit[k] = new QPushButton("Edit");
        cmdEdit[k]->setObjectName(QString("cmdEdit") + suffix[k]);
        cmdClear[k] = new QPushButton("Clear");
        cmdClear[k]->setObjectName(QString("cmdClear") + suffix[k]);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cmdEdit[k]);
        buttons->addWidget(cmdClear[k]);
        auto* box = new QVBoxLayout(fraSequence[k]);
        box->addWidget(lstSequence[k]);
        box->addLayout(buttons);
        if (k == 2)
            box->addWidget(chkSameasBoard);
        if (k == 3)
            box->addWidget(chkSameAsPanel);
        sequences->addWidget(fraSequence[k], k / 2, k % 2);
        // k is captured by value, so each Edit and Clear button acts on its own kind.
        connect(cmdEdit[k], &QPushButton::clicked, this, [this, k] { EditSequence(k); });
        connect(cmdClear[k], &QPushButton::clicked, this, [this, k] { ClearSequence(k); });
    }
    connect(chkSameasBoard, &QCheckBox::clicked, this, [this] { chkSameasBoard_Click(); });
    connect(chkSameAsPanel, &QCheckBox::clicked, this, [this] { chkSameAsPanel_Click(); });

    fraVideoLost = new QGroupBox("Sequence Options");
    fraVideoLost->setObjectName("fraVideoLost");
    Label5 = new QLabel("delay");
    cwnDelay = NewByteEdit();
    cwnDelay->setObjectName("cwnDelay");
    lblTenths = new QLabel("tenths of a second before");
    lblVLostDescription = new QLabel("running the \"Video Lost Sequence\" when video is lost.");
    static const char* const options[4] = {"drive display to a flat field.", "power down the panel.",
                                           "power down the backlight.",
                                           "power down the panel and backlight."};
    auto* group = new QButtonGroup(this);
    // The group makes the four options mutually exclusive, with ids 0..3 matching the index
    // StoreSettings uses.
    for (int i = 0; i < 4; ++i) {
        optVideoLost[i] = new QRadioButton(options[i]);
        optVideoLost[i]->setObjectName(QString("optVideoLost%1").arg(i));
        group->addButton(optVideoLost[i], i);
        // toggled fires for both the button losing the check and the one gaining it. Testing `on`
        // marks the page unsynced from the newly checked button only.
        connect(optVideoLost[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SetSynced(false);
        });
    }
    cmdOSD = new QPushButton("OSD Options");
    cmdOSD->setObjectName("cmdOSD");

    fraFieldColor = new QGroupBox("Field Color");
    fraFieldColor->setObjectName("fraFieldColor");
    lblRed = new QLabel("Red");
    lblGreen = new QLabel("Green");
    lblBlue = new QLabel("Blue");
    cwsRed = new CWSlide;
    cwsGreen = new CWSlide;
    cwsBlue = new CWSlide;
    cwnRed = NewByteEdit();
    cwnGreen = NewByteEdit();
    cwnBlue = NewByteEdit();
    pctColor = new QLabel;
    pctColor->setObjectName("pctColor");
    pctColor->setAutoFillBackground(true);
    pctColor->setFrameShape(QFrame::Box);
    pctColor->setMinimumHeight(24);
    auto* colours = new QGridLayout(fraFieldColor);
    QLabel* labels[3] = {lblRed, lblGreen, lblBlue};
    CWSlide* slides[3] = {cwsRed, cwsGreen, cwsBlue};
    CWNumEdit* edits[3] = {cwnRed, cwnGreen, cwnBlue};
    static const char* const colourNames[3] = {"Red", "Green", "Blue"};
    // Each colour row pairs a slider with a number box, and each one's change handler pushes its
    // value into the other.
    for (int i = 0; i < 3; ++i) {
        slides[i]->setObjectName(QString("cws") + colourNames[i]);
        edits[i]->setObjectName(QString("cwn") + colourNames[i]);
        slides[i]->SetMinMax(0, 255);
        slides[i]->SetIncrement(1);
        colours->addWidget(labels[i], i, 0);
        colours->addWidget(slides[i], i, 1);
        colours->addWidget(edits[i], i, 2);
        CWSlide* slide = slides[i];
        CWNumEdit* edit = edits[i];
        connect(edit, &CWNumEdit::ValueChanged, this,
                [this, edit, slide] { ColourEditChanged(edit, slide); });
        connect(slide, &CWSlide::ValueChanged, this,
                [this, slide, edit] { ColourSlideChanged(slide, edit); });
    }
    // The swatch spans all three columns beneath the red, green and blue rows.
    colours->addWidget(pctColor, 3, 0, 1, 3);
    connect(cwnDelay, &CWNumEdit::ValueChanged, this, [this] { SetSynced(false); });

    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(Label5);
    delayRow->addWidget(cwnDelay);
    delayRow->addWidget(lblTenths);
    delayRow->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(delayRow);
    for (QRadioButton* o : optVideoLost)
        left->addWidget(o);
    left->addWidget(lblVLostDescription);
    left->addStretch();
    left->addWidget(cmdOSD, 0, Qt::AlignLeft);
    auto* options_ = new QHBoxLayout(fraVideoLost);
    options_->addLayout(left, 1);
    options_->addWidget(fraFieldColor, 1);

    cmdApply = new QPushButton("Apply");
    cmdSave = new QPushButton("Save");
    cmdSave->setEnabled(false);
    cmdRestore = new QPushButton("Restore");
    cmdPrevious = new QPushButton("< Previous");
    cmdNext = new QPushButton("Next >");
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {cmdApply, cmdSave, cmdRestore, cmdPrevious, cmdNext})
        bottom->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sequences, 1);
    layout->addWidget(fraVideoLost);
    layout->addWidget(line);
    layout->addLayout(bottom);
    resize(640, 600);

    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(cmdOSD, &QPushButton::clicked, this, [this] { cmdOSD_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { LeaveStep(true); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { LeaveStep(false); });
}

// Runs at construction, on Restore, and after an Apply that changes the board style, so it must
// rebuild every control from the properties. m_LoadedBoardStyle records the style used here so
// Apply can notice a change.
void frmVideoAction::Form_Load() {
    ProgramWide& state = ProgramState();
    state.SequenceStyleChanged = false;
    frmZR4ModuleWizard& w = ActiveWizard();
    const int ch = Channel();
    m_LoadedBoardStyle = w.ZR4board;
    const bool older = w.ZR4board == 1;
    for (int k = 0; k < 4; ++k)
        fraSequence[k]->setTitle(SequenceKindName(k, w.ZR4board) + " Sequence");
    chkSameasBoard->setVisible(!older);
    chkSameAsPanel->setVisible(!older);
    fraVideoLost->setTitle(older ? "When video is lost..." : "Sequence Options");
    lblTenths->setText(older ? "tenths of a second and then..." : "tenths of a second before");
    lblVLostDescription->setVisible(!older);
    for (QRadioButton* o : optVideoLost)
        o->setVisible(older);

    // Called before m_Loading is set. Every later change during the load is made with m_Loading
    // true, and SetSynced passes that flag to RecordSynced.
    SetSynced(w.SyncedWithBox(ch));
    m_Loading = true;
    SetToolTipTexts();
    w.Canceled = true;

    SequenceWork& work = Sequences();
    const clsQYModuleProperties& m = w.Moduleinfo;
    for (int k = 0; k < 4; ++k) {
        // Each kind restarts as one empty placeholder step with a count of 0, so the vector is
        // never empty even when the sequence is.
        work.SeqSteps[k].assign(1, SequenceStep{});
        work.SeqStepCount[k] = 0;
        // Reading stops at the first slot with an empty action or at kMaxSequenceSteps. With
        // actions "A", "B" and "" in slots 0 to 2, the count becomes 2.
        for (int i = 0; i < kMaxSequenceSteps && !SequenceAction(m, k, ch * 12 + i).empty(); ++i) {
            work.SeqSteps[k].resize(i + 1);
            SequenceStep& step = work.SeqSteps[k][i];
            step.Action = KeywordToDisplay(QString::fromStdString(SequenceAction(m, k, ch * 12 + i)));
            step.Param = KeywordToDisplay(QString::fromStdString(SequenceParam(m, k, ch * 12 + i)));
            work.SeqStepCount[k] = std::int16_t(i + 1);
            // Units are added so the parameter shows as it does in the editor. "5" for OSD2
            // becomes "5 sec" and "100" for Delay becomes "100 msec"; an "Indefinitely" OSD
            // parameter gets no unit.
            if ((step.Action == "OSD1" || step.Action == "OSD2" || step.Action == "OSD3") &&
                step.Param != "Indefinitely")
                step.Param += " sec";
            else if (step.Action == "Delay")
                step.Param += " msec";
        }
    }
    for (int k = 0; k < 4; ++k)
        FillList(k);
    UpdateSameAsBoard();
    UpdateSameAsPanel();

    // Any value other than "0" counts as powered down. Neither power-down gives option 0 (flat
    // field), panel only gives 1, backlight only gives 2, and both give 3. This is the inverse of
    // the tables in StoreSettings.
    int option;
    if (m.PDBacklight(ch) == "0")
        option = m.PDPanel(ch) == "0" ? 0 : 1;
    else
        option = m.PDPanel(ch) == "0" ? 2 : 3;
    optVideoLost[option]->setChecked(true);
    cwnDelay->SetValue(Val(m.VideoLostDelay(ch)));
    cwsRed->SetValue(Val(m.FieldRed(ch)));
    cwsGreen->SetValue(Val(m.FieldGreen(ch)));
    cwsBlue->SetValue(Val(m.FieldBlue(ch)));
    // The number boxes take the sliders' values rather than reading the property text a second
    // time.
    cwnRed->SetValue(cwsRed->Value());
    cwnGreen->SetValue(cwsGreen->Value());
    cwnBlue->SetValue(cwsBlue->Value());
    ShowSwatch();

    // Boards before firmware 3.6 have no on-screen display; an empty label counts as such.
    if (w.cwbComm->isChecked() && Val(w.lblFirmwareVersion->text().toStdString()) < 3.6)
        cmdOSD->setEnabled(false);

    // Clearing m_DataChanged after filling means the load's own value changes do not count as user
    // edits.
    m_Loading = false;
    m_DataChanged = false;
}

// Iterates to SeqStepCount, not the vector's size, so the placeholder step of an empty sequence is
// never listed.
void frmVideoAction::FillList(int kind) {
    const SequenceWork& work = Sequences();
    lstSequence[kind]->clear();
    for (int i = 0; i < work.SeqStepCount[kind]; ++i)
        lstSequence[kind]->addItem(SequenceItemText(i, work.SeqSteps[kind][i]));
}

// Buttons are touched only when RecordSynced returns true and the wizard finds a mixer for the
// channel; otherwise Apply, Save and Restore stay as they were.
void frmVideoAction::SetSynced(bool Synced) {
    if (!RecordSynced(Synced, m_Loading, m_DataChanged, m_SyncedWithBox) ||
        !ActiveWizard().MixerFound(Channel()))
        return;
    ShowSyncedButtons(cmdApply, cmdSave, Synced);
    cmdRestore->setEnabled(true);
}

// Writes the working store back into the module properties, turning display text into keywords.
void frmVideoAction::StoreSettings() {
    frmZR4ModuleWizard& w = ActiveWizard();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int c = Channel();
    const SequenceWork& work = Sequences();
    for (int k = 0; k < 4; ++k) {
        const int count = work.SeqStepCount[k];
        for (int i = 0; i < count; ++i)
            SetSequenceStep(m, k, c * 12 + i, DisplayToKeyword(work.SeqSteps[k][i].Action).toStdString(),
                            DisplayToKeyword(work.SeqSteps[k][i].Param).toStdString());
        // Slots past the count are emptied so a formerly longer sequence leaves no trailing steps.
        // Form_Load's stop at the first empty action then reads back the same count.
        for (int i = count; i < kMaxSequenceSteps; ++i)
            SetSequenceStep(m, k, c * 12 + i, "", "");
    }
    // Option i writes panel[i] and backlight[i]; option 3, for example, writes "1" to both.
    static const char* const panel[4] = {"0", "1", "0", "1"};
    static const char* const backlight[4] = {"0", "0", "1", "1"};
    for (int i = 0; i < 4; ++i)
        if (optVideoLost[i]->isChecked()) {
            m.PDBacklight(c, backlight[i]);
            m.PDPanel(c, panel[i]);
        }
    m.VideoLostDelay(c, NumText(cwnDelay->Value()));
    m.FieldRed(c, NumText(cwsRed->Value()));
    m.FieldGreen(c, NumText(cwsGreen->Value()));
    m.FieldBlue(c, NumText(cwsBlue->Value()));
    w.SyncedWithBox(c, m_SyncedWithBox);
    // The wizard is told of a change only when the user edited something since the last load.
    if (m_DataChanged)
        w.DataChanged();
}

// Stores first so validation sees the controls' current values. When VideoActionValid fails, the
// problem text is shown and nothing is applied.
void frmVideoAction::cmdApply_Click() {
    try {
        StoreSettings();
        frmZR4ModuleWizard& w = ActiveWizard();
        const int ch = Channel();
        const std::string problems = w.Moduleinfo.ValidateVideoAction(ch);
        if (!w.Moduleinfo.VideoActionValid(ch)) {
            UI().MsgBox(QString::fromStdString(problems));
            return;
        }
        // The last callback reloads the form whenever the project's board style no longer matches
        // the one this form was loaded with.
        ApplyAndRecord(
            w, ch, m_SyncedWithBox, [this](bool s) { SetSynced(s); },
            [this, &w] {
                // The window fitted the sequences to its project's board style: show them in that style.
                if (w.ZR4board != m_LoadedBoardStyle) {
                    Form_Load();
                    SetSynced(false);
                }
            });
        // Form_Load cleared SequenceStyleChanged, so it is set here only if something during this
        // Apply changed the sequence style. The reload and the unsynced state then follow.
        if (ProgramState().SequenceStyleChanged) {
            Form_Load();
            SetSynced(false);
        }
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

void frmVideoAction::cmdSave_Click() {
    SavePage(ActiveWizard(), Channel(), EndWithPageError);
}

void frmVideoAction::cmdRestore_Click() {
    RestorePage(
        ActiveWizard(), Channel(), [this] { Form_Load(); }, EndWithPageError);
}

// The callback stores the controls and returns the validation text, and LeavePageStep decides with
// that text whether the step may change.
void frmVideoAction::LeaveStep(bool GoBack) {
    LeavePageStep(
        *this, ActiveWizard(), GoBack,
        [this] {
            StoreSettings();
            return ActiveWizard().Moduleinfo.ValidateVideoAction(Channel());
        },
        ShowPageError);
}

void frmVideoAction::cmdOSD_Click() {
    SequenceWork& work = Sequences();
    try {
        // The preview colours come from the number boxes, so the OSD dialog sees the unapplied
        // field colour.
        work.PreviewFieldRed = CInt(cwnRed->Value());
        work.PreviewFieldGreen = CInt(cwnGreen->Value());
        work.PreviewFieldBlue = CInt(cwnBlue->Value());
        // When the showOSDDialog hook is set, it replaces opening the modal frmOSD.
        if (showOSDDialog) {
            showOSDDialog();
        } else {
            frmOSD dialog(this);
            dialog.exec();
        }
    } catch (const ZrError& e) {
        // The dialog could not load (an output size beyond its raster, say): say so and leave
        // everything as it was instead of letting the error end the program.
        ShowPageError(e);
    }
    // OSDChanged is read and reset after the try block, so it is cleared even when the dialog
    // failed to load and the next opening starts fresh.
    if (work.OSDChanged)
        SetSynced(false);
    work.OSDChanged = false;
}

// After the user confirms with OK, empties one kind back to the placeholder state Form_Load uses.
// The list is cleared directly, with no refill.
void frmVideoAction::ClearSequence(int kind) {
    try {
        const QString name = SequenceKindName(kind, ActiveWizard().ZR4board);
        if (UI().MsgBox(
                "The " + name +
                    " sequence is about to be cleared.\r\rSelect OK to continue or Cancel to abort this action.",
                MsgButtons::OKCancel) != MsgAnswer::OK)
            return;
        SequenceWork& work = Sequences();
        lstSequence[kind]->clear();
        work.SeqStepCount[kind] = 0;
        work.SeqSteps[kind].assign(1, SequenceStep{});
        // Even kinds (0 and 2) form the Board and Video Detected pair, and odd kinds the Panel
        // pair. Only the box whose pair changed is re-checked; if both members end up empty, their
        // counts match and the box shows ticked.
        if (kind % 2 == 0)
            UpdateSameAsBoard();
        else
            UpdateSameAsPanel();
        SetSynced(false);
    } catch (const ZrError& e) {
        ShowMenuError(e);
    }
}

void frmVideoAction::EditSequence(int kind) {
    try {
        // The editor reads which sequence to edit from SequenceKind, so it must be set before the
        // editor is constructed.
        Sequences().SequenceKind = std::int16_t(kind);
        bool changed;
        {
            frmSeqEditor editor(this);
            editor.exec();
            changed = editor.StepsChanged;
        }
        if (changed)
            SetSynced(false);
        // The list and box are refreshed even after Cancel, which costs nothing because Cancel
        // leaves the store unchanged.
        FillList(kind);
        if (kind % 2 == 0)
            UpdateSameAsBoard();
        else
            UpdateSameAsPanel();
    } catch (const ZrError& e) {
        ShowMenuError(e);
    }
}

// Ticks the box when the target has the same count as the source and every listed step matches in
// action and parameter. Steps past the count, such as the placeholder, are ignored, so two empty
// sequences count as the same.
void frmVideoAction::UpdateSameAs(int source, int target, QCheckBox* box) {
    const SequenceWork& work = Sequences();
    // The flag makes SameAsClick ignore anything triggered while this sets the box's state.
    m_InhibitSameAsClick = true;
    bool same = work.SeqStepCount[source] == work.SeqStepCount[target];
    for (int i = 0; same && i < work.SeqStepCount[source]; ++i) {
        const SequenceStep& a = work.SeqSteps[source][i];
        const SequenceStep& b = work.SeqSteps[target][i];
        same = a.Action == b.Action && a.Param == b.Param;
    }
    box->setChecked(same);
    m_InhibitSameAsClick = false;
}

void frmVideoAction::UpdateSameAsBoard() {
    UpdateSameAs(0, 2, chkSameasBoard);
}

void frmVideoAction::UpdateSameAsPanel() {
    UpdateSameAs(1, 3, chkSameAsPanel);
}

// Copies the whole source sequence, placeholder included, into the target and refills only the
// target's list.
void frmVideoAction::SameAsClick(int source, int target, QCheckBox* box) {
    if (m_InhibitSameAsClick)
        return;
    // The box cannot be unticked by the user: a click always ends ticked, with the copy made.
    if (!box->isChecked())
        box->setChecked(true);
    SequenceWork& work = Sequences();
    work.SeqStepCount[target] = work.SeqStepCount[source];
    work.SeqSteps[target] = work.SeqSteps[source];
    FillList(target);
    SetSynced(false);
}

void frmVideoAction::chkSameasBoard_Click() {
    SameAsClick(0, 2, chkSameasBoard);
}

void frmVideoAction::chkSameAsPanel_Click() {
    SameAsClick(1, 3, chkSameAsPanel);
}

void frmVideoAction::ShowSwatch() {
    // The unpacking below reads red from the low byte, green from bits 8 to 15 and blue from bits
    // 16 to 23. Red 255, green 128 and blue 0 therefore give 0x0080FF.
    m_Swatch = PackedColour(cwsRed->Value(), cwsGreen->Value(), cwsBlue->Value());
    QPalette p = pctColor->palette();
    p.setColor(QPalette::Window, QColor(m_Swatch & 0xFF, (m_Swatch >> 8) & 0xFF, (m_Swatch >> 16) & 0xFF));
    pctColor->setPalette(p);
}

// Only moves the slider. The swatch is repainted by the slider's own handler when its value
// changes.
void frmVideoAction::ColourEditChanged(CWNumEdit* edit, CWSlide* slide) {
    try {
        slide->SetValue(edit->Value());
        SetSynced(false);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

// Repaints before copying to the number box, so the swatch follows the slider whichever control
// the user moved.
void frmVideoAction::ColourSlideChanged(CWSlide* slide, CWNumEdit* edit) {
    try {
        ShowSwatch();
        edit->SetValue(slide->Value());
        SetSynced(false);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

// The tooltip object is made once and set up again for the page's current widgets on each reload.
void frmVideoAction::CreateToolTips() {
    if (!m_ToolTip)
        m_ToolTip = std::make_unique<clsToolTip>();
    m_ToolTip->SetUpForPage(this, findChildren<QWidget*>());
}

// Runs on every Form_Load, so the texts follow the board style. The bool older selects the second
// row of listTips for style 1 boards.
void frmVideoAction::SetToolTipTexts() {
    CreateToolTips();
    const bool older = ActiveWizard().ZR4board == 1;
    static const char* const listTips[2][4] = {
        {"Sequence of events to run when the board is turned on.",
         "Sequence of events to run to power down the panel being driven.",
         "Sequence of events to run when video is detected.",
         "Sequence of events to run when video is lost."},
        {"Sequence of events to power up the panel being driven.",
         "Sequence of events to power down the panel being driven.",
         "Sequence of events to power up the backlight being driven.",
         "Sequence of events to power down the backlight being driven."}};
    static const char* const newerNames[4] = {"Board Initialization Sequence", "Panel Power Down Sequence",
                                              "Video Detected Sequence", "Video Lost Sequence"};
    static const char* const olderNames[4] = {"panel power up sequence", "panel power down sequence",
                                              "backlight power up sequence", "backlight power down sequence"};
    for (int k = 0; k < 4; ++k) {
        const QString name = older ? olderNames[k] : newerNames[k];
        lstSequence[k]->setToolTip(listTips[older][k]);
        cmdEdit[k]->setToolTip("Edit the " + name + ".");
        cmdClear[k]->setToolTip("Clear the " + name + ".");
    }
    fraVideoLost->setToolTip("Options for power sequences.");
    cwnDelay->setToolTip("Time to delay action after video is lost (1/10s of a second).");
    optVideoLost[0]->setToolTip(
        "Drive the display to a flat field specified by field color, when video is lost.");
    optVideoLost[1]->setToolTip("Power down the panel when video is lost.");
    optVideoLost[2]->setToolTip("Power down the backlight when video is lost.");
    optVideoLost[3]->setToolTip("Power down the panel and backlight when video is lost.");
    fraFieldColor->setToolTip("Color of flat field shown, if the display is driven to a flat field.");
    cwsRed->setToolTip("Red component of the field color.");
    cwnRed->setToolTip("Red component of the field color.");
    cwsGreen->setToolTip("Green component of the field color.");
    cwnGreen->setToolTip("Green component of the field color.");
    cwsBlue->setToolTip("Blue component of the field color.");
    cwnBlue->setToolTip("Blue component of the field color.");
    cmdOSD->setToolTip("Settings for OSD (On-screen Display).");
}

} // namespace zr4
