#include "pages/input/frmCaptureTimingSetup.h"

#include "pages/FlagScope.h"
#include "pages/PageContract.h"
#include "pages/Twips.h"

#include "base/VbCompat.h"
#include "engine/InputCommands.h"
#include "engine/NumericHelpers.h"
#include "engine/ProgramState.h"
#include "engine/VesaStandards.h"
#include "model/clsQYModuleProperties.h"
#include "pages/input/MeasurementDialogs.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/CWButton.h"
#include "shell/ShellServices.h"
#include "shell/clsToolTip.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>

namespace zr4 {

namespace {

const char* const kScanText[3] = {"PROG", "INT", "INT_STATIC"};
const char* const kSourceText[3] = {"ADC", "DVI", "VIDEO"};
const char* const kSyncText[3] = {"DSS", "DCS", "ACS"};
const char* const kAliasMissing = "An alias must be entered for the input.";

// The index of the option whose keyword equals the text exactly, or -1.
int KeywordIndex(const std::string& text, const char* const* keywords, int count) {
    for (int k = 0; k < count; ++k)
        if (text == keywords[k])
            return k;
    return -1;
}

// "0" and "1" name the two options of a pair; any other text names none.
int FlagIndex(const std::string& text) {
    if (text == "0")
        return 0;
    if (text == "1")
        return 1;
    return -1;
}

void Select(QRadioButton* const* buttons, int index) {
    if (index >= 0)
        buttons[index]->setChecked(true);
}

// A stored truth value as the measurement takes it over: a number is true unless 0, and the
// words True and False are accepted; anything else is a type mismatch.
bool TruthOf(const std::string& text) {
    if (IsNumeric(text))
        return CDbl(text) != 0;
    const std::string t = Trim(text);
    if (EqualsNoCase(t, "True"))
        return true;
    if (EqualsNoCase(t, "False"))
        return false;
    RaiseTypeMismatch();
}

// The option of a pair that a stored polarity number names; a number that names no option is
// the error the option array raises.
QRadioButton* PolarityButton(QRadioButton* const* pair, const std::string& stored) {
    const std::int16_t k = CInt(Val(stored));
    if (k < 0 || k > 1)
        throw ZrError(ErrNoControlElement, "Control array element '" + std::to_string(k) + "' doesn't exist");
    return pair[k];
}

// The front porches: any 16-bit value.
const NumEditSpec kSigned16{.minimum = -32768, .maximum = 32767};

// The page's edits: wide enough for the longest value under their format, so that no digit is
// cut off, and at least 70 pixels.
CWNumEdit* WideEdit(QWidget* parent, const NumEditSpec& shape) {
    CWNumEdit* e = NewNumEdit(parent, shape);
    e->setMinimumWidth(std::max(70, e->sizeHint().width()));
    return e;
}

// How far below the top edge of `group` its title ends; rows placed by position start below it.
int TitleBottom(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.rect = QRect(0, 0, 250, 200);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
        .bottom();
}

CWSlide* NewSlide(QWidget* parent, double minimum, double maximum, double increment) {
    auto* s = new CWSlide(Qt::Horizontal, parent);
    s->SetMinMax(minimum, maximum);
    s->SetIncrement(increment);
    s->setMinimumWidth(120);
    return s;
}

} // namespace

frmCaptureTimingSetup::frmCaptureTimingSetup(QWidget* parent) : QDialog(parent) {
    BuildForm();
}

frmCaptureTimingSetup::~frmCaptureTimingSetup() = default;

template <class T> T* frmCaptureTimingSetup::Add(T* control) {
    m_Controls.push_back(control);
    return control;
}

QButtonGroup* frmCaptureTimingSetup::Group(QRadioButton* const* buttons, int count) {
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int k = 0; k < count; ++k)
        group->addButton(buttons[k], k);
    return group;
}

// ---------------------------------------------------------------------------------------------
// The form

