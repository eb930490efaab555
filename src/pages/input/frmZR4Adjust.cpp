#include "pages/input/frmZR4Adjust.h"

#include "pages/PageContract.h"
#include "pages/input/AdjustReplies.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/ReplyRules.h"
#include "model/clsQYModuleProperties.h"
#include "platform/BoardExchange.h"
#include "platform/BusyPointer.h"
#include "platform/ButtonGesture.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/CWButton.h"
#include "shell/clsToolTip.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace zr4 {

namespace {

constexpr int kPhases = 512;
const char* const kNotConnected = "The ZR4 board is not connected.";

// Delivers every event that waits, the user's input included, until none is left: the window
// system may hand its input over in one pass and deliver it in the next, and a press on STOP
// must not wait for another phase because of that.
void DeliverWaitingEvents() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    for (int pass = 0; pass < 8 && dispatcher->processEvents(QEventLoop::AllEvents); ++pass) {
    }
}

const NumEditSpec kLevel{.maximum = 255};
const NumEditSpec kContrast{.maximum = 1.998, .step = 0.001953, .page = 0.01953, .format = ".###"};
const NumEditSpec kShift{.minimum = -100, .maximum = 100};

QPushButton* ArrowButton(QWidget* parent, QStyle::StandardPixmap arrow) {
    auto* b = new QPushButton(parent);
    b->setIcon(parent->style()->standardIcon(arrow));
    return b;
}

} // namespace

frmZR4Adjust::frmZR4Adjust(std::shared_ptr<Fields> fields, QWidget* parent)
    : QDialog(parent ? parent : MainWindow()), f_(fields ? std::move(fields) : std::make_shared<Fields>()),
      win_(MainWindow() ? MainWindow()->ActiveConnection() : nullptr) {
    if (!win_)
        throw ZrError(ErrNoControlElement, "There is no connection window to adjust.");
    BuildForm();
    ConnectHandlers();
    Form_Load();
}

frmZR4Adjust::~frmZR4Adjust() = default;

