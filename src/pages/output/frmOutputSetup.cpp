/*
 * Builds and runs the wizard's output-setup page for the current channel: sync source and clock,
 * sync and scan type, composite sync format, electrical format, and the horizontal and vertical
 * timing, each in a progressive and an interlaced panel. The constructor builds the controls,
 * connects their handlers and loads them from the active wizard's module properties. Loading
 * writes through Put, Select, SetCheck and SetListIndex, which block the control's own signal and
 * then call the handler directly, so each write runs its handler once. StoreSettings copies the
 * controls back into the module. Apply, Save, Restore, Previous and Next all store or reload
 * through it.
 */
#include "pages/output/frmOutputSetup.h"

#include "pages/PageContract.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/VesaStandards.h"
#include "model/clsQYModuleProperties.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/CWButton.h"
#include "shell/clsToolTip.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace zr4 {

namespace {

// Error number thrown by CheckState and SetListIndex when a stored flag or list index is out of
// range.
constexpr std::int64_t ErrInvalidPropertyValue = 380;

// Element k of each table is the module keyword for option element k (optSync, optSyncFormat).
// StoreSettings spells the same words inline, so both places must keep the same order.
const char* const kSyncSource[4] = {"CLOCK", "RATIO", "FSYNC", "EXT"};
const char* const kSyncFormat[5] = {"1S1E", "2S1E", "2S2E", "XOR", "AND"};

// Index of the first checked element, or -1 when none is checked. Each array is one exclusive
// QButtonGroup, so at most one is checked.
template <std::size_t N> int Selected(QRadioButton* const (&group)[N]) {
    for (std::size_t k = 0; k < N; ++k)
        if (group[k]->isChecked())
            return static_cast<int>(k);
    return -1;
}

// The element of an option array that a table value names; a value without an element is the
// missing-element error.
template <std::size_t N> QRadioButton* Element(QRadioButton* const (&group)[N], int index) {
    if (index < 0 || index >= static_cast<int>(N))
        throw ZrError(ErrNoControlElement,
                      "Control array element '" + std::to_string(index) + "' doesn't exist");
    return group[index];
}

// Exact, case-sensitive match. A text matching no word gives -1, which LoadControls' option helper
// takes as "leave the selection as it is".
template <std::size_t N> int KeywordIndex(const std::string& text, const char* const (&words)[N]) {
    for (std::size_t k = 0; k < N; ++k)
        if (text == words[k])
            return static_cast<int>(k);
    return -1;
}

// The state a stored flag gives a check box: 0 clear, 1 ticked, 2 greyed.
int CheckState(const std::string& text) {
    // Any value outside 0..2, for example "3", throws the invalid-property error, which ends the
    // load.
    const int state = CInt(Val(text));
    if (state < 0 || state > 2)
        throw ZrError(ErrInvalidPropertyValue, "Invalid property value");
    return state;
}

// Only 1 and 2 have their own states; CheckState has already limited the input to 0..2.
Qt::CheckState ToQt(int state) {
    return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Inverse of ToQt, used when StoreSettings writes a flag back as "0", "1" or "2".
int FromQt(Qt::CheckState state) {
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// Conversions back and forth between µs and pixels come back off in the last bits of a
// double; values that agree to 12 significant digits count as equal, so such chains settle.
bool SameValue(double a, double b) {
    // Example: 10 and 10.000000000001 differ by about 1e-12, inside the bound of about 1e-11, so
    // they are equal. Zero only equals an exact zero, because the bound then shrinks to the other
    // value times 1e-12.
    return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

// The controls must exist before the board-state tracking and handlers reference them. Form_Load
// runs last, so the page opens filled from the module. FollowBoardState is given m_DataChanged and
// SetSynced as the page's change flag and synced-state callback.
frmOutputSetup::frmOutputSetup(QWidget* parent) : QDialog(parent) {
    BuildForm();
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    FollowBoardState(*this, m_DataChanged, [this](bool s) { SetSynced(s); });
    ConnectHandlers();
    Form_Load();
}

frmOutputSetup::~frmOutputSetup() = default;

// The wizard, its module and the channel are looked up afresh on every call, so the page always
// works on whichever channel is current at the moment.
frmZR4ModuleWizard& frmOutputSetup::Window() const {
    return ActiveWizard();
}

clsQYModuleProperties& frmOutputSetup::Module() const {
    return Window().Moduleinfo;
}

int frmOutputSetup::Channel() const {
    return ProgramState().CurrentChannel;
}

// ---------------------------------------------------------------------------------------------
// Building the form

CWNumEdit* frmOutputSetup::AddEdit(const NumEditSpec& shape) {
    // Registering the edit in m_Controls is what lets ConnectHandlers connect its ValueChanged
    // signal later.
    CWNumEdit* e = NewNumEdit(this, shape);
    m_Controls.push_back(e);
    return e;
}

namespace {

// The vertical lengths in lines, which the interlaced formats give in halves.
const NumEditSpec kHalfLines{.step = 0.5, .page = 1};

// The button is recorded in the control list too. ConnectHandlers connects radio buttons through
// their option arrays, not through this list.
QRadioButton* Radio(const QString& caption, QWidget* parent, std::vector<QWidget*>& controls) {
    auto* b = new QRadioButton(caption, parent);
    controls.push_back(b);
    return b;
}

// Caption in column 0, edit in column 1, unit in column 2 only when one is given. The optional
// out-pointer receives the caption label so the caller can restyle it.
void Row(QGridLayout* grid, int row, const QString& caption, QWidget* edit, const QString& unit,
         QLabel** label = nullptr) {
    auto* l = new QLabel(caption);
    grid->addWidget(l, row, 0);
    grid->addWidget(edit, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit), row, 2);
    if (label)
        *label = l;
}

} // namespace

// Creates every control and its layout. Each control is added to m_Controls, and every option
// array gets element 0 checked as its starting state.
void frmOutputSetup::BuildForm() {
    setWindowTitle("Step #2:  Output Setup");
    std::vector<QWidget*>& c = m_Controls;

    // Output sync.
    fraMasterSync = new QGroupBox("Output Sync", this);
    c.push_back(fraMasterSync);
    auto* syncLayout = new QVBoxLayout(fraMasterSync);
    const char* const syncCaptions[4] = {"Internal Clock", "Frame Ratio", "Frame Sync", "External Sync"};
    for (int k = 0; k < 4; ++k) {
        optSync[k] = Radio(syncCaptions[k], fraMasterSync, c);
        syncLayout->addWidget(optSync[k]);
    }
    fraClock = new QGroupBox(fraMasterSync);
    c.push_back(fraClock);
    auto* clockGrid = new QGridLayout(fraClock);
    // The two elements have no captions; their rows give the meaning. Element 1 sits beside the
    // pixel clock and element 0 beside the line time, matching "PCLK" and "LINE" in the module.
    optLineTimeOrPixelClock[0] = Radio(QString(), fraClock, c);
    optLineTimeOrPixelClock[1] = Radio(QString(), fraClock, c);
    // The clock, times and rates always show their full count of decimals.
    cwnPixelClock = AddEdit({.format = "0.0000"});
    cwnLineTime = AddEdit({.format = "0.000"});
    clockGrid->addWidget(new QLabel("Pixel Clock"), 0, 0);
    clockGrid->addWidget(cwnPixelClock, 0, 1);
    clockGrid->addWidget(new QLabel("MHz"), 0, 2);
    clockGrid->addWidget(optLineTimeOrPixelClock[1], 0, 3);
    clockGrid->addWidget(new QLabel("Line Time"), 1, 0);
    clockGrid->addWidget(cwnLineTime, 1, 1);
    clockGrid->addWidget(new QLabel("µs"), 1, 2);
    clockGrid->addWidget(optLineTimeOrPixelClock[0], 1, 3);
    // The clock and the frame ratio take turns in one place, which holds its room for the wider
    // of the two: choosing the sync source moves nothing else on the page.
    auto* sourcePlace = new QGridLayout;
    syncLayout->addLayout(sourcePlace);
    fraFrameRatio = new QGroupBox(fraMasterSync);
    c.push_back(fraFrameRatio);
    auto* ratioGrid = new QGridLayout(fraFrameRatio);
    cwnInFrames = AddEdit({.maximum = 255});
    cwnOutFrames = AddEdit({.maximum = 255});
    Row(ratioGrid, 0, "In Frames", cwnInFrames, QString());
    Row(ratioGrid, 1, "Out Frames", cwnOutFrames, QString());
    for (QGroupBox* frame : {fraClock, fraFrameRatio}) {
        QSizePolicy policy = frame->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        frame->setSizePolicy(policy);
        sourcePlace->addWidget(frame, 0, 0);
    }
    fraFrameRatio->hide();

    // Sync type, scan type, composite format.
    fraOutputSyncType = new QGroupBox("Output Sync Type", this);
    c.push_back(fraOutputSyncType);
    auto* syncTypeLayout = new QVBoxLayout(fraOutputSyncType);
    optOutputSyncType[0] = Radio("H && V", fraOutputSyncType, c);
    optOutputSyncType[1] = Radio("Composite (on H)", fraOutputSyncType, c);
    syncTypeLayout->addWidget(optOutputSyncType[0]);
    syncTypeLayout->addWidget(optOutputSyncType[1]);

    fraOutputScanType = new QGroupBox("Output Scan Type", this);
    c.push_back(fraOutputScanType);
    auto* scanLayout = new QVBoxLayout(fraOutputScanType);
    optOutputScanType[0] = Radio("Progressive", fraOutputScanType, c);
    optOutputScanType[1] = Radio("Interlaced", fraOutputScanType, c);
    scanLayout->addWidget(optOutputScanType[0]);
    scanLayout->addWidget(optOutputScanType[1]);

    fraCompSyncFormat = new QGroupBox("Composite Sync Format", this);
    c.push_back(fraCompSyncFormat);
    auto* formatLayout = new QVBoxLayout(fraCompSyncFormat);
    const char* const formatCaptions[5] = {"1x Serr, 1x Eq", "2x Serr, 1x Eq", "2x Serr, 2x Eq", "XOR",
                                           "AND"};
    for (int k = 0; k < 5; ++k) {
        optSyncFormat[k] = Radio(formatCaptions[k], fraCompSyncFormat, c);
        formatLayout->addWidget(optSyncFormat[k]);
    }

    // Electrical format.
    fraOutputElectrical = new QGroupBox("Output Electrical", this);
    c.push_back(fraOutputElectrical);
    auto* elecLayout = new QGridLayout(fraOutputElectrical);
    optVideo[0] = Radio("Parallel", fraOutputElectrical, c);
    optVideo[1] = Radio("LVDS", fraOutputElectrical, c);
    chkDualPixel = new QCheckBox("Dual Pixel", fraOutputElectrical);
    chkDacUsed = new QCheckBox("Dac Used", fraOutputElectrical);
    c.push_back(chkDualPixel);
    c.push_back(chkDacUsed);
    elecLayout->addWidget(optVideo[0], 0, 0);
    elecLayout->addWidget(optVideo[1], 1, 0);
    elecLayout->addWidget(chkDualPixel, 0, 1);
    elecLayout->addWidget(chkDacUsed, 1, 1);
    fraClockEdge = new QGroupBox("Clock && Data", fraOutputElectrical);
    c.push_back(fraClockEdge);
    auto* edgeGrid = new QGridLayout(fraClockEdge);
    optClockEdge[0] = Radio("Falling Edge", fraClockEdge, c);
    optClockEdge[1] = Radio("Rising Edge", fraClockEdge, c);
    cwnClockSkew = AddEdit({.maximum = 15});
    edgeGrid->addWidget(optClockEdge[0], 0, 0);
    edgeGrid->addWidget(optClockEdge[1], 1, 0);
    Row(edgeGrid, 2, "Skew", cwnClockSkew, QString(), &lblSkew);
    // The electrical frames stand one above the other, so that the column stays narrow.
    elecLayout->addWidget(fraClockEdge, 2, 0, 1, 2);
    fraLVDSMapping = new QGroupBox("Data Mapping", fraOutputElectrical);
    c.push_back(fraLVDSMapping);
    auto* mapLayout = new QVBoxLayout(fraLVDSMapping);
    const char* const mapCaptions[4] = {"Normal (SPWG)", "LDI", "Reserved", "Green Mono to Grayscale"};
    for (int k = 0; k < 4; ++k) {
        optLVDSMapping[k] = Radio(mapCaptions[k], fraLVDSMapping, c);
        mapLayout->addWidget(optLVDSMapping[k]);
    }
    // Mapping elements 2 and 3 stay hidden. Loading only selects elements 0 and 1, and
    // StoreSettings only writes a mapping for those two.
    optLVDSMapping[2]->hide();
    optLVDSMapping[3]->hide();
    chkGreenToGray = new QCheckBox("Green to Grayscale", fraLVDSMapping);
    chk6BitDither = new QCheckBox("6 bit dithered", fraLVDSMapping);
    c.push_back(chkGreenToGray);
    c.push_back(chk6BitDither);
    mapLayout->addWidget(chkGreenToGray);
    mapLayout->addWidget(chk6BitDither);
    elecLayout->addWidget(fraLVDSMapping, 3, 0, 1, 2);

    // Progressive panel.
    fraProgressive = new QGroupBox("Output Timing Parameters", this);
    c.push_back(fraProgressive);
    auto* progLayout = new QGridLayout(fraProgressive);
    cmbVesaStandard = new QComboBox(fraProgressive);
    c.push_back(cmbVesaStandard);
    progLayout->addWidget(new QLabel("Standards:"), 0, 0);
    progLayout->addWidget(cmbVesaStandard, 0, 1);
    fraHorizontal = new QGroupBox("Horizontal", fraProgressive);
    c.push_back(fraHorizontal);
    auto* hGrid = new QGridLayout(fraHorizontal);
    optHSync[0] = Radio("Negative", fraHorizontal, c);
    optHSync[1] = Radio("Positive", fraHorizontal, c);
    // Positive (element 1) is placed left of Negative (element 0). The element index, not the
    // position, is what is stored as "1" or "0".
    hGrid->addWidget(optHSync[1], 0, 0);
    hGrid->addWidget(optHSync[0], 0, 1);
    cwnHTotal = AddEdit({});
    cwnHActive = AddEdit({});
    cwnHPulseWidth = AddEdit({});
    cwnHBackPorch = AddEdit({});
    cwnHFrontPorch = AddEdit({});
    Row(hGrid, 1, "Total", cwnHTotal, "pixels");
    Row(hGrid, 2, "Active", cwnHActive, "pixels");
    Row(hGrid, 3, "Pulse Width", cwnHPulseWidth, "pixels");
    Row(hGrid, 4, "Back Porch", cwnHBackPorch, "pixels");
    QLabel* hFrontCaption = nullptr;
    Row(hGrid, 5, "Front Porch", cwnHFrontPorch, QString(), &hFrontCaption);
    auto* hFrontUnit = new QLabel("pixels");
    hGrid->addWidget(hFrontUnit, 5, 2);
    // The porch is derived: its caption and unit are shown disabled to say so.
    hFrontCaption->setEnabled(false);
    hFrontUnit->setEnabled(false);
    // Read-only: the value arrives only through Put, as a result derived from the other horizontal
    // values.
    cwnHFrontPorch->setReadOnly(true);
    // Spare width goes after the units, so that the edits keep the width their values need.
    hGrid->setColumnStretch(3, 1);
    progLayout->addWidget(fraHorizontal, 1, 0, 1, 2);
    fraVertical = new QGroupBox("Vertical", fraProgressive);
    c.push_back(fraVertical);
    auto* vGrid = new QGridLayout(fraVertical);
    optVSync[0] = Radio("Negative", fraVertical, c);
    optVSync[1] = Radio("Positive", fraVertical, c);
    vGrid->addWidget(optVSync[1], 0, 0);
    vGrid->addWidget(optVSync[0], 0, 1);
    cwnVTotal = AddEdit({});
    cwnVActive = AddEdit({});
    // The vertical pulse, back porch and front porch step in half lines. Total and active stay
    // whole.
    cwnVPulseWidth = AddEdit(kHalfLines);
    cwnVBackPorch = AddEdit(kHalfLines);
    cwnVFrontPorch = AddEdit(kHalfLines);
    Row(vGrid, 1, "Total", cwnVTotal, "lines");
    Row(vGrid, 2, "Active", cwnVActive, "lines");
    Row(vGrid, 3, "Pulse Width", cwnVPulseWidth, "lines");
    Row(vGrid, 4, "Back Porch", cwnVBackPorch, "lines");
    QLabel* vFrontCaption = nullptr;
    Row(vGrid, 5, "Front Porch", cwnVFrontPorch, QString(), &vFrontCaption);
    auto* vFrontUnit = new QLabel("lines");
    vGrid->addWidget(vFrontUnit, 5, 2);
    vFrontCaption->setEnabled(false);
    vFrontUnit->setEnabled(false);
    cwnVFrontPorch->setReadOnly(true);
    vGrid->setColumnStretch(3, 1);
    progLayout->addWidget(fraVertical, 1, 2, 1, 2);
    // The format prints a literal " Hz" after one decimal.
    cwnFrameRate = AddEdit({.format = "0.0\" Hz\""});
    progLayout->addWidget(new QLabel("Frame Rate"), 2, 0);
    progLayout->addWidget(cwnFrameRate, 2, 1, Qt::AlignLeft);

    // Interlaced or composite panel.
    fraInterlaced = new QGroupBox("Output Timing Parameters", this);
    c.push_back(fraInterlaced);
    auto* intLayout = new QGridLayout(fraInterlaced);
    cmbVesaStandardInt = new QComboBox(fraInterlaced);
    c.push_back(cmbVesaStandardInt);
    intLayout->addWidget(new QLabel("Standards:"), 0, 0);
    intLayout->addWidget(cmbVesaStandardInt, 0, 1);
    fraHorizontalInt = new QGroupBox("Horizontal", fraInterlaced);
    c.push_back(fraHorizontalInt);
    auto* hiGrid = new QGridLayout(fraHorizontalInt);
    optHSyncInt[0] = Radio("Negative", fraHorizontalInt, c);
    optHSyncInt[1] = Radio("Positive", fraHorizontalInt, c);
    hiGrid->addWidget(optHSyncInt[1], 0, 0);
    hiGrid->addWidget(optHSyncInt[0], 0, 1);
    cwnHTotalInt = AddEdit({});
    cwnHActiveInt = AddEdit({});
    // Each composite timing has a pixel edit and a µs twin. LoadControls fills the twin as pixels
    // divided by the clock in MHz; for example, 100 pixels at 25 MHz show as 4.000 µs.
    cwnHFrontPorchIntPixel = AddEdit({});
    cwnHFrontPorchInt = AddEdit({.format = "0.000"});
    cwnHSPulseWidthPixel = AddEdit({});
    cwnHSPulseWidth = AddEdit({.format = "0.000"});
    cwnEQPulseWidthPixel = AddEdit({});
    cwnEQPulseWidth = AddEdit({.format = "0.000"});
    cwnFSPulseWidthPixel = AddEdit({});
    cwnFSPulseWidth = AddEdit({.format = "0.000"});
    Row(hiGrid, 1, "Total", cwnHTotalInt, "pixels");
    Row(hiGrid, 2, "Active", cwnHActiveInt, "pixels");
    Row(hiGrid, 3, "Front Porch", cwnHFrontPorchIntPixel, "pixels");
    hiGrid->addWidget(cwnHFrontPorchInt, 3, 3);
    hiGrid->addWidget(new QLabel("µs"), 3, 4);
    Row(hiGrid, 4, "LS Pulse Width", cwnHSPulseWidthPixel, "pixels");
    hiGrid->addWidget(cwnHSPulseWidth, 4, 3);
    hiGrid->addWidget(new QLabel("µs"), 4, 4);
    Row(hiGrid, 5, "EQ Pulse Width", cwnEQPulseWidthPixel, "pixels", &lblEQPulseWidth);
    hiGrid->addWidget(cwnEQPulseWidth, 5, 3);
    hiGrid->addWidget(new QLabel("µs"), 5, 4);
    Row(hiGrid, 6, "FS Pulse Width", cwnFSPulseWidthPixel, "pixels", &lblFSPulseWidth);
    hiGrid->addWidget(cwnFSPulseWidth, 6, 3);
    hiGrid->addWidget(new QLabel("µs"), 6, 4);
    intLayout->addWidget(fraHorizontalInt, 1, 0, 1, 2);
    fraVerticalInt = new QGroupBox("Vertical", fraInterlaced);
    c.push_back(fraVerticalInt);
    auto* viLayout = new QVBoxLayout(fraVerticalInt);
    fraVerticalFrame = new QGroupBox("Frame", fraVerticalInt);
    c.push_back(fraVerticalFrame);
    auto* frameGrid = new QGridLayout(fraVerticalFrame);
    cwnVTotalInt = AddEdit({});
    cwnVActiveInt = AddEdit({});
    Row(frameGrid, 0, "Total", cwnVTotalInt, "lines");
    Row(frameGrid, 1, "Active", cwnVActiveInt, "lines");
    viLayout->addWidget(fraVerticalFrame);
    fraFirstField = new QGroupBox("First Field", fraVerticalInt);
    c.push_back(fraFirstField);
    auto* fieldGrid = new QGridLayout(fraFirstField);
    cwnFrontPorchInt = AddEdit(kHalfLines);
    cwnVSPulseWidth = AddEdit(kHalfLines);
    cwnEqPulseBefore = AddEdit(kHalfLines);
    cwnEqPulseAfter = AddEdit(kHalfLines);
    Row(fieldGrid, 0, "Front Porch", cwnFrontPorchInt, "lines");
    Row(fieldGrid, 1, "VS Pulse Width", cwnVSPulseWidth, "lines");
    Row(fieldGrid, 2, "Eq Pulses Before", cwnEqPulseBefore, "lines", &lblEQPulseBefore);
    Row(fieldGrid, 3, "Eq Pulses After", cwnEqPulseAfter, "lines", &lblEQPulsesAfter);
    viLayout->addWidget(fraFirstField);
    auto* vPol = new QHBoxLayout;
    optVSyncInt[0] = Radio("Negative", fraVerticalInt, c);
    optVSyncInt[1] = Radio("Positive", fraVerticalInt, c);
    vPol->addWidget(optVSyncInt[1]);
    vPol->addWidget(optVSyncInt[0]);
    viLayout->addLayout(vPol);
    intLayout->addWidget(fraVerticalInt, 1, 2, 1, 2);
    cwnFrameRateInt = AddEdit({.format = "0.0\" Hz\""});
    intLayout->addWidget(new QLabel("Frame Rate"), 2, 0);
    intLayout->addWidget(cwnFrameRateInt, 2, 1, Qt::AlignLeft);
    // Starts hidden beside the progressive panel. Form_Load's ShowTimingPanel chooses which panel
    // is shown from the loaded scan and sync type.
    fraInterlaced->hide();

    // Buttons.
    cmdApply = new QPushButton("Apply", this);
    cmdSave = new QPushButton("Save", this);
    cmdRestore = new QPushButton("Restore", this);
    cmdPrevious = new QPushButton("< Previous", this);
    cmdNext = new QPushButton("Next >", this);
    for (QPushButton* b : {cmdApply, cmdSave, cmdRestore, cmdPrevious, cmdNext})
        c.push_back(b);
    cmdSave->setEnabled(false);

    // Each option array is one exclusive group, wherever its elements stand.
    auto group = [this](QRadioButton* const* elements, int count) {
        auto* g = new QButtonGroup(this);
        for (int k = 0; k < count; ++k)
            g->addButton(elements[k], k);
    };
    group(optSync, 4);
    group(optLineTimeOrPixelClock, 2);
    group(optOutputSyncType, 2);
    group(optOutputScanType, 2);
    group(optSyncFormat, 5);
    group(optVideo, 2);
    group(optClockEdge, 2);
    group(optLVDSMapping, 4);
    group(optHSync, 2);
    group(optVSync, 2);
    group(optHSyncInt, 2);
    group(optVSyncInt, 2);
    // Element 0 starts checked in every array, so Selected returns an index before any load. A
    // loaded index of 0 then finds its element already checked, and Select returns without running
    // the handler.
    for (QRadioButton* first : {optSync[0], optLineTimeOrPixelClock[0], optOutputSyncType[0],
                                optOutputScanType[0], optSyncFormat[0], optVideo[0], optClockEdge[0],
                                optLVDSMapping[0], optHSync[0], optVSync[0], optHSyncInt[0], optVSyncInt[0]})
        first->setChecked(true);

    // Placement: sync choices on the left, the timing panels (one place, one shown) in the
    // middle, the electrical format on the right.
    auto* left = new QVBoxLayout;
    left->addWidget(fraMasterSync);
    left->addWidget(fraOutputSyncType);
    left->addWidget(fraOutputScanType);
    left->addWidget(fraCompSyncFormat);
    left->addStretch();
    // Both timing panels hold their room while hidden: the one shown takes the same place, and
    // the page keeps its size when the scan or sync type swaps them.
    auto* panels = new QGridLayout;
    for (QGroupBox* panel : {fraProgressive, fraInterlaced}) {
        QSizePolicy policy = panel->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(policy);
        panels->addWidget(panel, 0, 0);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(fraOutputElectrical);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(panels, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdRestore);
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

// Routes every user change into one handler per control kind, each wrapped in Guard so that an
// exception becomes a page error and does not escape the event loop.
void frmOutputSetup::ConnectHandlers() {
    for (QWidget* w : m_Controls) {
        if (auto* e = qobject_cast<CWNumEdit*>(w))
            connect(e, &CWNumEdit::ValueChanged, this,
                    [this, e](double value, double) { Guard([&] { EditChanged(e, value); }); });
    }
    auto options = [this](QRadioButton* const* group, int count) {
        for (int k = 0; k < count; ++k)
            connect(group[k], &QRadioButton::toggled, this, [this, group, k](bool on) {
                if (on)
                    Guard([&] { OptionClicked(group, k); });
            });
    };
    options(optSync, 4);
    options(optLineTimeOrPixelClock, 2);
    options(optOutputSyncType, 2);
    options(optOutputScanType, 2);
    options(optSyncFormat, 5);
    options(optVideo, 2);
    options(optClockEdge, 2);
    options(optLVDSMapping, 4);
    options(optHSync, 2);
    options(optVSync, 2);
    options(optHSyncInt, 2);
    options(optVSyncInt, 2);
    for (QCheckBox* box : {chkDualPixel, chkDacUsed, chkGreenToGray, chk6BitDither})
        connect(box, &QCheckBox::stateChanged, this, [this, box](int) { Guard([&] { CheckClicked(box); }); });
    for (QComboBox* list : {cmbVesaStandard, cmbVesaStandardInt})
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, list](int) { Guard([&] { ListClicked(list); }); });
    // Previous and Next share LeaveStep and differ only in the direction flag.
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { LeaveStep(true); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { LeaveStep(false); });
}

// ---------------------------------------------------------------------------------------------
// Writes that raise the handlers, and error reporting

// The limits of an edit bound what the user types. A value the page writes (one loaded, or one
// derived from others, such as a negative porch from a total smaller than its parts) is held as
// written, for the validation to report (the edit keeps it whole).
void frmOutputSetup::Put(CWNumEdit* edit, double value) {
    // Non-finite values, such as a rate divided by a zero time, are dropped and the edit keeps its
    // value.
    if (!std::isfinite(value))
        return;
    const double previous = edit->Value();
    // Equal values within SameValue end here, so derived values that feed each other through µs
    // and pixel conversions stop instead of writing forever.
    if (SameValue(previous, value))
        return;
    {
        // The signal is blocked so that the connected handler does not run as well as the direct
        // call below.
        const QSignalBlocker quiet(edit);
        edit->SetValue(value);
    }
    // The handler runs only if the stored value really moved, and it receives the value the edit
    // holds.
    if (edit->Value() != previous)
        EditChanged(edit, edit->Value());
}

void frmOutputSetup::Select(QRadioButton* const* group, int count, int index) {
    // An out-of-range index throws the missing-element error; an element that is already checked
    // is left alone, with no handler run.
    if (index < 0 || index >= count)
        throw ZrError(ErrNoControlElement,
                      "Control array element '" + std::to_string(index) + "' doesn't exist");
    if (group[index]->isChecked())
        return;
    {
        // Every element is blocked, because checking one also unchecks the previous one and both
        // emit toggled. OptionClicked is then called once, after the blockers are released.
        std::vector<std::unique_ptr<QSignalBlocker>> quiet;
        for (int k = 0; k < count; ++k)
            quiet.push_back(std::make_unique<QSignalBlocker>(group[k]));
        group[index]->setChecked(true);
    }
    OptionClicked(group, index);
}

void frmOutputSetup::SetCheck(QCheckBox* box, int state) {
    const Qt::CheckState wanted = ToQt(state);
    if (box->checkState() == wanted)
        return;
    {
        const QSignalBlocker quiet(box);
        // Tristate is switched on only when a greyed state is wanted, so a plain box does not gain
        // a third state by itself.
        if (wanted == Qt::PartiallyChecked)
            box->setTristate(true);
        box->setCheckState(wanted);
    }
    CheckClicked(box);
}

void frmOutputSetup::SetListIndex(QComboBox* list, int index) {
    // Same index returns before the range test. -1 (no selection) is allowed; anything beyond the
    // list count throws the invalid-property error.
    if (list->currentIndex() == index)
        return;
    if (index < -1 || index >= list->count())
        throw ZrError(ErrInvalidPropertyValue, "Invalid property value");
    {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }
    ListClicked(list);
}

void frmOutputSetup::Trap(const std::function<void()>& body) {
    // Exceptions derived from std::exception go to the page error box. Anything else is not caught
    // here.
    try {
        body();
    } catch (const std::exception& e) {
        EndWithPageError(e);
    }
}

// Guard and Trap do the same thing; Guard is the name used by the signal connections.
void frmOutputSetup::Guard(const std::function<void()>& body) {
    Trap(body);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void frmOutputSetup::SetSynced(bool Synced) {
    // RecordSynced decides whether the state is recorded at all. The buttons only change when the
    // wizard finds a mixer for the channel.
    if (!RecordSynced(Synced, m_Loading, m_DataChanged, m_SyncedWithBox) || !Window().MixerFound(Channel()))
        return;
    ShowSyncedButtons(cmdApply, cmdSave, Synced);
    cmdRestore->setEnabled(true);
}

// Order matters. The synced state is set before m_Loading goes true, the list and tool tips exist
// before values are selected, the external-sync gate runs before loading, and the timing panel is
// picked from the loaded options. Clearing m_DataChanged at the end makes a freshly loaded page
// read as unchanged.
void frmOutputSetup::Form_Load() {
    m_Converting = false;
    SetSynced(Window().SyncedWithBox(Channel()));
    m_Loading = true;
    FillVesaCombo();
    SetToolTipTexts();
    // The wizard's Canceled flag is set to true each time the page loads.
    Window().Canceled = true;
    ExternalSyncGate();
    LoadControls();
    SelectMatchingVesaStandard();
    ShowTimingPanel(optOutputScanType[0]->isChecked(), optOutputSyncType[0]->isChecked());
    m_Loading = false;
    m_DataChanged = false;
}

// Disables the external-sync option on boards whose firmware lacks that input. The test only runs
// while the wizard's communication button is checked. Nothing here enables the option again.
void frmOutputSetup::ExternalSyncGate() {
    frmZR4ModuleWizard& w = Window();
    if (!w.cwbComm->isChecked())
        return;
    // Example: config 4 with revision 0 disables the option; config 4 with revision 1, or config 5
    // with any revision, leaves it enabled.
    const std::int32_t config = HexStatusValue(w.Moduleinfo.FWConfig(Channel()));
    const std::int32_t revision = HexStatusValue(w.Moduleinfo.FWRev(Channel()));
    // Boards before firmware 4.1 have no external sync input.
    if (config < 4 || (config == 4 && revision < 1))
        optSync[3]->setEnabled(false);
}

// Fills the controls from the module for the current channel. The clock is loaded before the line
// time, and the totals before the porches, times and rates derived from them. Several values are
// copied into their twins in the interlaced panel.
void frmOutputSetup::LoadControls() {
    clsQYModuleProperties& m = Module();
    const int c = Channel();
    auto option = [this](QRadioButton* const* group, int count, int index) {
        if (index >= 0)
            Select(group, count, index);
    };

    const std::string source = m.SyncSource(c);
    option(optSync, 4, KeywordIndex(source, kSyncSource));
    SetCheck(chkDualPixel, CheckState(m.OutputDualPixel(c)));
    SetCheck(chk6BitDither, CheckState(m.Output6BitDither(c)));
    const std::string held = m.OutputLineTimeOrPixelClock(c);
    // "LINE" selects element 0 and "PCLK" element 1. Any other text leaves the selection
    // unchanged.
    option(optLineTimeOrPixelClock, 2, held == "LINE" ? 0 : held == "PCLK" ? 1 : -1);
    Put(cwnInFrames, Val(m.OutputInFrames(c)));
    Put(cwnOutFrames, Val(m.OutputOutFrames(c)));
    if (source == "RATIO") {
        // A frame-ratio clock that cannot be worked out (no input timing yet, In Frames 0) leaves
        // the clock the module gives: the page opens, and its validation says what is missing.
        try {
            Put(cwnPixelClock,
                FrameRatioPixelClock(CLng(Val(m.OutputVTotal(c))), CLng(Val(m.OutputHTotal(c)))));
        } catch (const ZrError&) {
            try {
                Put(cwnPixelClock, Val(m.OutputPixelClock(c)));
            } catch (const ZrError&) {
                // Not even the module can give one: the edit keeps its value.
            }
        }
    } else {
        Put(cwnPixelClock, Val(m.OutputPixelClock(c)));
    }
    UpdateTimeUnitSteps();

    const std::string video = m.OutputVideoType(c);
    option(optVideo, 2, video == "PARALLEL" ? 0 : video == "LVDS" ? 1 : -1);
    const std::string mapping = m.OutputLVDSMapping(c);
    // A mapping that is not numeric raises a type mismatch and stops the load.
    if (!IsNumeric(mapping))
        RaiseTypeMismatch();
    const double map = CDbl(mapping);
    // Values 0 and 1 give element 0 and values 2 and 3 give element 1, both without grey
    // conversion. 7 and 6 give the same elements with grey conversion on. Any other number leaves
    // both controls as they were. StoreSettings writes back only 0, 2, 7 or 6.
    if (map == 0 || map == 1 || map == 2 || map == 3) {
        Select(optLVDSMapping, 4, map < 2 ? 0 : 1);
        SetCheck(chkGreenToGray, 0);
    } else if (map == 7 || map == 6) {
        Select(optLVDSMapping, 4, map == 7 ? 0 : 1);
        SetCheck(chkGreenToGray, 1);
    }
    const std::string edge = m.OutputClockEdge(c);
    option(optClockEdge, 2, edge == "0" ? 0 : edge == "1" ? 1 : -1);
    Put(cwnClockSkew, Val(m.OutputClockSkew(c)));
    SetCheck(chkDacUsed, CheckState(m.OutputDacUsed(c)));

    Put(cwnVTotal, Val(m.OutputVTotal(c)));
    Put(cwnVTotalInt, cwnVTotal->Value());
    Put(cwnVActive, Val(m.OutputVActive(c)));
    Put(cwnVActiveInt, cwnVActive->Value());
    Put(cwnVPulseWidth, Val(m.OutputVPulseWidth(c)));
    Put(cwnVSPulseWidth, cwnVPulseWidth->Value());
    Put(cwnVBackPorch, Val(m.OutputVBackPorch(c)));
    // The vertical front porch is derived from whole-line values: each edit passes through CInt
    // before CalcFrontPorch, so a half-line pulse or back porch is rounded first.
    std::int16_t porch = 0;
    CalcFrontPorch(CInt(cwnVTotal->Value()), CInt(cwnVActive->Value()), CInt(cwnVPulseWidth->Value()),
                   CInt(cwnVBackPorch->Value()), porch);
    Put(cwnVFrontPorch, porch);
    Put(cwnFrontPorchInt, cwnVFrontPorch->Value());
    Put(cwnEqPulseBefore, Val(m.OutputEQPulsesBefore(c)));
    Put(cwnEqPulseAfter, Val(m.OutputEQPulsesAfter(c)));
    const std::string vpol = m.OutputVPolarity(c);
    option(optVSync, 2, vpol == "0" ? 0 : vpol == "1" ? 1 : -1);

    Put(cwnHTotal, Val(m.OutputHTotal(c)));
    Put(cwnHTotalInt, cwnHTotal->Value());
    Put(cwnHActive, Val(m.OutputHActive(c)));
    Put(cwnHActiveInt, cwnHActive->Value());
    // A scaled picture wider than the output no longer fits: it is made to span the output,
    // and the content page has to be looked at again.
    const int a = c * 2;
    if (Val(m.ScaledAOIHOffset(a)) + Val(m.ScaledAOIHSize(a)) > cwnHActive->Value()) {
        m.OutputContentValid(c, false);
        m.ScaledAOIHOffset(a, "0");
        m.ScaledAOIHSize(a, NumText(cwnHActive->Value()));
    }
    Put(cwnHPulseWidth, Val(m.OutputHPulseWidth(c)));
    Put(cwnHSPulseWidthPixel, cwnHPulseWidth->Value());
    Put(cwnHBackPorch, Val(m.OutputHBackPorch(c)));
    // The interlaced front porch in pixels is what the total leaves over. For example, 800 - 640 -
    // 96 - 48 = 16 pixels.
    Put(cwnHFrontPorchIntPixel,
        cwnHTotal->Value() - cwnHActive->Value() - cwnHPulseWidth->Value() - cwnHBackPorch->Value());
    Put(cwnHFrontPorch, HorizontalFrontPorch());
    Put(cwnEQPulseWidthPixel, Val(m.OutputEQPulseWidth(c)));
    Put(cwnFSPulseWidthPixel, Val(m.OutputFSPulseWidth(c)));
    // The clock is in MHz, so pixels divided by the clock give µs. For example, 800 / 25.175 ≈
    // 31.778 µs per line.
    const double clock = cwnPixelClock->Value();
    if (clock != 0)
        Put(cwnLineTime, cwnHTotal->Value() / clock);
    // For example, 1e6 / (525 × 31.778) ≈ 59.9 Hz. Both factors are checked for zero first, and a
    // zero leaves the rate as it was.
    if (cwnVTotal->Value() != 0 && cwnLineTime->Value() != 0)
        Put(cwnFrameRate, 1000000.0 / (cwnVTotal->Value() * cwnLineTime->Value()));
    // The interlaced rate copies the progressive one even when that rate was not recomputed above.
    Put(cwnFrameRateInt, cwnFrameRate->Value());
    if (clock != 0) {
        Put(cwnHFrontPorchInt, cwnHFrontPorchIntPixel->Value() / clock);
        Put(cwnHSPulseWidth, cwnHSPulseWidthPixel->Value() / clock);
        Put(cwnEQPulseWidth, cwnEQPulseWidthPixel->Value() / clock);
        Put(cwnFSPulseWidth, cwnFSPulseWidthPixel->Value() / clock);
    }
    const std::string hpol = m.OutputHPolarity(c);
    option(optHSync, 2, hpol == "0" ? 0 : hpol == "1" ? 1 : -1);
    const std::string dcs = m.OutputDCSEnabled(c);
    // DCS "0" is H && V sync and "1" is composite.
    option(optOutputSyncType, 2, dcs == "0" ? 0 : dcs == "1" ? 1 : -1);
    const std::string scan = m.OutputScanType(c);
    option(optOutputScanType, 2, scan == "PROG" ? 0 : scan == "INT" ? 1 : -1);
    option(optSyncFormat, 5, KeywordIndex(m.OutputSyncFormat(c), kSyncFormat));
}

// Writes every control back into the module for the current channel, clipping the scaled area to
// the new active size, then passes the synced state and any change on to the wizard. An empty
// selection is written as an empty keyword, except for the video type and LVDS mapping, which are
// only written when selected.
void frmOutputSetup::StoreSettings() {
    clsQYModuleProperties& m = Module();
    const int c = Channel();
    auto text = [](int index, std::initializer_list<const char*> words) -> std::string {
        if (index < 0 || index >= static_cast<int>(words.size()))
            return "";
        return *(words.begin() + index);
    };
    auto number = [](const CWNumEdit* e) { return NumText(e->Value()); };
    auto flag = [](const QCheckBox* b) { return std::to_string(FromQt(b->checkState())); };

    m.SyncSource(c, text(Selected(optSync), {"CLOCK", "RATIO", "FSYNC", "EXT"}));
    m.OutputScanType(c, text(Selected(optOutputScanType), {"PROG", "INT"}));
    m.OutputDualPixel(c, flag(chkDualPixel));
    m.Output6BitDither(c, flag(chk6BitDither));
    if (const int v = Selected(optVideo); v >= 0)
        m.OutputVideoType(c, v == 0 ? "PARALLEL" : "LVDS");
    // Only a fully ticked box counts; a greyed box stores the mapping without grey conversion.
    const bool gray = chkGreenToGray->checkState() == Qt::Checked;
    if (const int map = Selected(optLVDSMapping); map == 0)
        m.OutputLVDSMapping(c, gray ? "7" : "0");
    else if (map == 1)
        m.OutputLVDSMapping(c, gray ? "6" : "2");
    m.OutputClockEdge(c, text(Selected(optClockEdge), {"0", "1"}));
    m.OutputClockSkew(c, number(cwnClockSkew));
    m.OutputDacUsed(c, flag(chkDacUsed));
    m.OutputPixelClock(c, number(cwnPixelClock));
    m.OutputInFrames(c, number(cwnInFrames));
    m.OutputOutFrames(c, number(cwnOutFrames));
    m.OutputVTotal(c, number(cwnVTotal));
    m.OutputVActive(c, number(cwnVActive));
    // The clip runs right after the active size is written, with the value just stored.
    ClipScaledArea(true, cwnVActive->Value());
    m.OutputVPulseWidth(c, number(cwnVPulseWidth));
    m.OutputVBackPorch(c, number(cwnVBackPorch));
    m.OutputVPolarity(c, text(Selected(optVSync), {"0", "1"}));
    m.OutputHTotal(c, number(cwnHTotal));
    m.OutputHActive(c, number(cwnHActive));
    ClipScaledArea(false, cwnHActive->Value());
    m.OutputHPulseWidth(c, number(cwnHPulseWidth));
    m.OutputHBackPorch(c, number(cwnHBackPorch));
    m.OutputHPolarity(c, text(Selected(optHSync), {"0", "1"}));
    m.OutputSyncFormat(c, text(Selected(optSyncFormat), {"1S1E", "2S1E", "2S2E", "XOR", "AND"}));
    // Only element 1 writes "1"; any other state writes "0".
    m.OutputDCSEnabled(c, optOutputSyncType[1]->isChecked() ? "1" : "0");
    m.OutputEQPulsesBefore(c, number(cwnEqPulseBefore));
    m.OutputEQPulsesAfter(c, number(cwnEqPulseAfter));
    m.OutputEQPulseWidth(c, number(cwnEQPulseWidthPixel));
    m.OutputFSPulseWidth(c, number(cwnFSPulseWidthPixel));
    m.OutputLineTimeOrPixelClock(c, text(Selected(optLineTimeOrPixelClock), {"LINE", "PCLK"}));
    // Any list entry other than "Custom" names OutputVesaStandards()[index - 1], so the list is
    // offset by one against that table.
    if (cmbVesaStandard->currentText() == "Custom")
        m.OutputVesaStandard(c, "Custom");
    else
        m.OutputVesaStandard(c, OutputVesaStandards()[cmbVesaStandard->currentIndex() - 1].Name);

    frmZR4ModuleWizard& w = Window();
    w.SyncedWithBox(c, m_SyncedWithBox);
    // The wizard hears of a change only when the page recorded one since its last load.
    if (m_DataChanged)
        w.DataChanged();
}

// An area of interest that now ends beyond the active output is reset to the whole output in
// that direction; the content page must then be validated again before the channel applies.
void frmOutputSetup::ClipScaledArea(bool vertical, double active) {
    clsQYModuleProperties& m = Module();
    const int c = Channel();
    const int a = c * 2;
    const double end = vertical ? Val(m.ScaledAOIVOffset(a)) + Val(m.ScaledAOIVSize(a))
                                : Val(m.ScaledAOIHOffset(a)) + Val(m.ScaledAOIHSize(a));
    // Written as !(end > active) so that a NaN end also returns without touching the area.
    if (!(end > active))
        return;
    m.OutputContentValid(c, false);
    if (vertical) {
        m.ScaledAOIVOffset(a, "0");
        m.ScaledAOIVSize(a, NumText(active));
    } else {
        m.ScaledAOIHOffset(a, "0");
        m.ScaledAOIHSize(a, NumText(active));
    }
}

// Settings are stored first so the validation sees what is on screen. Any validation text is shown
// and stops the apply, leaving the module holding the stored but unapplied values.
void frmOutputSetup::cmdApply_Click() {
    try {
        StoreSettings();
        const int c = Channel();
        const std::string problems = Module().ValidateOutputSetup(c);
        if (!problems.empty()) {
            UI().MsgBox(QString::fromStdString(problems));
            return;
        }
        // The shared apply step reports its synced result back through SetSynced.
        ApplyAndRecord(Window(), c, m_SyncedWithBox, [this](bool s) { SetSynced(s); });
    } catch (const std::exception& e) {
        EndWithPageError(e);
    }
}

// This page also reports failures other than the board's own (the page error box shows them as error 51),
// so Trap stays around the shared steps.
void frmOutputSetup::cmdSave_Click() {
    Trap([this] { SavePage(Window(), Channel(), [](const ZrError& e) { EndWithPageError(e); }); });
}

void frmOutputSetup::cmdRestore_Click() {
    Trap([this] {
        // Form_Load is passed as the reload step, so the controls are refilled from the restored
        // module.
        RestorePage(
            Window(), Channel(), [this] { Form_Load(); }, [](const ZrError& e) { EndWithPageError(e); });
    });
}

void frmOutputSetup::LeaveStep(bool GoBack) {
    // A failure while the page is left is reported like any other, and the page stays open.
    Trap([this, GoBack] {
        // The stored-then-validated text decides whether the page may be left; cmdApply treats an
        // empty text from the same validation as no problems.
        LeavePageStep(
            *this, Window(), GoBack,
            [this] {
                StoreSettings();
                return Module().ValidateOutputSetup(Channel());
            },
            [](const ZrError& e) { EndWithPageError(e); });
    });
}

} // namespace zr4