void frmCaptureTimingSetup::BuildForm() {
    setWindowTitle("Step #1:  Input Setup");

    // Alias.
    lblAlias = Add(new QLabel("Input Name:", this));
    txtAlias = Add(new QLineEdit(this));
    txtAlias->setMaxLength(18);
    txtAlias->setFixedWidth(170);
    txtAlias->installEventFilter(this);

    // Timing.
    fraInputTiming = Add(new QGroupBox("Input Timing Parameters", this));
    fraScanType = Add(new QGroupBox("Scan Type", fraInputTiming));
    const char* const typeCaptions[3] = {"Progressive", "Interlaced (Spatial De-interlacing)",
                                         "Interlaced (Static Mesh De-interlacing)"};
    auto* scanLayout = new QVBoxLayout(fraScanType);
    for (int k = 0; k < 3; ++k) {
        optType[k] = Add(new QRadioButton(typeCaptions[k], fraScanType));
        scanLayout->addWidget(optType[k]);
    }
    lblVesa = Add(new QLabel("VESA Standards:", fraInputTiming));
    cmbVesaStandard = Add(new QComboBox(fraInputTiming));
    cmbVesaStandard->setEditable(false);
    cmbVesaStandard->setMinimumContentsLength(24);

    // The vertical group is arranged by position, so that the scan-type layout can move its rows.
    fraVertical = Add(new QGroupBox("Vertical", fraInputTiming));
    fraVertical->setFixedWidth(250);
    // The rows keep their distances from each other; the first row starts below the group's title
    // in whatever font and style the page is shown.
    m_VerticalTop = std::max(0, TitleBottom(fraVertical) + 4 - Px(240));
    auto label = [this](const char* text, QWidget* parent, int x, int y, int w = 95) {
        auto* l = Add(new QLabel(text, parent));
        l->setGeometry(x, y + m_VerticalTop, w, 20);
        return l;
    };
    auto place = [this](QWidget* w, int x, int y, int width = 80) {
        w->setGeometry(x, y + m_VerticalTop, std::max(width, w->minimumWidth()),
                       std::max(22, w->minimumSizeHint().height()));
    };
    constexpr int xLabel = 8, xSub = 70, xEdit = 110, xUnit = 195;
    label("Total", fraVertical, xLabel, Px(240));
    cwnVTotal = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVTotal, xEdit, Px(240));
    label("lines", fraVertical, xUnit, Px(240), 40);
    label("Active", fraVertical, xLabel, Px(600));
    cwnVActive = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVActive, xEdit, Px(600));
    label("lines", fraVertical, xUnit, Px(600), 40);
    label("Pulse Width", fraVertical, xLabel, Px(960));
    cwnVPulseWidth = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVPulseWidth, xEdit, Px(960));
    label("lines", fraVertical, xUnit, Px(960), 40);
    lblVBackPorch = label("Back Porch", fraVertical, xLabel, Px(1320));
    lblVBackPorchOddLabel = label("Odd", fraVertical, xSub, Px(1560), 38);
    lblVBackPorchEvenLabel = label("Even", fraVertical, xSub, Px(1920), 38);
    cwnVBackPorchOdd = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVBackPorchOdd, xEdit, Px(1320));
    cwnVBackPorchEven = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVBackPorchEven, xEdit, Px(1920));
    cwnVBackPorchOddInt = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVBackPorchOddInt, xEdit, Px(1320));
    cwnVBackPorchEvenInt = Add(WideEdit(fraVertical, {.maximum = 9999}));
    place(cwnVBackPorchEvenInt, xEdit, Px(1920));
    lblVBackPorchOddUnit = label("lines", fraVertical, xUnit, Px(1320), 40);
    lblVBackPorchEvenUnit = label("lines", fraVertical, xUnit, Px(1920), 40);
    // The front porches follow from the other values; they are shown, not edited.
    lblVFrontPorch = label("Front Porch", fraVertical, xLabel, Px(1680));
    lblVFrontPorchOddLabel = label("Odd", fraVertical, xSub, Px(2520), 38);
    lblVFrontPorchEvenLabel = label("Even", fraVertical, xSub, Px(2880), 38);
    cwnVFrontPorchOdd = Add(WideEdit(fraVertical, kSigned16));
    place(cwnVFrontPorchOdd, xEdit, Px(1680));
    cwnVFrontPorchEven = Add(WideEdit(fraVertical, kSigned16));
    place(cwnVFrontPorchEven, xEdit, Px(2880));
    lblVFrontPorchOddUnit = label("lines", fraVertical, xUnit, Px(1680), 40);
    lblVFrontPorchEvenUnit = label("lines", fraVertical, xUnit, Px(2880), 40);
    for (QLabel* l : {lblVFrontPorch, lblVFrontPorchOddLabel, lblVFrontPorchEvenLabel, lblVFrontPorchOddUnit,
                      lblVFrontPorchEvenUnit})
        l->setEnabled(false);
    lblVPolarity = label("Polarity", fraVertical, xLabel, Px(2160));
    optVPolarity[0] = Add(new QRadioButton("Negative", fraVertical));
    optVPolarity[1] = Add(new QRadioButton("Positive", fraVertical));
    place(optVPolarity[1], xEdit, Px(2160), 100);
    place(optVPolarity[0], xEdit, Px(2160), 100);
    // A choice is higher than a twip row: the second stands below the first, not over its foot.
    optVPolarity[0]->move(xEdit, optVPolarity[1]->geometry().bottom() + 1);

    fraHorizontal = Add(new QGroupBox("Horizontal", fraInputTiming));
    auto* hGrid = new QGridLayout(fraHorizontal);
    auto hRow = [&](int row, const char* caption, CWNumEdit* edit, const char* unit) {
        hGrid->addWidget(Add(new QLabel(caption, fraHorizontal)), row, 0);
        hGrid->addWidget(edit, row, 1);
        auto* u = Add(new QLabel(unit, fraHorizontal));
        hGrid->addWidget(u, row, 2);
        return u;
    };
    cwnHTotal = Add(WideEdit(fraHorizontal, {.maximum = 9999}));
    hRow(0, "Total", cwnHTotal, "pixels");
    cwnHActive = Add(WideEdit(fraHorizontal, {.maximum = 9999}));
    hRow(1, "Active", cwnHActive, "pixels");
    cwnHPulseWidth = Add(WideEdit(fraHorizontal, {.maximum = 9999}));
    hRow(2, "Pulse Width", cwnHPulseWidth, "pixels");
    cwnHBackPorch = Add(WideEdit(fraHorizontal, {.maximum = 9999}));
    hRow(3, "Back Porch", cwnHBackPorch, "pixels");
    lblHFrontPorch = Add(new QLabel("Front Porch", fraHorizontal));
    cwnHFrontPorch = Add(WideEdit(fraHorizontal, kSigned16));
    lblHFrontPorchUnit = Add(new QLabel("pixels", fraHorizontal));
    hGrid->addWidget(lblHFrontPorch, 4, 0);
    hGrid->addWidget(cwnHFrontPorch, 4, 1);
    hGrid->addWidget(lblHFrontPorchUnit, 4, 2);
    lblHFrontPorch->setEnabled(false);
    lblHFrontPorchUnit->setEnabled(false);
    hGrid->addWidget(Add(new QLabel("Polarity", fraHorizontal)), 5, 0);
    optHPolarity[1] = Add(new QRadioButton("Positive", fraHorizontal));
    optHPolarity[0] = Add(new QRadioButton("Negative", fraHorizontal));
    hGrid->addWidget(optHPolarity[1], 5, 1);
    hGrid->addWidget(optHPolarity[0], 6, 1);
    Frame5 = Add(new QGroupBox(fraHorizontal));
    auto* clockGrid = new QGridLayout(Frame5);
    optLineTimeOrPixelClock[0] = Add(new QRadioButton("Line Time", Frame5));
    optLineTimeOrPixelClock[1] = Add(new QRadioButton("Pixel Clock", Frame5));
    cwnLineTime = Add(WideEdit(Frame5, {.maximum = 9999, .format = "0.####"}));
    cwnPixelClock = Add(WideEdit(Frame5, {.maximum = 162, .format = "0.####"}));
    clockGrid->addWidget(optLineTimeOrPixelClock[0], 0, 0);
    clockGrid->addWidget(cwnLineTime, 0, 1);
    clockGrid->addWidget(Add(new QLabel("us", Frame5)), 0, 2);
    clockGrid->addWidget(optLineTimeOrPixelClock[1], 1, 0);
    clockGrid->addWidget(cwnPixelClock, 1, 1);
    clockGrid->addWidget(Add(new QLabel("MHz", Frame5)), 1, 2);
    hGrid->addWidget(Frame5, 7, 0, 1, 3);
    auto* frameRateRow = new QHBoxLayout;
    frameRateRow->addWidget(Add(new QLabel("Frame Rate:", fraInputTiming)));
    cwnFrameRate = Add(WideEdit(fraInputTiming, {.maximum = 1e9, .format = "0.0\" Hz\""}));
    // Derived values: shown, never stepped.
    for (CWNumEdit* e : {cwnVFrontPorchOdd, cwnVFrontPorchEven, cwnHFrontPorch, cwnFrameRate})
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cwnFrameRate->setReadOnly(true);
    frameRateRow->addWidget(cwnFrameRate);
    frameRateRow->addStretch();

    auto* timingLayout = new QGridLayout(fraInputTiming);
    timingLayout->addWidget(fraScanType, 0, 0, 1, 2);
    auto* vesaRow = new QHBoxLayout;
    vesaRow->addWidget(lblVesa);
    vesaRow->addWidget(cmbVesaStandard, 1);
    timingLayout->addLayout(vesaRow, 1, 0, 1, 2);
    timingLayout->addWidget(fraVertical, 2, 0, Qt::AlignTop);
    timingLayout->addWidget(fraHorizontal, 2, 1, Qt::AlignTop);
    timingLayout->addLayout(frameRateRow, 3, 0, 1, 2);

    // Electrical source: three groups in one place, only the front one can be seen.
    fraSource = Add(new QGroupBox("Input Electrical", this));
    const char* const sourceCaptions[3] = {"Analog RGB", "TMDS (DVI)", "Video"};
    auto* sourceLayout = new QVBoxLayout(fraSource);
    auto* sourceRow = new QHBoxLayout;
    for (int k = 0; k < 3; ++k) {
        optSource[k] = Add(new QRadioButton(sourceCaptions[k], fraSource));
        sourceRow->addWidget(optSource[k]);
    }
    sourceLayout->addLayout(sourceRow);
    auto* sourceArea = new QWidget(fraSource);
    sourceArea->setFixedSize(470, 330);
    sourceLayout->addWidget(sourceArea);

    fraADC = Add(new QGroupBox("Analog RGB", sourceArea));
    fraSynchronization = Add(new QGroupBox("Synchronization", fraADC));
    const char* const syncCaptions[3] = {"Digital Separate Sync", "Digital Composite Sync",
                                         "Analog Composite Sync"};
    auto* syncLayout = new QVBoxLayout(fraSynchronization);
    for (int k = 0; k < 3; ++k) {
        optADCSync[k] = Add(new QRadioButton(syncCaptions[k], fraSynchronization));
        syncLayout->addWidget(optADCSync[k]);
    }
    auto* adcGrid = new QGridLayout(fraADC);
    adcGrid->addWidget(fraSynchronization, 0, 0, 1, 4);
    adcGrid->addWidget(Add(new QLabel("Clamp Placement", fraADC)), 1, 0);
    cwnClampPlacement = Add(WideEdit(fraADC, {.minimum = 1, .maximum = 63}));
    adcGrid->addWidget(cwnClampPlacement, 1, 1);
    adcGrid->addWidget(Add(new QLabel("Clamp Width", fraADC)), 1, 2);
    cwnClampWidth = Add(WideEdit(fraADC, {.maximum = 63}));
    adcGrid->addWidget(cwnClampWidth, 1, 3);
    adcGrid->addWidget(Add(new QLabel("Gain Bias", fraADC)), 2, 1);
    adcGrid->addWidget(Add(new QLabel("Offset Bias", fraADC)), 2, 2);
    const char* const colours[3] = {"Red", "Green", "Blue"};
    CWNumEdit** gains[3] = {&cwnADCRGain, &cwnADCGGain, &cwnADCBGain};
    CWNumEdit** offsets[3] = {&cwnADCROffset, &cwnADCGOffset, &cwnADCBOffset};
    for (int k = 0; k < 3; ++k) {
        adcGrid->addWidget(Add(new QLabel(colours[k], fraADC)), 3 + k, 0);
        *gains[k] = Add(WideEdit(fraADC, {.minimum = -511, .maximum = 511}));
        *offsets[k] = Add(WideEdit(fraADC, {.minimum = -127, .maximum = 127}));
        adcGrid->addWidget(*gains[k], 3 + k, 1);
        adcGrid->addWidget(*offsets[k], 3 + k, 2);
    }

    fraDVI = Add(new QGroupBox("TMDS", sourceArea));
    auto* dviLayout = new QVBoxLayout(fraDVI);
    fraClockEdge = Add(new QGroupBox("Clock Edge", fraDVI));
    auto* edgeLayout = new QVBoxLayout(fraClockEdge);
    optDVIClockEdge[0] = Add(new QRadioButton("Falling", fraClockEdge));
    optDVIClockEdge[1] = Add(new QRadioButton("Rising", fraClockEdge));
    edgeLayout->addWidget(optDVIClockEdge[0]);
    edgeLayout->addWidget(optDVIClockEdge[1]);
    dviLayout->addWidget(fraClockEdge);
    // The data-enable settings travel with the module but are not offered to the user.
    fraDEPolarity = Add(new QGroupBox("Data Enable Polarity", fraDVI));
    auto* deLayout = new QVBoxLayout(fraDEPolarity);
    optDEPolarity[0] = Add(new QRadioButton("Negative", fraDEPolarity));
    optDEPolarity[1] = Add(new QRadioButton("Positive", fraDEPolarity));
    deLayout->addWidget(optDEPolarity[0]);
    deLayout->addWidget(optDEPolarity[1]);
    dviLayout->addWidget(fraDEPolarity);
    fraDEPolarity->hide();
    chkDVIUseDE = Add(new QCheckBox("Use Data Enable", fraDVI));
    dviLayout->addWidget(chkDVIUseDE);
    chkDVIUseDE->hide();
    dviLayout->addStretch();

    fraVideo = Add(new QGroupBox("Video", sourceArea));
    auto* videoGrid = new QGridLayout(fraVideo);
    chkLiveUpdate = Add(new QCheckBox("Live Update", fraVideo));
    videoGrid->addWidget(chkLiveUpdate, 0, 0, 1, 3);
    frVidInput = Add(new QGroupBox("Input", fraVideo));
    auto* vidInputLayout = new QVBoxLayout(frVidInput);
    const char* const vidInputCaptions[3] = {"Composite 1", "Composite 2", "S-Video"};
    for (int k = 0; k < 3; ++k) {
        optVidInput[k] = Add(new QRadioButton(vidInputCaptions[k], frVidInput));
        vidInputLayout->addWidget(optVidInput[k]);
    }
    frVidStandard = Add(new QGroupBox("Color Standard", fraVideo));
    auto* vidStdLayout = new QVBoxLayout(frVidStandard);
    const char* const vidStdCaptions[3] = {"NTSC M", "PAL B,D,G,H,I", "SECAM"};
    for (int k = 0; k < 3; ++k) {
        optVidStandard[k] = Add(new QRadioButton(vidStdCaptions[k], frVidStandard));
        vidStdLayout->addWidget(optVidStandard[k]);
    }
    videoGrid->addWidget(frVidInput, 1, 0);
    videoGrid->addWidget(frVidStandard, 1, 1, 1, 2);
    struct VideoPair {
        const char* caption;
        CWNumEdit** edit;
        CWSlide** slide;
        NumEditSpec shape;
        double slideIncrement;
    };
    const NumEditSpec level{.maximum = 255};
    const NumEditSpec gain{-2, 1.984, 1.0 / 64, 5.0 / 64, ".###"};
    const NumEditSpec hue{-180, 178.6, 1, 7.03125, ".###"};
    const NumEditSpec sharpness{-8, 7, 1, 4, ".###"};
    const VideoPair pairs[5] = {
        {"Luminance Brght.", &cwnVidLuminanceBrightness, &cwsVidLuminanceBrightness, level, 1},
        {"Luminance Contrast", &cwnVidLuminanceContrast, &cwsVidLuminanceContrast, gain, 1.0 / 64},
        {"Chrominance Sat", &cwnVidChrominanceSaturation, &cwsVidChrominanceSaturation, gain, 1.0 / 64},
        {"Chrominance Hue", &cwnVidChrominanceHue, &cwsVidChrominanceHue, hue, 1.40625},
        {"Sharpness", &cwnSharpness, &cwsSharpness, sharpness, 1},
    };
    for (int k = 0; k < 5; ++k) {
        const VideoPair& p = pairs[k];
        videoGrid->addWidget(Add(new QLabel(p.caption, fraVideo)), 2 + k, 0);
        *p.edit = Add(WideEdit(fraVideo, p.shape));
        *p.slide = Add(NewSlide(fraVideo, p.shape.minimum, p.shape.maximum, p.slideIncrement));
        videoGrid->addWidget(*p.edit, 2 + k, 1);
        videoGrid->addWidget(*p.slide, 2 + k, 2);
    }
    for (QGroupBox* frame : {fraADC, fraDVI, fraVideo}) {
        frame->setGeometry(0, 0, sourceArea->width(), sourceArea->height());
        frame->setAutoFillBackground(true);
    }

    // Buttons.
    cmdApply = Add(new QPushButton("Apply", this));
    cmdSave = Add(new QPushButton("Save", this));
    cmdRestore = Add(new QPushButton("Restore", this));
    cmdPrevious = Add(new QPushButton("< Previous", this));
    cmdNext = Add(new QPushButton("Next >", this));
    cmdInputMeasurement = Add(new QPushButton("Input Timing Sanity Check", this));
    cmdSave->setEnabled(false);
    cmdPrevious->setEnabled(false);
    cmdInputMeasurement->setEnabled(false);
    // Enter commits a typed value; it must not also press a button and leave the page.
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    FollowBoardState(*this, m_DataChanged, [this](bool s) { SetSynced(s); });

    auto* aliasRow = new QHBoxLayout;
    aliasRow->addWidget(lblAlias);
    aliasRow->addWidget(txtAlias);
    aliasRow->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(fraSource);
    right->addWidget(cmdInputMeasurement);
    right->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(fraInputTiming, 1);
    middle->addLayout(right);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdApply, cmdSave, cmdRestore})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(aliasRow);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    grpType = Group(optType, 3);
    grpVPolarity = Group(optVPolarity, 2);
    grpHPolarity = Group(optHPolarity, 2);
    grpClock = Group(optLineTimeOrPixelClock, 2);
    grpSource = Group(optSource, 3);
    grpADCSync = Group(optADCSync, 3);
    grpClockEdge = Group(optDVIClockEdge, 2);
    grpDEPolarity = Group(optDEPolarity, 2);
    grpVidInput = Group(optVidInput, 3);
    grpVidStandard = Group(optVidStandard, 3);
    for (QButtonGroup* g : {grpType, grpVPolarity, grpHPolarity, grpClock, grpSource, grpADCSync,
                            grpClockEdge, grpDEPolarity, grpVidInput, grpVidStandard})
        g->button(0)->setChecked(true);

    // The design state: "Analog RGB" in front, the progressive arrangement.
    fraADC->raise();
    m_Front = fraADC;
    fraDVI->setEnabled(false);
    fraVideo->setEnabled(false);
    ScanTypeLayout(0);

    // Handlers. An option raises its click when it becomes selected, a check box when its
    // value changes, a list when its position changes.
    auto onOption = [this](QButtonGroup* g, auto handler) {
        connect(g, &QButtonGroup::idToggled, this, [handler](int id, bool on) {
            if (on)
                handler(id);
        });
    };
    auto mark = [this] { Guarded([this] { SetSynced(false); }); };
    onOption(grpType, [this](int k) { optType_Click(k); });
    onOption(grpSource, [this](int k) { optSource_Click(k); });
    onOption(grpADCSync, [mark](int) { mark(); });
    onOption(grpDEPolarity, [mark](int) { mark(); });
    onOption(grpClockEdge, [mark](int) { mark(); });
    connect(chkDVIUseDE, &QCheckBox::toggled, this, mark);
    for (CWNumEdit* e : {cwnADCRGain, cwnADCGGain, cwnADCBGain, cwnADCROffset, cwnADCGOffset, cwnADCBOffset,
                         cwnClampPlacement, cwnClampWidth})
        connect(e, &CWNumEdit::ValueChanged, this, mark);
    connect(txtAlias, &QLineEdit::textChanged, this, [this] { SetSynced(false); });

    auto timing = [this](auto body) {
        return [this, body] {
            Guarded([this, body] {
                body();
                SetSynced(false);
                Match();
            });
        };
    };
    for (CWNumEdit* e : {cwnHActive, cwnHBackPorch, cwnHPulseWidth})
        connect(e, &CWNumEdit::ValueChanged, this, timing([this] { HorizontalFrontPorch(); }));
    connect(cwnHTotal, &CWNumEdit::ValueChanged, this, [this] { cwnHTotal_ValueChanged(); });
    for (CWNumEdit* e : {cwnVActive, cwnVTotal, cwnVPulseWidth})
        connect(e, &CWNumEdit::ValueChanged, this, timing([this] {
                    VerticalFrontPorch(true);
                    VerticalFrontPorch(false);
                }));
    connect(cwnVBackPorchOdd, &CWNumEdit::ValueChanged, this, timing([this] {
                VerticalFrontPorch(true);
                FieldBackPorchFromFrame(true);
            }));
    connect(cwnVBackPorchEven, &CWNumEdit::ValueChanged, this, timing([this] {
                VerticalFrontPorch(false);
                FieldBackPorchFromFrame(false);
            }));
    connect(cwnVBackPorchOddInt, &CWNumEdit::ValueChanged, this,
            [this](double v) { FrameBackPorchFromField(true, v); });
    connect(cwnVBackPorchEvenInt, &CWNumEdit::ValueChanged, this,
            [this](double v) { FrameBackPorchFromField(false, v); });
    connect(cwnLineTime, &CWNumEdit::ValueChanged, this, [this](double v) { cwnLineTime_ValueChanged(v); });
    connect(cwnPixelClock, &CWNumEdit::ValueChanged, this,
            [this](double v) { cwnPixelClock_ValueChanged(v); });
    onOption(grpVPolarity, [timing](int) { timing([] {})(); });
    onOption(grpHPolarity, [timing](int) { timing([] {})(); });
    connect(cmbVesaStandard, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cmbVesaStandard_Click();
    });

    const std::pair<CWNumEdit*, CWSlide*> videoPairs[5] = {
        {cwnVidLuminanceBrightness, cwsVidLuminanceBrightness},
        {cwnVidLuminanceContrast, cwsVidLuminanceContrast},
        {cwnVidChrominanceSaturation, cwsVidChrominanceSaturation},
        {cwnVidChrominanceHue, cwsVidChrominanceHue},
        {cwnSharpness, cwsSharpness}};
    for (const auto& [edit, slide] : videoPairs) {
        connect(edit, &CWNumEdit::ValueChanged, this,
                [this, s = slide](double v) { VideoEditChanged(s, v); });
        connect(slide, &CWSlide::ValueChanged, this, [this, e = edit](double v) { VideoSlideChanged(e, v); });
    }
    auto video = [this](int) {
        Guarded([this] {
            SetSynced(false);
            VideoCommand();
        });
    };
    onOption(grpVidInput, video);
    onOption(grpVidStandard, video);

    connect(cmdApply, &QPushButton::clicked, this, &frmCaptureTimingSetup::cmdApply_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmCaptureTimingSetup::cmdSave_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmCaptureTimingSetup::cmdRestore_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmCaptureTimingSetup::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmCaptureTimingSetup::cmdNext_Click);
    connect(cmdInputMeasurement, &QPushButton::clicked, this,
            &frmCaptureTimingSetup::cmdInputMeasurement_Click);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