void frmZR4Adjust::BuildForm() {
    setWindowTitle("Input Adjustments");

    // Colour adjustments: the colour names head the edit columns and label the chroma kill.
    Frame2 = new QGroupBox("Color Adjustments", this);
    auto* colour = new QGridLayout(Frame2);
    const char* const heads[3] = {"Red", "Green", "Blue"};
    for (int c = 0; c < 3; ++c)
        colour->addWidget(new QLabel(heads[c], Frame2), 0, c + 1, Qt::AlignCenter);
    colour->addWidget(new QLabel("Black Level", Frame2), 1, 0);
    colour->addWidget(new QLabel("Contrast", Frame2), 2, 0);
    colour->addWidget(new QLabel("Brightness", Frame2), 3, 0);
    CWNumEdit** black[3] = {&cwnAdjRBlack, &cwnAdjGBlack, &cwnAdjBBlack};
    CWNumEdit** contrast[3] = {&cwnAdjRContrast, &cwnAdjGContrast, &cwnAdjBContrast};
    CWNumEdit** bright[3] = {&cwnAdjRBrightness, &cwnAdjGBrightness, &cwnAdjBBrightness};
    for (int c = 0; c < 3; ++c) {
        *black[c] = NewNumEdit(Frame2, kLevel);
        *contrast[c] = NewNumEdit(Frame2, kContrast);
        (*contrast[c])->SetValue(0.999936);
        *bright[c] = NewNumEdit(Frame2, kLevel);
        colour->addWidget(*black[c], 1, c + 1);
        colour->addWidget(*contrast[c], 2, c + 1);
        colour->addWidget(*bright[c], 3, c + 1);
    }
    auto* kill = new QHBoxLayout;
    const char* const killLabels[4] = {"YUV Color", "Red", "Green", "Blue"};
    kill->addWidget(new QLabel("Chroma Kill:", Frame2));
    for (int i = 0; i < 4; ++i) {
        kill->addWidget(new QLabel(killLabels[i], Frame2));
        chkNVM[i] = new QCheckBox(Frame2);
        kill->addWidget(chkNVM[i]);
    }
    kill->addStretch();
    colour->addLayout(kill, 4, 0, 1, 4);

    lblApplyFirst = new QLabel("The settings must be applied before timing adjustments are made...", this);
    cmdApply = new QPushButton("Apply", this);
    cmdSave = new QPushButton("Save", this);
    cmdRestore = new QPushButton("Restore", this);

    // Timing adjustments.
    Frame3 = new QGroupBox("Timing Adjustments", this);
    auto* timing = new QGridLayout(Frame3);
    cwnHAdjust = NewNumEdit(Frame3, kShift);
    cwnHAdjust->SetValue(2);
    cwnVAdjust = NewNumEdit(Frame3, kShift);
    cwnVAdjust->SetValue(-3);
    cwnVAAdjust = NewNumEdit(Frame3, kShift);
    cwnVAAdjust->SetValue(1);
    lblVAAdjust = new QLabel("VAAdjust", Frame3);
    cwnVAAdjust->hide();
    lblVAAdjust->hide();
    cwnHSPhaseDelay = NewNumEdit(Frame3, {.maximum = 511});
    cwnHSPhaseDelay->SetValue(64);
    cmdAdjUp = ArrowButton(Frame3, QStyle::SP_ArrowUp);
    cmdAdjDown = ArrowButton(Frame3, QStyle::SP_ArrowDown);
    cmdAdjLeft = ArrowButton(Frame3, QStyle::SP_ArrowLeft);
    cmdAdjRight = ArrowButton(Frame3, QStyle::SP_ArrowRight);
    cmdReset = new QPushButton("Reset", Frame3);
    cmdSet = new QPushButton("Set", Frame3);
    cmdIBD = new QPushButton("Input Boundary Detect", Frame3);
    cmdSweepADCPhase = new QPushButton("Sweep ADC Phase", Frame3);
    lblSweepNote = new QLabel(
        "Apply a pattern with high horizontal and veritcal frequency content before using...", Frame3);
    lblIBDNote = new QLabel("Apply a pattern that defines the input active area before using...", Frame3);
    lblSweepNote->setWordWrap(true);
    lblIBDNote->setWordWrap(true);
    cwgSumDiff = new CWGraph(Frame3);
    cwgSumDiff->SetXRange(0, kPhases - 1);
    cwgSumDiff->SetCursorX("MaxSumDiff", 0);
    cwgSumDiff->setMinimumSize(360, 160);

    auto* arrows = new QGridLayout;
    arrows->addWidget(cmdAdjUp, 0, 1);
    arrows->addWidget(cmdAdjLeft, 1, 0);
    arrows->addWidget(cmdReset, 1, 1);
    arrows->addWidget(cmdAdjRight, 1, 2);
    arrows->addWidget(cmdAdjDown, 2, 1);
    timing->addLayout(arrows, 0, 0, 3, 1);
    timing->addWidget(new QLabel("Horizontal Adjust", Frame3), 0, 1);
    timing->addWidget(cwnHAdjust, 0, 2);
    timing->addWidget(new QLabel("Vertical Adjust", Frame3), 1, 1);
    timing->addWidget(cwnVAdjust, 1, 2);
    timing->addWidget(lblVAAdjust, 2, 1);
    timing->addWidget(cwnVAAdjust, 2, 2);
    timing->addWidget(lblIBDNote, 3, 0, 1, 2);
    timing->addWidget(cmdIBD, 3, 2);
    timing->addWidget(lblSweepNote, 4, 0, 1, 2);
    timing->addWidget(cmdSweepADCPhase, 4, 2);
    timing->addWidget(cwgSumDiff, 5, 0, 1, 3);
    timing->addWidget(new QLabel("ADC Phase", Frame3), 6, 1);
    timing->addWidget(cwnHSPhaseDelay, 6, 2);
    timing->addWidget(cmdSet, 7, 2);

    cmdPrevious = new QPushButton("< Previous", this);
    cmdNext = new QPushButton("Finish", this);

    auto* applyRow = new QHBoxLayout;
    applyRow->addWidget(lblApplyFirst, 1);
    applyRow->addWidget(cmdApply);
    applyRow->addWidget(cmdSave);
    applyRow->addWidget(cmdRestore);
    auto* leaveRow = new QHBoxLayout;
    leaveRow->addStretch();
    leaveRow->addWidget(cmdPrevious);
    leaveRow->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addLayout(applyRow);
    layout->addWidget(Frame3);
    layout->addLayout(leaveRow);

    // The design state: the live controls wait for a page that equals the board.
    for (QPushButton* b :
         {cmdSave, cmdReset, cmdAdjLeft, cmdAdjRight, cmdAdjUp, cmdAdjDown, cmdSweepADCPhase, cmdIBD, cmdSet})
        b->setEnabled(false);
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    FollowBoardState(*this, f_->m_DataChanged, [this](bool s) { SetSynced(s); });
}