frmZR4ModuleWizard& frmCaptureTimingSetup::Window() const {
    return ActiveWizard();
}

int frmCaptureTimingSetup::Channel() const {
    return ProgramState().CurrentChannel;
}

int frmCaptureTimingSetup::InputIndex() const {
    return CurrentInputIndex();
}

template <class F> void frmCaptureTimingSetup::Guarded(F&& body) {
    try {
        body();
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmCaptureTimingSetup::Form_Load() {
    frmZR4ModuleWizard& w = Window();
    const int ch = Channel();
    SetSynced(w.SyncedWithBox(ch));
    m_Loading = true;
    try {
        FillVesaCombo();
        SetToolTipTexts();
        w.Canceled = true;
        const int input = ProgramState().CurrentInput;
        if (input == 0 || input == 1) {
            setWindowTitle("Step #1:  Input Setup");
            cmdPrevious->setEnabled(input == 1);
        }

        const clsQYModuleProperties& m = w.Moduleinfo;
        const int i = InputIndex();
        if (input == 0)
            txtAlias->setText(QString::fromStdString(m.InAName(ch)));
        else if (input == 1)
            txtAlias->setText(QString::fromStdString(m.InBName(ch)));
        const int type = KeywordIndex(m.InputType(i), kScanText, 3);
        if (type >= 0) {
            optType[type]->setChecked(true);
            optType_Click(type);
        }
        Select(optSource, KeywordIndex(m.InputSource(i), kSourceText, 3));
        Select(optADCSync, KeywordIndex(m.InputADCSync(i), kSyncText, 3));
        FlagScope whole(m_PuttingTiming);
        cwnVTotal->SetValue(Val(m.InputVTotal(i)));
        cwnVActive->SetValue(Val(m.InputVActive(i)));
        cwnVPulseWidth->SetValue(Val(m.InputVPulseWidth(i)));
        cwnVBackPorchOdd->SetValue(Val(m.InputVBackPorchOdd(i)));
        cwnVBackPorchEven->SetValue(Val(m.InputVBackPorchOdd(i)) - Val(m.InputOddOffset(i)));
        Select(optVPolarity, FlagIndex(m.InputVPolarity(i)));
        cwnHTotal->SetValue(Val(m.InputHTotal(i)));
        cwnHActive->SetValue(Val(m.InputHActive(i)));
        cwnHPulseWidth->SetValue(Val(m.InputHPulseWidth(i)));
        cwnHBackPorch->SetValue(Val(m.InputHBackPorch(i)));
        Select(optHPolarity, FlagIndex(m.InputHPolarity(i)));
        VerticalFrontPorch(true);
        FieldBackPorchFromFrame(true);
        VerticalFrontPorch(false);
        FieldBackPorchFromFrame(false);
        HorizontalFrontPorch();
        const char* const clockText[2] = {"LINE", "PCLK"};
        Select(optLineTimeOrPixelClock, KeywordIndex(m.InputLineTimeOrPixelClock(i), clockText, 2));
        // The held value is the stored one; the other follows from it and the total.
        const bool clockHeld = optLineTimeOrPixelClock[1]->isChecked();
        const double held = Val(clockHeld ? m.InputPixelClock(i) : m.InputLineTime(i));
        const double other = held == 0 ? 0 : cwnHTotal->Value() / held;
        PutClockPair(clockHeld ? other : held, clockHeld ? held : other);
        cwnADCRGain->SetValue(Val(m.InputADCRGain(i)));
        cwnADCGGain->SetValue(Val(m.InputADCGGain(i)));
        cwnADCBGain->SetValue(Val(m.InputADCBGain(i)));
        cwnADCROffset->SetValue(Val(m.InputADCROffset(i)));
        cwnADCGOffset->SetValue(Val(m.InputADCGOffset(i)));
        cwnADCBOffset->SetValue(Val(m.InputADCBOffset(i)));
        cwnClampPlacement->SetValue(Val(m.InputClampPlacement(i)));
        cwnClampWidth->SetValue(Val(m.InputClampWidth(i)));
        Select(optDVIClockEdge, FlagIndex(m.DVIClockEdge(i)));
        Select(optDEPolarity, FlagIndex(m.DVIDEPolarity(i)));
        chkDVIUseDE->setChecked(CInt(Val(m.DVIUseDE(i))) != 0);
        const std::string vidInput = m.VideoInput(i);
        optVidInput[vidInput == "SVIDEO" ? 2 : vidInput == "COMPOSITE2" ? 1 : 0]->setChecked(true);
        const std::string vidStandard = m.VideoStandard(i);
        optVidStandard[vidStandard == "SECAM" ? 2 : vidStandard == "PAL" ? 1 : 0]->setChecked(true);
        FirmwareRule();
        // The edits take the stored text as their own number, strictly.
        cwnVidLuminanceBrightness->SetValue(CDbl(m.VideoLuminanceBrightness(i)));
        cwnVidLuminanceContrast->SetValue(CDbl(m.VideoLuminanceContrast(i)));
        cwnVidChrominanceSaturation->SetValue(CDbl(m.VideoChrominanceSaturation(i)));
        cwnVidChrominanceHue->SetValue(CDbl(m.VideoChrominanceHue(i)));
        cwnSharpness->SetValue(CDbl(m.VideoSharpness(i)));
        cwsVidLuminanceBrightness->SetValue(cwnVidLuminanceBrightness->Value());
        cwsVidLuminanceContrast->SetValue(cwnVidLuminanceContrast->Value());
        cwsVidChrominanceSaturation->SetValue(cwnVidChrominanceSaturation->Value());
        cwsVidChrominanceHue->SetValue(cwnVidChrominanceHue->Value());
        cwsSharpness->SetValue(cwnSharpness->Value());

        SelectMatchingVesaStandard();
    } catch (...) {
        // A failed load (reported by whoever loaded the page) must not leave the page deaf to
        // the user's edits.
        m_Loading = false;
        throw;
    }
    m_Loading = false;
    m_DataChanged = false;
}

void frmCaptureTimingSetup::SetSynced(bool Synced) {
    if (!RecordSynced(Synced, m_Loading, m_DataChanged, m_SyncedWithBox) || !Window().MixerFound(Channel()))
        return;
    ShowSyncedButtons(cmdApply, cmdSave, Synced);
    if (optSource[2]->isChecked())
        return;
    cmdInputMeasurement->setEnabled(Synced);
}

void frmCaptureTimingSetup::StoreSettings() {
    frmZR4ModuleWizard& w = Window();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int ch = Channel();
    const int i = InputIndex();
    const int input = ProgramState().CurrentInput;
    const int type = grpType->checkedId();
    const std::string scan = type >= 0 ? kScanText[type] : "";
    const int source = grpSource->checkedId();
    const std::string sourceText = source >= 0 ? kSourceText[source] : "";

    // Whether the capture timing differs from what the module holds: then the capture
    // adjustments made for the old timing no longer apply.
    bool changed = m.InputType(i) != scan;
    changed |= cwnVActive->Value() != Val(m.InputVActive(i));
    changed |= cwnVTotal->Value() != Val(m.InputVTotal(i));
    changed |= cwnVPulseWidth->Value() != Val(m.InputVPulseWidth(i));
    changed |= cwnVBackPorchOdd->Value() != Val(m.InputVBackPorchOdd(i));
    if (scan == "INT" || scan == "INT_STATIC")
        changed |= cwnVBackPorchEven->Value() != Val(m.InputVBackPorchEven(i));
    changed |= !PolarityButton(optVPolarity, m.InputVPolarity(i))->isChecked();
    changed |= cwnHActive->Value() != Val(m.InputHActive(i));
    changed |= cwnHTotal->Value() != Val(m.InputHTotal(i));
    changed |= cwnHPulseWidth->Value() != Val(m.InputHPulseWidth(i));
    changed |= cwnHBackPorch->Value() != Val(m.InputHBackPorch(i));
    changed |= !PolarityButton(optHPolarity, m.InputHPolarity(i))->isChecked();
    changed |= m.InputSource(i) != sourceText;
    changed |= cwnLineTime->Value() != Val(m.InputLineTime(i));
    if (changed) {
        m.AdjHAlign(i, "0");
        m.AdjVAlign(i, "0");
        m.AdjVSize(i, "1");
    }
    if (cwnHTotal->Value() != Val(m.InputHTotal(i)) || cwnLineTime->Value() != Val(m.InputLineTime(i)))
        m.AdjADCPhase(i, "0");

    auto value = [](const CWNumEdit* e) { return NumText(e->Value()); };
    auto flag = [](const QButtonGroup* g) {
        const int k = g->checkedId();
        return k < 0 ? std::string() : std::to_string(k);
    };
    m.InputType(i, scan);
    const std::string alias = txtAlias->text().toStdString();
    if (input == 0)
        m.InAName(ch, alias);
    else if (input == 1)
        m.InBName(ch, alias);
    m.InputSource(i, sourceText);
    const int sync = grpADCSync->checkedId();
    m.InputADCSync(i, sync >= 0 ? kSyncText[sync] : "");
    m.InputVTotal(i, value(cwnVTotal));
    m.InputVActive(i, value(cwnVActive));
    AreaOfInterestCheck(true, cwnVActive->Value());
    m.InputVPulseWidth(i, value(cwnVPulseWidth));
    m.InputVBackPorchOdd(i, value(cwnVBackPorchOdd));
    m.InputOddOffset(i, NumText(cwnVBackPorchOdd->Value() - cwnVBackPorchEven->Value()));
    m.InputVPolarity(i, flag(grpVPolarity));
    m.InputHTotal(i, value(cwnHTotal));
    m.InputHActive(i, value(cwnHActive));
    AreaOfInterestCheck(false, cwnHActive->Value());
    m.InputHPulseWidth(i, value(cwnHPulseWidth));
    m.InputHBackPorch(i, value(cwnHBackPorch));
    m.InputHPolarity(i, flag(grpHPolarity));
    const int clock = grpClock->checkedId();
    m.InputLineTimeOrPixelClock(i, clock == 0 ? "LINE" : clock == 1 ? "PCLK" : "");
    m.InputLineTime(i, cwnLineTime->ShownText().toStdString());
    m.InputPixelClock(i, cwnPixelClock->ShownText().toStdString());
    m.InputVesaStandard(i, cmbVesaStandard->currentText() == "Custom"
                               ? std::string("Custom")
                               : VesaStandards()[cmbVesaStandard->currentIndex() - 1].Name);
    m.InputADCRGain(i, value(cwnADCRGain));
    m.InputADCGGain(i, value(cwnADCGGain));
    m.InputADCBGain(i, value(cwnADCBGain));
    m.InputADCROffset(i, value(cwnADCROffset));
    m.InputADCGOffset(i, value(cwnADCGOffset));
    m.InputADCBOffset(i, value(cwnADCBOffset));
    m.InputClampPlacement(i, value(cwnClampPlacement));
    m.InputClampWidth(i, value(cwnClampWidth));
    m.DVIClockEdge(i, flag(grpClockEdge));
    m.DVIDEPolarity(i, flag(grpDEPolarity));
    m.DVIUseDE(i, chkDVIUseDE->isChecked() ? "1" : "0");
    FirmwareRule();
    m.VideoOddSignalPol(i, "1");
    m.VideoInput(i, optVidInput[2]->isChecked()   ? "SVIDEO"
                    : optVidInput[1]->isChecked() ? "COMPOSITE2"
                                                  : "COMPOSITE1");
    m.VideoStandard(i, optVidStandard[2]->isChecked()   ? "SECAM"
                       : optVidStandard[1]->isChecked() ? "PAL"
                                                        : "NTSC");
    m.VideoLuminanceBrightness(i, value(cwnVidLuminanceBrightness));
    m.VideoLuminanceContrast(i, value(cwnVidLuminanceContrast));
    m.VideoChrominanceSaturation(i, value(cwnVidChrominanceSaturation));
    m.VideoChrominanceHue(i, value(cwnVidChrominanceHue));
    m.VideoSharpness(i, value(cwnSharpness));

    w.SyncedWithBox(ch, m_SyncedWithBox);
    if (m_DataChanged)
        w.DataChanged();
}

void frmCaptureTimingSetup::AreaOfInterestCheck(bool vertical, double active) {
    frmZR4ModuleWizard& w = Window();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int i = InputIndex();
    const std::string offset = vertical ? m.AOIVOffset(i) : m.AOIHOffset(i);
    const std::string size = vertical ? m.AOIVSize(i) : m.AOIHSize(i);
    if (Val(offset) + Val(size) > active) {
        // The area no longer fits the picture: it covers the whole line or height, and the
        // output content page must be validated again before the channel is sent.
        m.OutputContentValid(Channel(), false);
        if (vertical) {
            m.AOIVOffset(i, "0");
            m.AOIVSize(i, NumText(active));
        } else {
            m.AOIHOffset(i, "0");
            m.AOIHSize(i, NumText(active));
        }
    }
}

void frmCaptureTimingSetup::FirmwareRule() {
    frmZR4ModuleWizard& w = Window();
    // Firmware before major version 4 has no video decoder.
    if (w.cwbComm->isChecked() && Val("&H" + w.Moduleinfo.FWConfig(Channel())) < 4)
        optSource[2]->setEnabled(false);
}

void frmCaptureTimingSetup::LeaveStep(bool GoBack) {
    LeavePageStep(
        *this, Window(), GoBack,
        [this] {
            StoreSettings();
            return Window().Moduleinfo.ValidateInputSetup(InputIndex());
        },
        ShowPageError);
}

void frmCaptureTimingSetup::cmdApply_Click() {
    try {
        frmZR4ModuleWizard& w = Window();
        const int ch = Channel();
        StoreSettings();
        const std::string problems = w.Moduleinfo.ValidateInputSetup(InputIndex());
        if (!problems.empty()) {
            UI().MsgBox(QString::fromStdString(problems));
            return;
        }
        ApplyAndRecord(w, ch, m_SyncedWithBox, [this](bool s) { SetSynced(s); });
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

void frmCaptureTimingSetup::cmdSave_Click() {
    SavePage(Window(), Channel(), EndWithPageError);
}

void frmCaptureTimingSetup::cmdRestore_Click() {
    RestorePage(
        Window(), Channel(), [this] { Form_Load(); }, EndWithPageError);
    // Leaving the page afterwards must tell the window that its data changed.
    m_DataChanged = true;
}

void frmCaptureTimingSetup::CreateToolTips() {
    if (!m_ToolTip)
        m_ToolTip = std::make_unique<clsToolTip>();
    m_ToolTip->SetUpForPage(this, m_Controls);
}

// ---------------------------------------------------------------------------------------------
// Layouts and the alias

void frmCaptureTimingSetup::optSource_Click(int Index) {
    Guarded([&] {
        SourceLayout(Index);
        SetSynced(false);
    });
}

void frmCaptureTimingSetup::SourceLayout(int Index) {
    if (Index < 0 || Index > 2)
        return;
    QGroupBox* frames[3] = {fraADC, fraDVI, fraVideo};
    for (int k = 0; k < 3; ++k)
        frames[k]->setEnabled(k == Index);
    frames[Index]->raise();
    m_Front = frames[Index];
    // Measuring the timing is offered for the analog and TMDS sources only.
    if (Index == 2)
        cmdInputMeasurement->setEnabled(false);
}

void frmCaptureTimingSetup::optType_Click(int Index) {
    Guarded([&] {
        ScanTypeLayout(Index);
        SetSynced(false);
        SelectMatchingVesaStandard();
    });
}

void frmCaptureTimingSetup::ScanTypeLayout(int Index) {
    const bool interlaced = Index != 0;
    auto moveTo = [this](QWidget* w, int twips) { w->move(w->x(), Px(twips) + m_VerticalTop); };
    cwnVBackPorchOdd->setVisible(!interlaced);
    moveTo(cwnVBackPorchOdd, interlaced ? 1560 : 1320);
    cwnVBackPorchEven->setVisible(false);
    cwnVBackPorchOddInt->setVisible(interlaced);
    moveTo(cwnVBackPorchOddInt, interlaced ? 1560 : 1320);
    cwnVBackPorchEvenInt->setVisible(interlaced);
    for (QWidget* w :
         {static_cast<QWidget*>(lblVBackPorchOddLabel), static_cast<QWidget*>(lblVBackPorchEvenLabel),
          static_cast<QWidget*>(lblVBackPorchEvenUnit)})
        w->setVisible(interlaced);
    moveTo(lblVBackPorchOddUnit, interlaced ? 1560 : 1320);
    moveTo(cwnVFrontPorchOdd, interlaced ? 2520 : 1680);
    moveTo(lblVFrontPorchOddUnit, interlaced ? 2520 : 1680);
    moveTo(lblVFrontPorch, interlaced ? 2280 : 1680);
    for (QWidget* w :
         {static_cast<QWidget*>(cwnVFrontPorchEven), static_cast<QWidget*>(lblVFrontPorchOddLabel),
          static_cast<QWidget*>(lblVFrontPorchEvenLabel), static_cast<QWidget*>(lblVFrontPorchEvenUnit)})
        w->setVisible(interlaced);
    moveTo(lblVPolarity, interlaced ? 3360 : 2160);
    moveTo(optVPolarity[1], interlaced ? 3360 : 2160);
    optVPolarity[0]->move(optVPolarity[0]->x(), optVPolarity[1]->geometry().bottom() + 1);
    fraVertical->setFixedHeight(std::max(Px(interlaced ? 3975 : 2775) + m_VerticalTop,
                                         optVPolarity[0]->geometry().bottom() + 1 + Px(120)));
}

bool frmCaptureTimingSetup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtAlias) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason)
                txtAlias->selectAll();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && txtAlias->text().isEmpty()) {
                AliasError();
                return true;
            }
            // Aliases never hold blanks.
            if (key->key() == Qt::Key_Space || key->text() == " ") {
                QApplication::beep();
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // Only a move to another control of the page leaves the field; the page losing
            // the active window (another program, a message box, the page closing) does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                txtAlias->text().isEmpty())
                AliasError();
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCaptureTimingSetup::AliasError() {
    // The box takes the focus away from the field; that loss of focus must not complain again.
    if (m_AliasComplaining)
        return;
    m_AliasComplaining = true;
    UI().MsgBox(kAliasMissing);
    txtAlias->setFocus();
    txtAlias->selectAll();
    m_AliasComplaining = false;
}

// ---------------------------------------------------------------------------------------------
// The timing editor

void frmCaptureTimingSetup::Match() {
    SelectMatchingVesaStandard();
}

void frmCaptureTimingSetup::FillVesaCombo() {
    cmbVesaStandard->clear();
    cmbVesaStandard->addItem("Custom");
    for (const VesaStandard& row : VesaStandards())
        cmbVesaStandard->addItem(QString::fromStdString(row.Name));
}

void frmCaptureTimingSetup::HorizontalFrontPorch() {
    std::int16_t front = CInt(cwnHFrontPorch->Value());
    CalcFrontPorch(CInt(cwnHTotal->Value()), CInt(cwnHActive->Value()), CInt(cwnHPulseWidth->Value()),
                   CInt(cwnHBackPorch->Value()), front);
    cwnHFrontPorch->SetValue(front);
}

void frmCaptureTimingSetup::VerticalFrontPorch(bool odd) {
    CWNumEdit* porch = odd ? cwnVFrontPorchOdd : cwnVFrontPorchEven;
    const CWNumEdit* back = odd ? cwnVBackPorchOdd : cwnVBackPorchEven;
    std::int16_t front = CInt(porch->Value());
    CalcFrontPorch(CInt(cwnVTotal->Value()), CInt(cwnVActive->Value()), CInt(cwnVPulseWidth->Value()),
                   CInt(back->Value()), front);
    porch->SetValue(front);
}

void frmCaptureTimingSetup::FieldBackPorchFromFrame(bool odd) {
    const double blank = cwnVTotal->Value() - cwnVActive->Value();
    const CWNumEdit* front = odd ? cwnVFrontPorchOdd : cwnVFrontPorchEven;
    CWNumEdit* field = odd ? cwnVBackPorchOddInt : cwnVBackPorchEvenInt;
    const double value = Int(blank / 2) - front->Value() - cwnVPulseWidth->Value();
    // A value outside the per-field edit's limits (a progressive timing often gives a negative
    // one) is held, but the frame value must not be recomputed from it: the frame value is the
    // master. A value within the limits answers as usual, which settles a frame value with a
    // fraction on the whole lines that the front porch counted.
    m_FieldUpdating = value < field->Minimum() || value > field->Maximum();
    try {
        field->SetValue(value);
    } catch (...) {
        m_FieldUpdating = false;
        throw;
    }
    m_FieldUpdating = false;
}

void frmCaptureTimingSetup::FrameBackPorchFromField(bool odd, double fieldValue) {
    if (m_FieldUpdating)
        return;
    const double blank = cwnVTotal->Value() - cwnVActive->Value();
    const std::int16_t fieldFront = CInt(Int(blank / 2) - fieldValue - cwnVPulseWidth->Value());
    CWNumEdit* frame = odd ? cwnVBackPorchOdd : cwnVBackPorchEven;
    frame->SetValue(blank - fieldFront - cwnVPulseWidth->Value());
}

void frmCaptureTimingSetup::FrameRate() {
    const double period = cwnVTotal->Value() * cwnLineTime->Value();
    if (period != 0)
        cwnFrameRate->SetValue(1000000.0 / period);
}

void frmCaptureTimingSetup::cwnHTotal_ValueChanged() {
    Guarded([this] {
        HorizontalFrontPorch();
        // The chosen clock value stays; the other one follows the new total.
        if (optLineTimeOrPixelClock[0]->isChecked())
            cwnLineTime_ValueChanged(cwnLineTime->Value());
        else
            cwnPixelClock_ValueChanged(cwnPixelClock->Value());
        SetSynced(false);
        Match();
    });
}

void frmCaptureTimingSetup::cwnLineTime_ValueChanged(double Value) {
    if (m_ClockUpdating)
        return;
    m_ClockUpdating = true;
    Guarded([&] {
        // A line time put with its clock, or a total put with both, leaves the clock as given.
        if (!m_PuttingTiming)
            cwnPixelClock->SetValue(Value == 0 ? 0 : cwnHTotal->Value() / Value);
        SetSynced(false);
        Match();
    });
    m_ClockUpdating = false;
}

void frmCaptureTimingSetup::cwnPixelClock_ValueChanged(double Value) {
    if (m_ClockUpdating)
        return;
    m_ClockUpdating = true;
    Guarded([&] {
        if (!m_PuttingTiming)
            cwnLineTime->SetValue(Value == 0 ? 0 : cwnHTotal->Value() / Value);
        SetSynced(false);
        Match();
    });
    m_ClockUpdating = false;
}

void frmCaptureTimingSetup::PutClockPair(double lineTime, double pixelClock) {
    FlagScope whole(m_PuttingTiming);
    cwnLineTime->SetValue(lineTime);
    cwnPixelClock->SetValue(pixelClock);
}

void frmCaptureTimingSetup::cmbVesaStandard_Click() {
    if (m_InhibitVesaClick)
        return;
    m_VesaUpdating = true;
    Guarded([this] {
        if (cmbVesaStandard->currentText() != "Custom") {
            const VesaStandard& row = VesaStandards()[cmbVesaStandard->currentIndex() - 1];
            FlagScope whole(m_PuttingTiming);
            if (row.ScanType == "PROG")
                optType[0]->setChecked(true);
            else if (row.ScanType == "INT")
                optType[1]->setChecked(true);
            cwnVActive->SetValue(row.VActive);
            cwnVTotal->SetValue(row.VTotal);
            cwnVPulseWidth->SetValue(row.VSyncWidth);
            cwnVBackPorchOdd->SetValue(row.VBackPorchOdd);
            cwnVBackPorchEven->SetValue(row.VBackPorchOdd);
            PolarityButton(optVPolarity, std::to_string(row.VPolarity))->setChecked(true);
            cwnHActive->SetValue(row.HActive);
            cwnHTotal->SetValue(row.HTotal);
            cwnHPulseWidth->SetValue(row.HSyncWidth);
            cwnHBackPorch->SetValue(row.HBackPorch);
            PolarityButton(optHPolarity, std::to_string(row.HPolarity))->setChecked(true);
            optLineTimeOrPixelClock[0]->setChecked(true);
            const double lineTime = row.LineTime;
            PutClockPair(lineTime, lineTime == 0 ? 0 : cwnHTotal->Value() / lineTime);
        }
        FrameRate();
        SetSynced(false);
    });
    m_VesaUpdating = false;
}

void frmCaptureTimingSetup::SelectMatchingVesaStandard() {
    if (m_VesaUpdating)
        return;
    m_InhibitVesaClick = true;
    try {
        FrameRate();
        const int type = grpType->checkedId();
        const std::string scan = type >= 0 ? kScanText[type] : "";
        int position = 0;
        const VesaStandardTable& rows = VesaStandards();
        for (int k = 0; k < rows.size(); ++k) {
            const VesaStandard& row = rows[k];
            bool match =
                row.ScanType == scan && cwnVActive->Value() == row.VActive &&
                cwnVTotal->Value() == row.VTotal && cwnVPulseWidth->Value() == row.VSyncWidth &&
                cwnVBackPorchOdd->Value() == row.VBackPorchOdd &&
                grpVPolarity->checkedId() == row.VPolarity && cwnHActive->Value() == row.HActive &&
                cwnHTotal->Value() == row.HTotal &&
                cwnHPulseWidth->Value() + cwnHBackPorch->Value() == row.HSyncWidth + row.HBackPorch &&
                grpHPolarity->checkedId() == row.HPolarity &&
                static_cast<float>(cwnLineTime->Value()) == row.LineTime;
            if (match && (row.ScanType == "INT" || row.ScanType == "INT_STATIC"))
                match = cwnVBackPorchEven->Value() == row.VBackPorchEven;
            if (match) {
                position = k + 1;
                break;
            }
        }
        cmbVesaStandard->setCurrentIndex(position);
    } catch (...) {
        m_InhibitVesaClick = false;
        throw;
    }
    m_InhibitVesaClick = false;
}

// ---------------------------------------------------------------------------------------------
// The video decoder

void frmCaptureTimingSetup::VideoEditChanged(CWSlide* slide, double Value) {
    Guarded([&] {
        slide->SetValue(Value);
        SetSynced(false);
    });
}

void frmCaptureTimingSetup::VideoSlideChanged(CWNumEdit* edit, double Value) {
    Guarded([&] {
        edit->SetValue(Value);
        SetSynced(false);
        VideoCommand();
    });
}

void frmCaptureTimingSetup::VideoCommand() {
    frmZR4ModuleWizard& w = Window();
    if (!w.cwbComm->isChecked() || !chkLiveUpdate->isChecked())
        return;
    clsQYModuleProperties& m = w.Moduleinfo;
    const int i = InputIndex();
    m.VideoOddSignalPol(i, "1");
    m.VideoInput(i, optVidInput[2]->isChecked()   ? "SVIDEO"
                    : optVidInput[1]->isChecked() ? "COMPOSITE2"
                                                  : "COMPOSITE1");
    m.VideoStandard(i, optVidStandard[2]->isChecked()   ? "SECAM"
                       : optVidStandard[1]->isChecked() ? "PAL"
                                                        : "NTSC");
    m.VideoLuminanceBrightness(i, NumText(cwnVidLuminanceBrightness->Value()));
    m.VideoLuminanceContrast(i, NumText(cwnVidLuminanceContrast->Value()));
    m.VideoChrominanceSaturation(i, NumText(cwnVidChrominanceSaturation->Value()));
    m.VideoChrominanceHue(i, NumText(cwnVidChrominanceHue->Value()));
    m.VideoSharpness(i, NumText(cwnSharpness->Value()));
    std::string reply;
    // The line changes what the board runs in the window's table, as every line written into a
    // table does. The board's answer is not judged here; a time-out has been reported by the
    // window.
    w.SendIntoTable(BuildVideoCommand(m, "I"), reply);
}

// ---------------------------------------------------------------------------------------------
// Timing measurement

void frmCaptureTimingSetup::cmdInputMeasurement_Click() {
    try {
        const MeasurementDialogRunner& run = MeasurementDialogs();
        if (!run)
            return;
        run(optSource[0]->isChecked() ? MeasurementKind::AnalogRgb : MeasurementKind::DigitalVideo);
        frmZR4ModuleWizard& w = Window();
        if (!w.Moduleinfo.UseMeasuredValues()) {
            SetSynced(w.SyncedWithBox(Channel()));
            SelectMatchingVesaStandard();
            return;
        }
        TakeMeasuredTiming();
    } catch (const ZrError& e) {
        EndWithPageError(e);
    }
}

void frmCaptureTimingSetup::TakeMeasuredTiming() {
    const clsQYModuleProperties& m = Window().Moduleinfo;
    const int i = InputIndex();
    // The measured line time and clock go onto the page as they were measured: worked out again
    // from the order the edits are set in, the page's earlier clock would take their place.
    FlagScope whole(m_PuttingTiming);
    const std::string type = m.InputType(i);
    Select(optType, KeywordIndex(type, kScanText, 3));
    cwnVTotal->SetValue(Val(m.InputVTotal(i)));
    cwnVActive->SetValue(Val(m.InputVActive(i)));
    AreaOfInterestCheck(true, cwnVActive->Value());
    cwnVPulseWidth->SetValue(Val(m.InputVPulseWidth(i)));
    if (type == "PROG") {
        cwnVBackPorchOdd->SetValue(Val(m.InputVBackPorchOdd(i)));
        cwnVBackPorchEven->SetValue(Val(m.InputVBackPorchEven(i)));
    } else {
        const double odd = Val(m.InputVBackPorchOdd(i));
        const double even = Val(m.InputVBackPorchEven(i));
        cwnVBackPorchOddInt->SetValue(odd);
        cwnVBackPorchEvenInt->SetValue(even);
        // The measurement counts the lines of a field: the frame values follow from it for the new
        // totals, also where a field edit showed that number already and so raised nothing.
        FrameBackPorchFromField(true, odd);
        FrameBackPorchFromField(false, even);
    }
    optVPolarity[TruthOf(m.InputVPolarity(i)) ? 1 : 0]->setChecked(true);
    cwnHTotal->SetValue(Val(m.InputHTotal(i)));
    cwnHActive->SetValue(Val(m.InputHActive(i)));
    AreaOfInterestCheck(false, cwnHActive->Value());
    cwnHPulseWidth->SetValue(Val(m.InputHPulseWidth(i)));
    cwnHBackPorch->SetValue(Val(m.InputHBackPorch(i)));
    optHPolarity[TruthOf(m.InputHPolarity(i)) ? 1 : 0]->setChecked(true);
    PutClockPair(Val(m.InputLineTime(i)), Val(m.InputPixelClock(i)));
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<QDialog> LoadInputSetupPage() {
    auto page = std::make_unique<frmCaptureTimingSetup>(MainWindow());
    page->Form_Load();
    return page;
}

void RegisterInputSetupPage() {
    auto others = Services().wizardPage;
    Services().wizardPage = [others](int step) -> std::unique_ptr<QDialog> {
        if (step == frmZR4ModuleWizard::StepInput)
            return LoadInputSetupPage();
        return others ? others(step) : nullptr;
    };
}

} // namespace zr4