void frmZR4Adjust::ConnectHandlers() {
    auto marking = [this] { SetSynced(false); };
    for (CWNumEdit* e : {cwnAdjRBlack, cwnAdjGBlack, cwnAdjBBlack, cwnAdjRContrast, cwnAdjGContrast,
                         cwnAdjBContrast, cwnAdjRBrightness, cwnAdjGBrightness, cwnAdjBBrightness})
        connect(e, &CWNumEdit::ValueChanged, this, [marking] {
            try {
                marking();
            } catch (const ZrError& e) {
                EndWithPageError(e);
            }
        });
    for (QCheckBox* c : chkNVM)
        connect(c, &QCheckBox::toggled, this, [marking] {
            try {
                marking();
            } catch (const ZrError& e) {
                EndWithPageError(e);
            }
        });
    // A changed timing value can be sent with Set; during a sweep the sweep itself sends them. A
    // value being typed is one: Set sends what the edit shows.
    for (CWNumEdit* e : {cwnHAdjust, cwnVAdjust, cwnVAAdjust})
        connect(e, &CWNumEdit::ValueChanged, this, [this] { cmdSet->setEnabled(!sweepRunning_); });
    for (CWNumEdit* e : {cwnHAdjust, cwnVAdjust, cwnVAAdjust, cwnHSPhaseDelay})
        connect(e->Editor(), &QLineEdit::textEdited, this, [this] { cmdSet->setEnabled(!sweepRunning_); });
    connect(cwnHSPhaseDelay, &CWNumEdit::ValueChanged, this, [this](double value) {
        cwgSumDiff->SetCursorX("MaxSumDiff", value);
        cmdSet->setEnabled(!sweepRunning_);
    });
    connect(cwgSumDiff, &CWGraph::CursorChange, this,
            [this](const QString&, double x) { cwgSumDiff_CursorChange(x); });

    connect(cmdApply, &QPushButton::clicked, this, &frmZR4Adjust::cmdApply_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmZR4Adjust::cmdSave_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmZR4Adjust::cmdRestore_Click);
    connect(cmdAdjLeft, &QPushButton::clicked, this, &frmZR4Adjust::cmdAdjLeft_Click);
    connect(cmdAdjRight, &QPushButton::clicked, this, &frmZR4Adjust::cmdAdjRight_Click);
    connect(cmdAdjUp, &QPushButton::clicked, this, &frmZR4Adjust::cmdAdjUp_Click);
    connect(cmdAdjDown, &QPushButton::clicked, this, &frmZR4Adjust::cmdAdjDown_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmZR4Adjust::cmdReset_Click);
    connect(cmdSet, &QPushButton::clicked, this, &frmZR4Adjust::cmdSet_Click);
    connect(cmdIBD, &QPushButton::clicked, this, &frmZR4Adjust::cmdIBD_Click);
    sweepPresses_ = new ButtonGesture(cmdSweepADCPhase);
    connect(cmdSweepADCPhase, &QPushButton::clicked, this, &frmZR4Adjust::cmdSweepADCPhase_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { LeaveStep(true); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { LeaveStep(false); });
}

int frmZR4Adjust::InputIndex() const {
    return CurrentInputIndex();
}

std::string frmZR4Adjust::Letter() const {
    const int input = ProgramState().CurrentInput;
    if (input < 0 || input > 1)
        RaiseSubscript();
    return ProgramState().InputLetter[input];
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void frmZR4Adjust::Form_Load() {
    const int channel = ProgramState().CurrentChannel;
    SetSynced(win_->SyncedWithBox(channel));
    f_->m_Loading = true;
    try {
        LoadControls();
    } catch (...) {
        // Whoever reports the failed load (the engine, Restore) leaves the page, or its next
        // visit, with working change marks and buttons.
        f_->m_Loading = false;
        throw;
    }
    f_->m_Loading = false;
    f_->m_DataChanged = false;
}

void frmZR4Adjust::LoadControls() {
    SetToolTipTexts();
    win_->Canceled = true;
    if (ProgramState().CurrentInput == 0)
        setWindowTitle("Step #6:  Input Adjustments");

    clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    const int base = s * kPhases;
    // A channel reset empties the saved sweep; the page's own values then stay as they are.
    if (!m.SumDiffA1(base).empty()) {
        f_->m_SumDiffCount = 0;
        int maxIndex = 0;
        for (int k = 0; k < kPhases && !m.SumDiffA1(base + k).empty(); ++k) {
            f_->m_SumDiff.resize(static_cast<std::size_t>(k) + 1);
            f_->m_SumDiff[static_cast<std::size_t>(k)] = CLng(CDbl(m.SumDiffA1(base + k)));
            if (f_->m_SumDiff[static_cast<std::size_t>(k)] >
                f_->m_SumDiff[static_cast<std::size_t>(maxIndex)])
                maxIndex = k;
            f_->m_SumDiffCount = static_cast<std::int16_t>(k + 1);
        }
        PlotSumDiff(maxIndex);
    }

    cwnHSPhaseDelay->SetValue(Val(m.AdjADCPhase(s)));
    cwnHAdjust->SetValue(Val(m.AdjHAlign(s)));
    cwnVAdjust->SetValue(Val(m.AdjVAlign(s)));
    cwnVAAdjust->SetValue(Val(m.AdjVSize(s)));

    const std::string kill[4] = {m.NVM_UV(s), m.NVM_R(s), m.NVM_G(s), m.NVM_B(s)};
    for (int i = 0; i < 4; ++i)
        chkNVM[i]->setChecked(CInt(Val(kill[i])) != 0);

    cwnAdjRBlack->SetValue(Val(m.AdjRBlack(s)));
    cwnAdjGBlack->SetValue(Val(m.AdjGBlack(s)));
    cwnAdjBBlack->SetValue(Val(m.AdjBBlack(s)));
    cwnAdjRContrast->SetValue(Val(m.AdjRContrast(s)));
    cwnAdjGContrast->SetValue(Val(m.AdjGContrast(s)));
    cwnAdjBContrast->SetValue(Val(m.AdjBContrast(s)));
    cwnAdjRBrightness->SetValue(Val(m.AdjRBrightness(s)));
    cwnAdjGBrightness->SetValue(Val(m.AdjGBrightness(s)));
    cwnAdjBBrightness->SetValue(Val(m.AdjBBrightness(s)));

    if (!cmdApply->isEnabled())
        EnableAdjustControls();
}

void frmZR4Adjust::PlotSumDiff(int maxIndex) {
    QVector<double> values;
    values.reserve(static_cast<int>(f_->m_SumDiff.size()));
    for (std::int32_t v : f_->m_SumDiff)
        values.push_back(v);
    cwgSumDiff->ClearData("SumDiff");
    cwgSumDiff->PlotY("SumDiff", values, 0, 1);
    cwgSumDiff->SetCursorX("MaxSumDiff", maxIndex);
}

void frmZR4Adjust::StoreTimingAdjustments() {
    clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    m.AdjADCPhase(s, NumText(cwnHSPhaseDelay->Value()));
    m.AdjHAlign(s, NumText(cwnHAdjust->Value()));
    m.AdjVAlign(s, NumText(cwnVAdjust->Value()));
    m.AdjVSize(s, NumText(cwnVAAdjust->Value()));
}

void frmZR4Adjust::StoreSettings() {
    clsQYModuleProperties& m = win_->Moduleinfo;
    const int s = InputIndex();
    StoreTimingAdjustments();
    const auto state = [this](int i) { return std::string(chkNVM[i]->isChecked() ? "1" : "0"); };
    m.NVM_UV(s, state(0));
    m.NVM_R(s, state(1));
    m.NVM_G(s, state(2));
    m.NVM_B(s, state(3));
    m.AdjRBlack(s, NumText(cwnAdjRBlack->Value()));
    m.AdjGBlack(s, NumText(cwnAdjGBlack->Value()));
    m.AdjBBlack(s, NumText(cwnAdjBBlack->Value()));
    m.AdjRContrast(s, cwnAdjRContrast->ShownText().toStdString());
    m.AdjGContrast(s, cwnAdjGContrast->ShownText().toStdString());
    m.AdjBContrast(s, cwnAdjBContrast->ShownText().toStdString());
    m.AdjRBrightness(s, NumText(cwnAdjRBrightness->Value()));
    m.AdjGBrightness(s, NumText(cwnAdjGBrightness->Value()));
    m.AdjBBrightness(s, NumText(cwnAdjBBrightness->Value()));

    const int base = s * kPhases;
    for (int k = 0; k < f_->m_SumDiffCount; ++k)
        m.SumDiffA1(base + k, std::to_string(f_->m_SumDiff[static_cast<std::size_t>(k)]));
    if (f_->m_SumDiffCount < kPhases)
        m.SumDiffA1(base + std::max<int>(f_->m_SumDiffCount, 0), "");

    const int channel = ProgramState().CurrentChannel;
    win_->SyncedWithBox(channel, f_->m_SyncedWithBox);
    if (f_->m_DataChanged)
        win_->DataChanged();
}

void frmZR4Adjust::SetSynced(bool Synced) {
    if (!RecordSynced(Synced, f_->m_Loading, f_->m_DataChanged, f_->m_SyncedWithBox) ||
        !win_->MixerFound(ProgramState().CurrentChannel))
        return;
    // A running sweep holds the page (STOP stays usable, nothing else sends); the buttons follow
    // the state that this records when the sweep ends.
    if (sweepRunning_)
        return;
    ShowSyncedButtons(cmdApply, cmdSave, Synced);
    // The adjustments act on the board at once: they only make sense on what it holds.
    if (Synced)
        EnableAdjustControls();
    else
        DisableAdjustControls();
}

void frmZR4Adjust::EnableAdjustControls() {
    // By source, in both directions: the converter phase belongs to the analog input alone, the
    // capture shifts to the analog and TMDS inputs, the video decoder has neither.
    const std::string source = win_->Moduleinfo.InputSource(InputIndex());
    const bool analog = source == "ADC";
    const bool shifts = analog || source == "DVI";
    for (QWidget* c : std::initializer_list<QWidget*>{cwnHSPhaseDelay, cwgSumDiff, cmdSweepADCPhase})
        c->setEnabled(analog);
    // Set otherwise follows the timing edits: any change of one offers it.
    if (analog)
        cmdSet->setEnabled(true);
    for (QWidget* c : std::initializer_list<QWidget*>{cwnHAdjust, cwnVAdjust, cwnVAAdjust, cmdIBD, cmdAdjUp,
                                                      cmdAdjDown, cmdAdjLeft, cmdAdjRight, cmdReset})
        c->setEnabled(shifts);
}

void frmZR4Adjust::DisableAdjustControls() {
    for (QWidget* c : std::initializer_list<QWidget*>{cwnHSPhaseDelay, cwgSumDiff, cmdSweepADCPhase, cmdSet,
                                                      cwnHAdjust, cwnVAdjust, cwnVAAdjust, cmdIBD, cmdAdjUp,
                                                      cmdAdjDown, cmdAdjLeft, cmdAdjRight, cmdReset})
        c->setEnabled(false);
}

void frmZR4Adjust::EnablePageControls(bool Enabled) {
    for (CWNumEdit* e : {cwnAdjRBlack, cwnAdjGBlack, cwnAdjBBlack, cwnAdjRContrast, cwnAdjGContrast,
                         cwnAdjBContrast, cwnAdjRBrightness, cwnAdjGBrightness, cwnAdjBBrightness})
        e->setEnabled(Enabled);
    if (!Enabled) {
        cmdApply->setEnabled(false);
        cmdSave->setEnabled(false);
    } else {
        cmdApply->setEnabled(!f_->m_SyncedWithBox);
        cmdSave->setEnabled(f_->m_SyncedWithBox);
    }
    for (QWidget* c :
         std::initializer_list<QWidget*>{cmdRestore, cwnHSPhaseDelay, cmdSet, cmdReset, cmdIBD, cmdAdjUp,
                                         cmdAdjDown, cmdAdjLeft, cmdAdjRight, cmdNext, cmdPrevious})
        c->setEnabled(Enabled);
}

void frmZR4Adjust::LeaveStep(bool GoBack) {
    // On a failure the page stays open with what the store wrote so far.
    LeavePageStep(
        *this, *win_, GoBack,
        [this] {
            StoreSettings();
            return win_->Moduleinfo.ValidateAdjustments(InputIndex());
        },
        EndWithPageError);
}

void frmZR4Adjust::done(int r) {
    // A sweep running under this page ends after its current phase.
    f_->m_Sweeping = false;
    QDialog::done(r);
}

void frmZR4Adjust::closeEvent(QCloseEvent* event) {
    f_->m_Sweeping = false;
    QDialog::closeEvent(event);
}

void frmZR4Adjust::cmdApply_Click() {
    try {
        const int channel = ProgramState().CurrentChannel;
        StoreSettings();
        ApplyAndRecord(*win_, channel, f_->m_SyncedWithBox, [this](bool s) { SetSynced(s); });
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

void frmZR4Adjust::cmdSave_Click() {
    SavePage(*win_, ProgramState().CurrentChannel, EndWithPageError);
}

void frmZR4Adjust::cmdRestore_Click() {
    RestorePage(
        *win_, ProgramState().CurrentChannel, [this] { Form_Load(); }, EndWithPageError);
}

// ---------------------------------------------------------------------------------------------
// The page's own exchange with the board

bool frmZR4Adjust::AskBoard(const std::string& line, std::string& reply) {
    // Judged before anything is sent, the table selection included.
    win_->Link().JudgePending("Unexpected message:  ");
    if (!win_->BoardOnWindowTable(BoardLink::Confirm::WhileUnknown))
        return false;
    return win_->ReadMixer(line, reply, kDirectMs);
}

bool frmZR4Adjust::WriteAdjustments(std::int16_t H, std::int16_t V, std::int16_t VA, std::int16_t P) {
    const std::string line = "ZR4 ADJ" + Letter() + "=" + std::to_string(H) + " " + std::to_string(V) + " " +
                             std::to_string(VA) + " " + std::to_string(P);
    std::string reply;
    if (!AskBoard(line, reply))
        return false;
    // A refused line leaves the board as it was: Set stays offered and nothing is stored.
    if (const std::string answer = CutReply(reply); IsUnexpected(answer))
        RaiseUnexpectedResponse(answer);
    cmdSet->setEnabled(false);
    return true;
}

std::int32_t frmZR4Adjust::ReadSumDiff() {
    std::string reply;
    if (!AskBoard("ZR4 SumDiff" + Letter(), reply))
        return 0;
    if (const std::string answer = CutReply(reply); ReplyHoldsError(answer))
        RaiseUnexpectedResponse(answer);
    return ParseSumDiffReply(reply);
}

// ---------------------------------------------------------------------------------------------
// Live changes

void frmZR4Adjust::RequireConnected() const {
    if (!win_->cwbComm->isChecked())
        throw ZrError(ErrNotConnected, kNotConnected);
}

void frmZR4Adjust::LiveChange(int dH, int dV, bool reset) {
    try {
        RequireConnected();
        if (reset) {
            cwnHAdjust->SetValue(0);
            cwnVAdjust->SetValue(0);
        } else {
            // An arrow steps the edit as its own keys do: by one in its direction, up to the
            // limit; a loaded value beyond the limit moves one back towards it.
            if (dH)
                cwnHAdjust->StepValue(dH);
            if (dV)
                cwnVAdjust->StepValue(dV);
        }
        // Unanswered, the board may not hold the values: they are not stored as its own.
        if (!WriteAdjustments(CInt(cwnHAdjust->Value()), CInt(cwnVAdjust->Value()),
                              CInt(cwnVAAdjust->Value()), CInt(cwnHSPhaseDelay->Value())))
            return;
        StoreTimingAdjustments();
        win_->GetStatus(ProgramState().CurrentChannel);
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

void frmZR4Adjust::cmdAdjLeft_Click() {
    LiveChange(-1, 0, false);
}
void frmZR4Adjust::cmdAdjRight_Click() {
    LiveChange(1, 0, false);
}
void frmZR4Adjust::cmdAdjUp_Click() {
    LiveChange(0, 1, false);
}
void frmZR4Adjust::cmdAdjDown_Click() {
    LiveChange(0, -1, false);
}
void frmZR4Adjust::cmdReset_Click() {
    LiveChange(0, 0, true);
}
void frmZR4Adjust::cmdSet_Click() {
    // What the edits show is sent, also a number typed and not yet entered.
    for (CWNumEdit* e : {cwnHAdjust, cwnVAdjust, cwnVAAdjust, cwnHSPhaseDelay})
        e->CommitText();
    LiveChange(0, 0, false);
}

void frmZR4Adjust::cmdIBD_Click() {
    ShowBusyPointer();
    try {
        RequireConnected();
        if (std::string reply; AskBoard("ZR4 IBD" + Letter(), reply)) {
            // The reply carries the detected values (as SumDiff's carries its sum), so only a
            // refusal stops here.
            if (const std::string answer = CutReply(reply); ReplyHoldsError(answer))
                RaiseUnexpectedResponse(answer);
            bool clipped = false;
            // The detected values reach the edits as an entry does: within their range.
            const auto take = [&clipped](CWNumEdit* edit, double found) {
                edit->EnterValue(found);
                clipped = clipped || edit->Value() != found;
            };
            take(cwnHAdjust, BoundaryDetectionValue(reply, 0));
            take(cwnVAdjust, BoundaryDetectionValue(reply, 1));
            take(cwnVAAdjust, BoundaryDetectionValue(reply, 2));
            // The detected values are on the board already.
            cmdSet->setEnabled(false);
            if (std::abs(cwnHAdjust->Value()) > 20 || std::abs(cwnVAdjust->Value()) > 20 ||
                std::abs(cwnVAAdjust->Value()) > 20)
                UI().MsgBox(
                    "It appears the applied pattern may not define the input active area, and the adjustments are off.\r\n\r\nChange the pattern and click 'Input Boundary Detect' if you wish to try again.",
                    MsgButtons::OK, QString(), MsgIcon::Exclamation);
            // A value beyond the edits' range was cut to it: the board then holds what the page
            // cannot show, and only an Apply of what the page shows brings both together. The
            // cut values go into the window's data below, so the window says so at once too,
            // however the page is closed.
            if (clipped) {
                SetSynced(false);
                win_->SyncedWithBox(ProgramState().CurrentChannel, false);
            }
            win_->GetStatus(ProgramState().CurrentChannel);
            StoreTimingAdjustments();
        }
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
    ResetMousePointer();
}

void frmZR4Adjust::cmdSweepADCPhase_Click() {
    // A click acts on what the button showed when its press began: a press on "STOP" held until
    // the stopped sweep has ended starts no sweep, it only stops the sweep it was meant for.
    const std::optional<ButtonGesture::Face> face = sweepPresses_->TakePressFace();
    const bool aimedAtStop = (face ? face->text : cmdSweepADCPhase->text()) == "STOP";
    if (aimedAtStop) {
        if (cmdSweepADCPhase->text() == "STOP") {
            // The sweep ends after its current phase; its end steps give the page back (nothing
            // may send before they have written the best phase).
            f_->m_Sweeping = false;
            cmdSweepADCPhase->setText("Sweep ADC Phase");
        }
        return;
    }
    // A press that reaches the page while a stopped sweep finishes its last phase would run a
    // whole sweep inside it, after which the stopped one would write its own stale best phase and
    // count over the new values.
    if (sweepRunning_)
        return;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{sweepRunning_ = true};
    const auto finish = [this] {
        // What the user pressed while the sweep ran belongs to it, also when its input waited for
        // the last exchanges: it reaches the page while the sweep still holds it, so that a late
        // press on STOP stops this sweep rather than start another.
        DeliverWaitingEvents();
        ResetMousePointer();
        sweepRunning_ = false;
        EnablePageControls(true);
        // What happened during the sweep (a chroma-kill change) decides the live controls now.
        if (win_->MixerFound(ProgramState().CurrentChannel)) {
            if (f_->m_SyncedWithBox)
                EnableAdjustControls();
            else
                DisableAdjustControls();
        }
        cmdSweepADCPhase->setText("Sweep ADC Phase");
        f_->m_Sweeping = false;
    };
    try {
        RequireConnected();
        ShowBusyPointer();
        int maxIndex = 0;
        EnablePageControls(false);
        cmdSweepADCPhase->setText("STOP");
        f_->m_Sweeping = true;
        bool failed = false;
        // The new sweep replaces the values from phase 0 on: only its own phases count as
        // measured, also when it ends early (a longer earlier sweep must not be stored from
        // values that are gone).
        f_->m_SumDiffCount = 0;
        for (int i = 0; i < kPhases && f_->m_Sweeping; ++i) {
            f_->m_SumDiff.resize(static_cast<std::size_t>(i) + 1);
            if (!WriteAdjustments(CInt(cwnHAdjust->Value()), CInt(cwnVAdjust->Value()),
                                  CInt(cwnVAAdjust->Value()), static_cast<std::int16_t>(i))) {
                failed = true;
                break;
            }
            const std::int32_t sum = ReadSumDiff();
            f_->m_SumDiff[static_cast<std::size_t>(i)] = sum;
            if (sum > f_->m_SumDiff[static_cast<std::size_t>(maxIndex)])
                maxIndex = i;
            PlotSumDiff(maxIndex);
            // A press on STOP, or the page closing, reaches the sweep here.
            DeliverWaitingEvents();
            f_->m_SumDiffCount = static_cast<std::int16_t>(i + 1);
        }
        if (failed) {
            finish();
            return;
        }
        ResetMousePointer();
        cwnHSPhaseDelay->SetValue(maxIndex);
        if (WriteAdjustments(CInt(cwnHAdjust->Value()), CInt(cwnVAdjust->Value()), CInt(cwnVAAdjust->Value()),
                             CInt(cwnHSPhaseDelay->Value()))) {
            StoreTimingAdjustments();
            win_->GetStatus(ProgramState().CurrentChannel);
        }
        finish();
    } catch (const ZrError& e) {
        EndWithPageError(e);
        finish();
    }
}

void frmZR4Adjust::cwgSumDiff_CursorChange(double x) {
    // The cursor stands on a phase: the edit takes the nearest whole phase.
    cwnHSPhaseDelay->SetValue(RoundHalfEven(x));
}

// ---------------------------------------------------------------------------------------------
// Help texts

void frmZR4Adjust::CreateToolTips() {
    if (!m_ToolTip)
        m_ToolTip = std::make_unique<clsToolTip>();
    m_ToolTip->SetUpForPage(this, findChildren<QWidget*>());
}

void frmZR4Adjust::SetToolTipTexts() {
    CreateToolTips();
    cmdAdjUp->setToolTip("Shift the capture area down.");
    cmdAdjDown->setToolTip("Shift the capture area up.");
    cmdAdjLeft->setToolTip("Shift the capture area right.");
    cmdAdjRight->setToolTip("Shift the capture area left.");
    cmdReset->setToolTip("Resets the capture area offsets to zero.");
    cwnHAdjust->setToolTip("Number of pixels the capture area is shifted towards the right.");
    cwnVAdjust->setToolTip("Number of lines the capture area is shifted down.");
    cwnHSPhaseDelay->setToolTip("ADC clock phase delay for capturing input video.");
    cmdSet->setToolTip("Set the ADC clock phase delay.");
    cwgSumDiff->setToolTip(
        "Plot of the sum of differences of horizontally adjacent pixel values vs the ADC (pixel) clock phase delay.");
    m_ToolTip->ToolText(
        cmdSweepADCPhase,
        "Runs a test of varying the ADC clock phase delay and measuring the sum of differences\r\nfor horizontally adjacent pixels.  The results are then plotted.\r\n\r\nWhen using this sweep, it is best to apply a test pattern with high horizontal and vertical frequency content.\r\n\r\nThe best ADC phase to use is one that corresponds to the peak of the widest sum of difference cycle.");
    m_ToolTip->ToolText(
        cmdIBD, "Adjusts the input capture area to the correct boundaries.\r\n"
                "\r\n"
                "When using the boundary detect, apply a pattern or bright image that defines the input\r\n"
                "active area as specified in step #1: Input Setup.");

    chkNVM[0]->setToolTip("Chroma Kill.  Can disable color in YUV color space leaving grayscale image.");
    for (int i = 1; i < 4; ++i)
        chkNVM[i]->setToolTip("Chroma Kill.  Can disable color in RGB color space.");
    cwnAdjRBlack->setToolTip(
        "Digital adjustment made to the input video by subtracting from the red component.  (0-255)");
    cwnAdjGBlack->setToolTip(
        "Digital adjustment made to the input video by subtracting from the green component.  (0-255)");
    cwnAdjBBlack->setToolTip(
        "Digital adjustment made to the input video by subtracting from the blue component.  (0-255)");
    cwnAdjRContrast->setToolTip(
        "Digital adjustment made to the input video by multiplying with the red component.  (0-2)");
    cwnAdjGContrast->setToolTip(
        "Digital adjustment made to the input video by multiplying with the green component.  (0-2)");
    cwnAdjBContrast->setToolTip(
        "Digital adjustment made to the input video by multiplying with the blue component.  (0-2)");
    cwnAdjRBrightness->setToolTip(
        "Digital adjustment made to the input video by adding to the red component.  (0-255)");
    cwnAdjGBrightness->setToolTip(
        "Digital adjustment made to the input video by adding to the green component.  (0-255)");
    cwnAdjBBrightness->setToolTip(
        "Digital adjustment made to the input video by adding to the blue component.  (0-255)");
}

namespace {

// The page's fields of one connection window, owned by that window: every visit of the page in
// the window finds them again, another window has its own, and they go with their window.
class AdjustPageFields : public QObject {
  public:
    explicit AdjustPageFields(QObject* window) : QObject(window) { setObjectName(kObjectName); }
    static constexpr const char* kObjectName = "frmZR4Adjust fields";
    const std::shared_ptr<frmZR4Adjust::Fields> fields = std::make_shared<frmZR4Adjust::Fields>();
};

} // namespace

std::shared_ptr<frmZR4Adjust::Fields> AdjustPageFieldsOf(frmZR4ModuleWizard& window) {
    auto* held = dynamic_cast<AdjustPageFields*>(
        window.findChild<QObject*>(AdjustPageFields::kObjectName, Qt::FindDirectChildrenOnly));
    if (!held)
        held = new AdjustPageFields(&window);
    return held->fields;
}

std::unique_ptr<QDialog> CreateAdjustPage() {
    frmZR4ModuleWizard* window = MainWindow() ? MainWindow()->ActiveConnection() : nullptr;
    // Without a connection window the page refuses to open (its constructor says so).
    return std::make_unique<frmZR4Adjust>(window ? AdjustPageFieldsOf(*window) : nullptr);
}

} // namespace zr4
