/*
 * Builds the "Scale and Position" wizard page and moves its settings between the module properties
 * and the controls. BuildForm makes the controls for input A visible. Input B's frames, the output
 * Mode group, the border colour and the background source are built the same way but live in a
 * container that is never shown, so loading, storing and previews still run on them.
 * CreateOutputContentPage constructs the page and then calls Form_Load, which fills every control.
 * StoreSettings writes the controls back when the user applies or leaves the step. Change handlers
 * mark the page unsynced and redraw previews by copying composed client images from one
 * positioning box into another, while the flags m_Loading, m_SourcesUpdating and
 * m_InhibitWindowClick keep handlers from reacting to changes the code makes itself.
 */
#include "pages/output/frmOutputContent.h"

#include "pages/PageContract.h"

#include "base/VbCompat.h"
#include "engine/CommandGrammar.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "pages/output/PositioningBox.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace zr4 {

using positioning::PictureBox;

namespace {

// Pairs the text shown in the source lists with the keyword kept in the module properties.
struct SourceName {
    const char* text;
    const char* keyword;
};
// This order is the order of both combo boxes; the "NONE" entry is added only to the window list.
constexpr SourceName kSources[] = {
    {"Mix", "MIX"}, {"Symbology", "SYMB"}, {"Background", "BGND"}, {"Border", "BORDER"}, {"None", "NONE"}};

// Line break used to join the lines of the multi-line source tooltips.
const QString kCrLf = QStringLiteral("\r\n");

// Per-input settings use the index channel * 2 + input, so channel 3 keeps inputs A and B under 6
// and 7.
int Channel() {
    return ProgramState().CurrentChannel;
}

// The 16-bit conversion of a module text's leading number.
std::int16_t Num16(const std::string& text) {
    // Val reads the leading number of the text and CInt narrows it for the 16-bit raster setters.
    return CInt(Val(text));
}

// The built-in example pictures: a landscape for input A, colour bars for input B.
QImage DefaultPicture(int input) {
    // Both pictures are 156 x 116 RGB images; they stand in for input video when no picture file
    // loads.
    QImage img(156, 116, QImage::Format_RGB888);
    QPainter p(&img);
    if (input == 0) {
        QLinearGradient sky(0, 0, 0, 70);
        sky.setColorAt(0, QColor(40, 90, 200));
        sky.setColorAt(1, QColor(170, 210, 250));
        p.fillRect(0, 0, 156, 70, sky);
        p.fillRect(0, 70, 156, 46, QColor(60, 140, 50));
        p.setBrush(QColor(255, 220, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(118, 24), 12, 12);
        p.setBrush(QColor(90, 90, 100));
        p.drawPolygon(QPolygon({QPoint(10, 70), QPoint(50, 30), QPoint(90, 70)}));
    } else {
        static const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                                      Qt::magenta, Qt::red,    Qt::blue};
        // Each bar runs from k * 156 / 7 to (k + 1) * 156 / 7 in integer arithmetic, so the bars
        // tile all 156 columns without a gap; bar 0 covers 0..21 and bar 6 covers 133..155, 23
        // columns wide.
        for (int k = 0; k < 7; ++k)
            p.fillRect(k * 156 / 7, 0, (k + 1) * 156 / 7 - k * 156 / 7, 86, bars[k]);
        // A black-to-white ramp fills rows 86 to 115 under the bars.
        QLinearGradient ramp(0, 0, 156, 0);
        ramp.setColorAt(0, Qt::black);
        ramp.setColorAt(1, Qt::white);
        p.fillRect(0, 86, 156, 30, ramp);
    }
    return img;
}

// What a box's master window shows at a rectangle of its client area.
QImage ClientImage(PositioningBox* box, const QRect& r) {
    // An empty rectangle yields a null image, which Paint then skips, so nothing is drawn.
    if (r.width() <= 0 || r.height() <= 0)
        return QImage();
    // The box composes its whole client area off screen and this crops it, so the result does not
    // depend on whether the box is on screen.
    return box->ClientImage().copy(r);
}

// Copies src stretched over the whole target, optionally blended at constant alpha 128.
void Paint(QImage* target, const QImage& src, bool blend) {
    // With no surface or no source picture the target keeps what it held.
    if (!target || src.isNull())
        return;
    QPainter p(target);
    // Half opacity draws the second layer over the first, which the Mix source uses to show both
    // inputs at once.
    if (blend)
        p.setOpacity(128.0 / 255.0);
    // drawImage scales src to the target's full rectangle, so the source and target sizes need not
    // match.
    p.drawImage(target->rect(), src);
}

} // namespace

// Unknown text gives an empty keyword; an unselected combo box has empty text, so StoreSettings
// then stores an empty source.
std::string SourceKeyword(const QString& listText) {
    for (const SourceName& s : kSources)
        if (listText == s.text)
            return s.keyword;
    return {};
}

// An unknown or empty keyword gives empty text, which Form_Load treats as no selection.
QString SourceListText(const std::string& keyword) {
    for (const SourceName& s : kSources)
        if (keyword == s.keyword)
            return s.text;
    return {};
}

// ---- layout -----------------------------------------------------------------------------------

frmOutputContent::frmOutputContent(QWidget* parent) : QDialog(parent) {
    // The built-in pictures are made once and reused each time a stored picture file cannot be
    // shown.
    picDefault[0] = DefaultPicture(0);
    picDefault[1] = DefaultPicture(1);
    // BuildForm only creates and connects the controls; they get their values from Form_Load,
    // which must run before the page is used.
    BuildForm();
}

frmOutputContent::~frmOutputContent() = default;

// k picks the slot in the colour arrays: 0 is the border colour, and 1 and 2 are the fill colours
// of inputs A and B.
QGroupBox* frmOutputContent::BuildColourFrame(int k, const QString& caption, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    auto* grid = new QGridLayout(frame);
    const char* names[] = {"Red", "Green", "Blue"};
    // Each entry points at a member array, so edits[c][k] stores the new edit into slot k of
    // cwnRed, cwnGreen or cwnBlue.
    CWNumEdit** edits[] = {cwnRed, cwnGreen, cwnBlue};
    CWSlide** slides[] = {cwsRed, cwsGreen, cwsBlue};
    for (int c = 0; c < 3; ++c) {
        auto* edit = NewNumEdit(frame, {.maximum = 255});
        edit->setFixedWidth(56);
        auto* slide = new CWSlide(Qt::Horizontal, frame);
        slide->SetMinMax(0, 255);
        slide->SetIncrement(1);
        edits[c][k] = edit;
        slides[c][k] = slide;
        grid->addWidget(new QLabel(names[c], frame), c, 0);
        grid->addWidget(edit, c, 1);
        grid->addWidget(slide, c, 2);
        // Both handlers receive the frame index and component, so each can find its partner edit
        // or slide and copy the value across.
        connect(edit, &CWNumEdit::ValueChanged, this, [this, k, c] { ColourEdit_ValueChanged(k, c); });
        connect(slide, &CWSlide::ValueChanged, this, [this, k, c] { ColourSlide_ValueChanged(k, c); });
    }
    // The preview has no frame width of its own and starts at value 0, which under the colour rule
    // is red, green and blue all 0.
    pctColor[k] = new PictureBox(0, frame);
    pctColor[k]->BackColor(0);
    pctColor[k]->setFixedSize(64, 28);
    pctColor[k]->setFrameStyle(QFrame::Box);
    grid->addWidget(new QLabel("Color Preview", frame), 3, 0, 1, 2);
    grid->addWidget(pctColor[k], 3, 2, Qt::AlignLeft);
    return frame;
}

void frmOutputContent::BuildForm() {
    setWindowTitle("Step #3:  Scale and Position");
    // Settings the boxes carry from their design.
    const QVariantMap aoiBag{
        {"WindowName", "AOI"},           {"MasterWindowHSize", 1024},        {"MasterWindowVSize", 768},
        {"SubWindowColor", 0x80000005u}, {"MasterWindowColor", 0x80000003u}, {"SubWindowStyle", 1}};
    // Under the header's colour rule, the sub windows start with system colour 5 (window
    // background) and the masters with 3 (inactive caption); only the scaled box starts with its
    // horizontal offset capped at 512.
    QVariantMap scaleBag{{"WindowName", "Scaled AOI"},       {"MasterWindowHSize", 1024},
                         {"MasterWindowVSize", 768},         {"SubWindowColor", 0x80000005u},
                         {"MasterWindowColor", 0x80000003u}, {"HOffsetMaximum", 512.0}};
    QVariantMap windowBag{{"WindowName", "Window"},
                          {"MasterWindowHSize", 1024},
                          {"MasterWindowVSize", 768},
                          {"SubWindowColor", 0x80000005u},
                          {"MasterWindowColor", 0x80000003u}};
    // Each box keeps the size its constructor gave it, so the layouts cannot stretch it when its
    // raster or styles change later.
    auto makeBox = [](QWidget* parent, const QVariantMap& bag) {
        auto* box = new PositioningBox(parent);
        box->setFixedSize(box->size());
        box->ReadProperties(bag);
        return box;
    };

    // Controls the user never sees live in a container that is never shown.
    auto* hidden = new QWidget(this);
    // Hiding the container keeps all its children off screen, but they still exist for Form_Load,
    // StoreSettings and the preview drawing.
    hidden->hide();
    auto* hiddenLayout = new QVBoxLayout(hidden);

    auto* visibleRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        // Input A's frames belong to the dialog and are shown; input B's frames go into the hidden
        // container.
        QWidget* owner = i == 0 ? static_cast<QWidget*>(this) : hidden;
        fraAOI[i] = new QGroupBox("Area of Interest", owner);
        auto* aoi = new QVBoxLayout(fraAOI[i]);
        AOIPositioningBox[i] = makeBox(fraAOI[i], aoiBag);
        cmdOpenPicture[i] = new QPushButton("Open...", fraAOI[i]);
        chkFullScreen[i] = new QCheckBox("Full-Screen", fraAOI[i]);
        aoi->addWidget(AOIPositioningBox[i]);
        auto* aoiButtons = new QHBoxLayout;
        aoiButtons->addWidget(cmdOpenPicture[i]);
        aoiButtons->addWidget(chkFullScreen[i]);
        aoiButtons->addStretch();
        aoi->addLayout(aoiButtons);

        fraScale[i] = new QGroupBox("Scale and Position", owner);
        auto* scale = new QVBoxLayout(fraScale[i]);
        ScalePositioningBox[i] = makeBox(fraScale[i], scaleBag);
        chkWindow[i] = new QCheckBox("Window", fraScale[i]);
        chkFlipHorizontal[i] = new QCheckBox("Flip Horizontal", fraScale[i]);
        chkFlipVertical[i] = new QCheckBox("Flip Vertical", fraScale[i]);
        scale->addWidget(ScalePositioningBox[i]);
        auto* scaleChecks = new QHBoxLayout;
        scaleChecks->addWidget(chkWindow[i]);
        scaleChecks->addWidget(chkFlipHorizontal[i]);
        scaleChecks->addWidget(chkFlipVertical[i]);
        scaleChecks->addStretch();
        scale->addLayout(scaleChecks);

        // The fill frames take colour slots 1 and 2, which leaves slot 0 for the border frame
        // built below.
        fraFillColor[i] = BuildColourFrame(i + 1, "Fill Color", owner);

        if (i == 0) {
            visibleRow->addWidget(fraAOI[i]);
            visibleRow->addWidget(fraScale[i]);
            visibleRow->addWidget(fraFillColor[i]);
        } else {
            hiddenLayout->addWidget(fraAOI[i]);
            hiddenLayout->addWidget(fraScale[i]);
            hiddenLayout->addWidget(fraFillColor[i]);
        }

        // Each lambda captures i, so one handler serves both inputs and knows which pair of boxes
        // changed.
        connect(AOIPositioningBox[i], &PositioningBox::PositionChanged, this,
                [this, i] { AOIPositioningBox_PositionChanged(i); });
        connect(AOIPositioningBox[i], &PositioningBox::SizeChanged, this,
                [this, i] { AOIPositioningBox_SizeChanged(i); });
        connect(ScalePositioningBox[i], &PositioningBox::PositionChanged, this,
                [this, i] { ScalePositioningBox_PositionChanged(i); });
        connect(ScalePositioningBox[i], &PositioningBox::SizeChanged, this,
                [this, i] { ScalePositioningBox_SizeChanged(i); });
        connect(cmdOpenPicture[i], &QPushButton::clicked, this, [this, i] { cmdOpenPicture_Click(i); });
        connect(chkFullScreen[i], &QCheckBox::toggled, this, [this, i] { chkFullScreen_Click(i); });
        connect(chkWindow[i], &QCheckBox::toggled, this, [this, i] { chkWindow_Click(i); });
        connect(chkFlipHorizontal[i], &QCheckBox::toggled, this, [this, i] { chkFlipHorizontal_Click(i); });
        connect(chkFlipVertical[i], &QCheckBox::toggled, this, [this, i] { chkFlipVertical_Click(i); });
    }

    fraOutput = new QGroupBox("Mode", hidden);
    auto* output = new QGridLayout(fraOutput);
    WindowPositioningBox = makeBox(fraOutput, windowBag);
    lblMainSource = new QLabel("Main Source", fraOutput);
    cmbMainSource = new QComboBox(fraOutput);
    lblPIPSource = new QLabel("Window Source", fraOutput);
    cmbPIPSource = new QComboBox(fraOutput);
    // The main list has no "None" entry, so the main area always names a layer, while the window
    // list can turn the window off.
    for (const SourceName& s : kSources) {
        if (QString(s.keyword) != "NONE")
            cmbMainSource->addItem(s.text);
        cmbPIPSource->addItem(s.text);
    }
    // Both lists start unselected; Form_Load selects the stored sources.
    cmbMainSource->setCurrentIndex(-1);
    cmbPIPSource->setCurrentIndex(-1);
    output->addWidget(WindowPositioningBox, 0, 0, 1, 2);
    output->addWidget(lblMainSource, 1, 0);
    output->addWidget(cmbMainSource, 1, 1);
    output->addWidget(lblPIPSource, 2, 0);
    output->addWidget(cmbPIPSource, 2, 1);
    hiddenLayout->addWidget(fraOutput);
    // currentIndexChanged also fires on the clear, removeItem and setCurrentIndex calls in
    // RebuildSourceLists, which m_SourcesUpdating stops the click handlers from acting on.
    connect(cmbMainSource, &QComboBox::currentIndexChanged, this, [this] { cmbMainSource_Click(); });
    connect(cmbPIPSource, &QComboBox::currentIndexChanged, this, [this] { cmbPIPSource_Click(); });
    connect(WindowPositioningBox, &PositioningBox::MouseUp, this, [this] { WindowPositioningBox_MouseUp(); });
    connect(WindowPositioningBox, &PositioningBox::PositionChanged, this,
            [this] { WindowPositioningBox_PositionChanged(); });
    connect(WindowPositioningBox, &PositioningBox::SizeChanged, this,
            [this] { WindowPositioningBox_SizeChanged(); });

    fraBorderColor = BuildColourFrame(0, "Border Color", hidden);
    hiddenLayout->addWidget(fraBorderColor);

    fraBGndSource = new QGroupBox("Background Source", hidden);
    auto* bgnd = new QVBoxLayout(fraBGndSource);
    for (int i = 0; i < 2; ++i) {
        optBackground[i] = new QRadioButton(fraBGndSource);
        bgnd->addWidget(optBackground[i]);
        // toggled fires for both radio buttons of a change; only the one turning on runs the
        // handler, so it runs once per switch.
        connect(optBackground[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optBackground_Click(i);
        });
        lblInput[i] = new QLabel(hidden);
        hiddenLayout->addWidget(lblInput[i]);
    }
    hiddenLayout->addWidget(fraBGndSource);
    lblOutputContent = new QLabel("Output Content", hidden);
    hiddenLayout->addWidget(lblOutputContent);
    // Sizes the never-shown container to its layout's hint, since it never gets the sizing that
    // showing a widget would trigger.
    hidden->adjustSize();

    cmdApply = new QPushButton("Apply", this);
    cmdSave = new QPushButton("Save", this);
    cmdRestore = new QPushButton("Restore", this);
    cmdPrevious = new QPushButton("< Previous", this);
    cmdNext = new QPushButton("Next >", this);
    // Save starts disabled; ShowSyncedButtons decides its state once the synced state is known.
    cmdSave->setEnabled(false);
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    FollowBoardState(*this, m_DataChanged, [this](bool s) { SetSynced(s); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });

    auto* separator = new QFrame(this);
    separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdRestore);
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(visibleRow);
    layout->addWidget(separator);
    layout->addLayout(buttons);

    // The previews are drawn from a timer, never inside a paint.
    Timer1 = new QTimer(this);
    // The first tick comes after 5 ms; Timer1_Timer then sets 10 ms for later ticks.
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
}

// ---- life cycle -------------------------------------------------------------------------------

frmZR4ModuleWizard& frmOutputContent::Window() const {
    // Every handler reaches the module properties and the synced state through the active wizard.
    return ActiveWizard();
}

void frmOutputContent::ShowError(const ZrError& e) {
    // All page errors go through EndWithPageError.
    EndWithPageError(e);
}

void frmOutputContent::SetSynced(bool Synced) {
    // The buttons are updated only when RecordSynced returns true and the wizard finds a mixer on
    // the current channel.
    if (RecordSynced(Synced, m_Loading, m_DataChanged, m_SyncedWithBox) && Window().MixerFound(Channel()))
        ShowSyncedButtons(cmdApply, cmdSave, Synced);
}

// Throws error 481 with the file name, and a reason when there is one, so callers can show the
// error or fall back to a built-in picture.
QImage frmOutputContent::LoadPicture(const QString& path) {
    // A device or a pipe would never end; only a plain file can be a picture.
    if (!QFileInfo(path).isFile())
        throw ZrError(481, "Invalid picture: " + QFileInfo(path).fileName().toStdString() + " (not a file)");
    // The reader's errorString gives the reason shown in the error when decoding fails.
    QImageReader reader(path);
    QImage img = reader.read();
    if (img.isNull())
        throw ZrError(481, "Invalid picture: " + QFileInfo(path).fileName().toStdString() + " (" +
                               reader.errorString().toStdString() + ")");
    return img;
}

void frmOutputContent::Form_Load() {
    // The stored synced state is set before m_Loading turns on; the loading flag then covers the
    // handler calls fired while the controls are filled.
    SetSynced(Window().SyncedWithBox(Channel()));
    m_Loading = true;
    SetToolTipTexts();
    Window().Canceled = true;
    clsQYModuleProperties& m = Window().Moduleinfo;

    const int c0 = Channel();
    QString suffixA, suffixB;
    // Any stored background source other than "A", including an empty one, selects input B.
    if (m.BackGroundSource(c0) == "A") {
        optBackground[0]->setChecked(true);
        suffixA = " (Background)";
        suffixB = " (Symbology)";
    } else {
        optBackground[1]->setChecked(true);
        suffixA = " (Symbology)";
        suffixB = " (Background)";
    }
    // Input B's scaled area is always 2 x 2 on this page.
    m.ScaledAOIHSize(Channel() * 2 + 1, "2");
    m.ScaledAOIVSize(Channel() * 2 + 1, "2");

    for (int i = 0; i < 2; ++i) {
        // n indexes this input's settings, for example 4 and 5 on channel 2.
        const int n = Channel() * 2 + i;
        PositioningBox* aoi = AOIPositioningBox[i];
        PositioningBox* scale = ScalePositioningBox[i];
        aoi->WindowName("AOI");
        scale->WindowName("Scaled AOI");
        aoi->SubWindowStyle(1);
        scale->SubWindowStyle(0);
        aoi->MasterWindowStyle(1);
        scale->MasterWindowStyle(0);
        aoi->SubWindowBorderStyle(6);
        // The AOI raster is the input's active size and the scaled raster is the output's active
        // size, so offsets and sizes are in input pixels and output pixels respectively.
        aoi->ResizeMasterWindow(Num16(m.InputHActive(n)), Num16(m.InputVActive(n)));
        // Offsets to 0 first, so that the size limits (raster less offset) admit the stored size.
        aoi->SubWindowHOffset(0);
        aoi->SubWindowVOffset(0);
        aoi->SubWindowHSize(Val(m.AOIHSize(n)));
        aoi->SubWindowVSize(Val(m.AOIVSize(n)));
        aoi->SubWindowHOffset(Val(m.AOIHOffset(n)));
        aoi->SubWindowVOffset(Val(m.AOIVOffset(n)));
        chkFullScreen[i]->setChecked(Num16(m.FullScreen(n)) != 0);
        scale->ResizeMasterWindow(Num16(m.OutputHActive(Channel())), Num16(m.OutputVActive(Channel())));
        scale->SubWindowHOffset(0);
        scale->SubWindowVOffset(0);
        scale->SubWindowHSize(Val(m.ScaledAOIHSize(n)));
        scale->SubWindowVSize(Val(m.ScaledAOIVSize(n)));
        scale->SubWindowHOffset(Val(m.ScaledAOIHOffset(n)));
        scale->SubWindowVOffset(Val(m.ScaledAOIVOffset(n)));
        // A stored picture that is gone or cannot be read shows the built-in one; the path stays
        // as stored, so that the file keeps naming it.
        m_PictureFile[i] = QString::fromStdString(m.AOIPictureFile(n));
        QImage picture = picDefault[i];
        // The isFile check skips LoadPicture, and its throw, for a missing file; the catch covers
        // a file that exists but cannot be read.
        if (!m_PictureFile[i].isEmpty() && QFileInfo(m_PictureFile[i]).isFile()) {
            try {
                picture = LoadPicture(m_PictureFile[i]);
            } catch (const ZrError&) {
                picture = picDefault[i];
            }
        }
        aoi->MasterWindowPicture(picture);
        // picAOI keeps the full-resolution picture for StretchAOIFromPicture.
        picAOI[i] = picture;
        aoi->FlipSubVertical(Num16(m.FlipVertical(n)));
        aoi->FlipSubHorizontal(Num16(m.FlipHorizontal(n)));
        chkFlipVertical[i]->setChecked(Num16(m.FlipVertical(n)) != 0);
        chkFlipHorizontal[i]->setChecked(Num16(m.FlipHorizontal(n)) != 0);
    }
    // Input B's area of interest is empty on this page, and is stored so.
    AOIPositioningBox[1]->SubWindowHSize(0);
    AOIPositioningBox[1]->SubWindowVSize(0);

    const int c = Channel();
    WindowPositioningBox->WindowName("Window");
    WindowPositioningBox->SubWindowStyle(0);
    WindowPositioningBox->MasterWindowStyle(0);
    // This box uses the same output raster as the scaled boxes: DrawPIPWindow cuts the rectangle
    // of this box's sub window out of a scaled box's client image, which lines up only while the
    // rasters agree.
    WindowPositioningBox->ResizeMasterWindow(Num16(m.OutputHActive(c)), Num16(m.OutputVActive(c)));
    WindowPositioningBox->SubWindowHOffset(0);
    WindowPositioningBox->SubWindowVOffset(0);
    WindowPositioningBox->SubWindowHSize(Val(m.PIPHSize(c)));
    WindowPositioningBox->SubWindowVSize(Val(m.PIPVSize(c)));
    WindowPositioningBox->SubWindowHOffset(Val(m.PIPHOffset(c)));
    WindowPositioningBox->SubWindowVOffset(Val(m.PIPVOffset(c)));

    const QString nameA = QString::fromStdString(m.InAName(c));
    const QString nameB = QString::fromStdString(m.InBName(c));
    optBackground[0]->setText(nameA);
    optBackground[1]->setText(nameB);
    lblInput[0]->setText(nameA + suffixA);
    lblInput[1]->setText(nameB + suffixB);

    // The slides are set first; the preview colours and the edits are then copied from the slide
    // values, so each stored text is read once.
    cwsRed[0]->SetValue(Val(m.BorderRed(c)));
    cwsGreen[0]->SetValue(Val(m.BorderGreen(c)));
    cwsBlue[0]->SetValue(Val(m.BorderBlue(c)));
    for (int k = 1; k <= 2; ++k) {
        const int n = c * 2 + k - 1;
        cwsRed[k]->SetValue(Val(m.FillRed(n)));
        cwsGreen[k]->SetValue(Val(m.FillGreen(n)));
        cwsBlue[k]->SetValue(Val(m.FillBlue(n)));
    }
    for (int k = 0; k < 3; ++k) {
        pctColor[k]->BackColor(
            ValueFromRgb(CInt(cwsRed[k]->Value()), CInt(cwsGreen[k]->Value()), CInt(cwsBlue[k]->Value())));
        cwnRed[k]->SetValue(cwsRed[k]->Value());
        cwnGreen[k]->SetValue(cwsGreen[k]->Value());
        cwnBlue[k]->SetValue(cwsBlue[k]->Value());
    }

    const QString mainText = SourceListText(m.MainSource(c));
    if (!mainText.isEmpty() && mainText != "None" && cmbMainSource->findText(mainText) < 0) {
        // A reload (after Restore) finds the entry taken out by the window list's earlier choice:
        // start again from the full lists, or the page would keep showing the old sources.
        m_SourcesUpdating = true;
        cmbPIPSource->setCurrentIndex(-1);
        m_SourcesUpdating = false;
        RebuildSourceLists();
    }
    // The lookup is repeated because the rebuild above may have changed the list and the entry's
    // position.
    if (!mainText.isEmpty() && cmbMainSource->findText(mainText) >= 0)
        cmbMainSource->setCurrentIndex(cmbMainSource->findText(mainText));
    // The window list never offers the main source's entry: the same keyword leaves it unselected.
    if (m.PIPSource(c) != m.MainSource(c)) {
        const QString pipText = SourceListText(m.PIPSource(c));
        if (!pipText.isEmpty() && cmbPIPSource->findText(pipText) >= 0)
            cmbPIPSource->setCurrentIndex(cmbPIPSource->findText(pipText));
    } else if (cmbPIPSource->currentIndex() >= 0) {
        cmbPIPSource->setCurrentIndex(-1);
    }
    // Gives each scaled box's master window the fill colour of its input, as ColourChanged does on
    // later edits.
    for (int i = 0; i < 2; ++i)
        ScalePositioningBox[i]->MasterWindowColor(pctColor[i + 1]->BackColor());

    // Resetting m_DataChanged after loading means the handler calls fired while filling do not
    // count as user changes.
    m_Loading = false;
    m_DataChanged = false;
}

// Writes every control back into the module properties for the current channel; input B's hidden
// controls are written too.
void frmOutputContent::StoreSettings() {
    frmZR4ModuleWizard& w = Window();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int c = Channel();
    for (int i = 0; i < 2; ++i) {
        const int n = c * 2 + i;
        const PositioningBox* aoi = AOIPositioningBox[i];
        const PositioningBox* scale = ScalePositioningBox[i];
        m.AOIHSize(n, NumText(aoi->SubWindowHSize()));
        m.AOIVSize(n, NumText(aoi->SubWindowVSize()));
        m.AOIHOffset(n, NumText(aoi->SubWindowHOffset()));
        m.AOIVOffset(n, NumText(aoi->SubWindowVOffset()));
        m.FullScreen(n, chkFullScreen[i]->isChecked() ? "1" : "0");
        m.ScaledAOIHSize(n, NumText(scale->SubWindowHSize()));
        m.ScaledAOIVSize(n, NumText(scale->SubWindowVSize()));
        m.ScaledAOIHOffset(n, NumText(scale->SubWindowHOffset()));
        m.ScaledAOIVOffset(n, NumText(scale->SubWindowVOffset()));
        m.FlipVertical(n, chkFlipVertical[i]->isChecked() ? "1" : "0");
        m.FlipHorizontal(n, chkFlipHorizontal[i]->isChecked() ? "1" : "0");
        m.AOIPictureFile(n, m_PictureFile[i].toStdString());
    }
    // With neither option checked the background source is stored empty.
    m.BackGroundSource(c, optBackground[0]->isChecked() ? "A" : optBackground[1]->isChecked() ? "B" : "");
    m.PIPHSize(c, NumText(WindowPositioningBox->SubWindowHSize()));
    m.PIPVSize(c, NumText(WindowPositioningBox->SubWindowVSize()));
    m.PIPHOffset(c, NumText(WindowPositioningBox->SubWindowHOffset()));
    m.PIPVOffset(c, NumText(WindowPositioningBox->SubWindowVOffset()));
    m.BorderRed(c, NumText(cwsRed[0]->Value()));
    m.BorderGreen(c, NumText(cwsGreen[0]->Value()));
    m.BorderBlue(c, NumText(cwsBlue[0]->Value()));
    for (int k = 1; k <= 2; ++k) {
        const int n = c * 2 + k - 1;
        m.FillRed(n, NumText(cwsRed[k]->Value()));
        m.FillGreen(n, NumText(cwsGreen[k]->Value()));
        m.FillBlue(n, NumText(cwsBlue[k]->Value()));
    }
    // An unselected list has empty text, so an empty keyword is stored.
    m.MainSource(c, SourceKeyword(cmbMainSource->currentText()));
    m.PIPSource(c, SourceKeyword(cmbPIPSource->currentText()));
    // The wizard is told about a change only when the user changed something since the last load.
    w.SyncedWithBox(c, m_SyncedWithBox);
    if (m_DataChanged)
        w.DataChanged();
}

void frmOutputContent::LeaveStep(bool GoBack) {
    // Settings are stored before validation, so the check reads what the page shows; LeavePageStep
    // receives the validation text and the error callback.
    LeavePageStep(
        *this, Window(), GoBack,
        [this] {
            StoreSettings();
            return Window().Moduleinfo.ValidateOutputContentSetup(Channel());
        },
        [this](const ZrError& e) { ShowError(e); });
}

void frmOutputContent::cmdPrevious_Click() {
    LeaveStep(true);
}

void frmOutputContent::cmdNext_Click() {
    LeaveStep(false);
}

void frmOutputContent::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restarting the timer redraws the previews each time the page is shown again.
    Timer1->start();
}

// ---- buttons ----------------------------------------------------------------------------------

void frmOutputContent::cmdApply_Click() {
    try {
        StoreSettings();
        frmZR4ModuleWizard& w = Window();
        // Any problem text stops Apply before anything is sent, and the settings stay stored.
        const std::string problems = w.Moduleinfo.ValidateOutputContentSetup(Channel());
        if (!problems.empty()) {
            UI().MsgBox(QString::fromStdString(problems), MsgButtons::OK);
            return;
        }
        const bool wasSynced = m_SyncedWithBox;
        // The page counts as synced while the commands go out.
        m_SyncedWithBox = true;
        ApplyAndRecord(w, Channel(), wasSynced, [this](bool s) { SetSynced(s); });
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::cmdSave_Click() {
    SavePage(Window(), Channel(), [this](const ZrError& e) { ShowError(e); });
}

void frmOutputContent::cmdRestore_Click() {
    // Restore reloads the page through Form_Load; the second callback handles a reload that fails.
    RestorePage(
        Window(), Channel(), [this] { Form_Load(); },
        [this](const ZrError& e) {
            // A reload that failed half way must not leave the page deaf to its controls.
            m_Loading = false;
            ShowError(e);
        });
}

void frmOutputContent::cmdOpenPicture_Click(int Index) {
    try {
        FileDialogRequest r;
        r.title = "Open Picture";
        r.filter = QStringLiteral("Bitmap files (*.bmp)|*.bmp|Graphics Interchange Format (*.gif)|*.gif|") +
                   "JPEG File Interchange Format (*.jpg,*.jpeg)|*.jpg;*.jpeg|" +
                   "All Picture Files|*.bmp;*.jpg;*.jpeg;*.gif|All files (*.*)|*.*";
        r.defaultExt = "bmp";
        r.filterIndex = 4; // "All Picture Files"
        // The dialog starts at the current picture only when that path still names an existing
        // file.
        if (!m_PictureFile[Index].isEmpty() && QFileInfo(m_PictureFile[Index]).isFile())
            r.initialPath = m_PictureFile[Index];
        const QString chosen = UI().GetOpenFileName(r);
        if (chosen.isEmpty())
            return;
        // The path goes into the configuration's picture line, which may hold no control
        // character: such a name would make every later Apply, save and download fail.
        if (HoldsControlCharacter(chosen.toStdString())) {
            // The message shows the name with each control character replaced by a space, so the
            // name can be printed in the message box.
            QString shown = chosen;
            for (QChar& ch : shown)
                if (HoldsControlCharacter(QString(ch).toStdString()))
                    ch = QChar(' ');
            UI().MsgBox(
                "The file name \"" + shown +
                    "\" holds a control character, which a configuration file cannot keep.  Rename the file or choose another one.",
                MsgButtons::OK, QString(), MsgIcon::Exclamation);
            return;
        }
        // The path is taken only once the picture has loaded: a file that is no picture leaves
        // the page as it was.
        const QImage picture = LoadPicture(chosen);
        m_PictureFile[Index] = chosen;
        AOIPositioningBox[Index]->MasterWindowPicture(picture);
        picAOI[Index] = picture;
        // Restarting the timer redraws the previews from the new picture.
        Timer1->start();
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

// ---- rectangles and check boxes ---------------------------------------------------------------

bool frmOutputContent::RectanglesEqual(int Index) const {
    // All four values are compared exactly, so the boxes count as equal only when offsets and
    // sizes match.
    const PositioningBox* a = AOIPositioningBox[Index];
    const PositioningBox* s = ScalePositioningBox[Index];
    return a->SubWindowVOffset() == s->SubWindowVOffset() && a->SubWindowHOffset() == s->SubWindowHOffset() &&
           a->SubWindowVSize() == s->SubWindowVSize() && a->SubWindowHSize() == s->SubWindowHSize();
}

// While the boxes match, the check is set with m_InhibitWindowClick on, so chkWindow_Click does
// not copy the rectangle again; unchecking needs no guard because that handler copies only when
// checked.
void frmOutputContent::UpdateWindowMark(int Index) {
    if (RectanglesEqual(Index)) {
        m_InhibitWindowClick = true;
        chkWindow[Index]->setChecked(true);
        m_InhibitWindowClick = false;
    } else {
        chkWindow[Index]->setChecked(false);
    }
}

void frmOutputContent::RedrawScaled(int Index) {
    // Border 1 strips the one-pixel outline of the AOI rectangle from the copied area.
    StretchAOIPreview(Index, chkFlipHorizontal[Index]->isChecked(), chkFlipVertical[Index]->isChecked(), 1);
}

void frmOutputContent::AOIPositioningBox_PositionChanged(int Index) {
    try {
        SetSynced(false);
        UpdateWindowMark(Index);
        RedrawScaled(Index);
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

namespace {
// The area of interest takes the whole raster: what "Full-Screen" stands for.
bool CoversRaster(const PositioningBox& a) {
    return a.SubWindowHSize() == a.MasterWindowHSize() && a.SubWindowVSize() == a.MasterWindowVSize();
}
} // namespace

void frmOutputContent::AOIPositioningBox_SizeChanged(int Index) {
    try {
        const PositioningBox* a = AOIPositioningBox[Index];
        // The check follows whether the area covers the whole raster; when this changes the check,
        // toggled runs chkFullScreen_Click.
        chkFullScreen[Index]->setChecked(CoversRaster(*a));
        UpdateWindowMark(Index);
        SetSynced(false);
        RedrawScaled(Index);
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::ScalePositioningBox_PositionChanged(int Index) {
    try {
        SetSynced(false);
        UpdateWindowMark(Index);
        RedrawScaled(Index);
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::ScalePositioningBox_SizeChanged(int Index) {
    // A size change is handled like a position change: unsynced, window mark updated and preview
    // redrawn.
    ScalePositioningBox_PositionChanged(Index);
}

void frmOutputContent::chkFullScreen_Click(int Index) {
    try {
        PositioningBox* a = AOIPositioningBox[Index];
        const bool covers = CoversRaster(*a);
        if (chkFullScreen[Index]->isChecked()) {
            // Offsets go to 0 before the sizes, so the size limits (raster less offset) admit the
            // full raster.
            a->SubWindowVOffset(0);
            a->SubWindowHOffset(0);
            a->SubWindowVSize(a->MasterWindowVSize());
            a->SubWindowHSize(a->MasterWindowHSize());
        } else if (covers) {
            // Full-Screen is cleared only by making the area smaller.
            chkFullScreen[Index]->setChecked(true);
        }
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::chkWindow_Click(int Index) {
    // The check was set by UpdateWindowMark to report equality, so the rectangle is not copied
    // again.
    if (m_InhibitWindowClick)
        return;
    try {
        if (chkWindow[Index]->isChecked()) {
            const PositioningBox* a = AOIPositioningBox[Index];
            PositioningBox* s = ScalePositioningBox[Index];
            // Same order as in Form_Load: offsets to 0, then sizes, then the real offsets, so each
            // value passes the limits set by the ones before it.
            s->SubWindowVOffset(0);
            s->SubWindowHOffset(0);
            s->SubWindowVSize(a->SubWindowVSize());
            s->SubWindowHSize(a->SubWindowHSize());
            s->SubWindowVOffset(a->SubWindowVOffset());
            s->SubWindowHOffset(a->SubWindowHOffset());
        }
        // If the scaled box's limits changed any copied value, the check ends cleared, so it never
        // claims a match that does not hold.
        chkWindow[Index]->setChecked(RectanglesEqual(Index));
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::chkFlipHorizontal_Click(int Index) {
    try {
        SetSynced(false);
        RedrawScaled(Index);
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::chkFlipVertical_Click(int Index) {
    // Both flips redraw from the same state, because RedrawScaled reads both check boxes.
    chkFlipHorizontal_Click(Index);
}

// ---- sources and background -------------------------------------------------------------------

void frmOutputContent::RebuildSourceLists() {
    // Rebuilds both lists so that neither offers the other's current choice. With main "Mix" and
    // window "Border", the window list loses Mix and the main list loses Border, and both choices
    // are then selected again.
    m_SourcesUpdating = true;
    const QString M = cmbMainSource->currentText();
    const QString P = cmbPIPSource->currentText();
    cmbMainSource->clear();
    cmbPIPSource->clear();
    for (const SourceName& s : kSources) {
        if (QString(s.keyword) != "NONE")
            cmbMainSource->addItem(s.text);
        cmbPIPSource->addItem(s.text);
    }
    cmbMainSource->setCurrentIndex(-1);
    cmbPIPSource->setCurrentIndex(-1);
    // "None" is not in the main list, so a window choice of None leaves the main list whole;
    // removing an entry can move the selection, so it is cleared again.
    if (!M.isEmpty() && M != "None") {
        const int at = cmbPIPSource->findText(M);
        if (at >= 0)
            cmbPIPSource->removeItem(at);
        cmbPIPSource->setCurrentIndex(-1);
    }
    if (!P.isEmpty() && P != "None") {
        const int at = cmbMainSource->findText(P);
        if (at >= 0)
            cmbMainSource->removeItem(at);
        cmbMainSource->setCurrentIndex(-1);
    }
    // findText returns -1 when the text is no longer listed, which leaves that list unselected.
    if (!M.isEmpty())
        cmbMainSource->setCurrentIndex(cmbMainSource->findText(M));
    if (!P.isEmpty())
        cmbPIPSource->setCurrentIndex(cmbPIPSource->findText(P));
    // The flag is cleared only after every list change, so the change signals fired above reach
    // neither the click handlers nor RedrawOutputPreview.
    m_SourcesUpdating = false;
}

void frmOutputContent::cmbMainSource_Click() {
    if (m_SourcesUpdating)
        return;
    try {
        RebuildSourceLists();
        SetSynced(false);
        RedrawOutputPreview();
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::cmbPIPSource_Click() {
    if (m_SourcesUpdating)
        return;
    try {
        RebuildSourceLists();
        // Choosing "None" disables the window box's sub window.
        WindowPositioningBox->SubWindowEnabled(cmbPIPSource->currentText() != "None");
        SetSynced(false);
        RedrawOutputPreview();
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::optBackground_Click(int Index) {
    try {
        const clsQYModuleProperties& m = Window().Moduleinfo;
        const int n = Channel();
        const QString nameA = QString::fromStdString(m.InAName(n));
        const QString nameB = QString::fromStdString(m.InBName(n));
        // Index 1 makes input B the background and input A the symbology, and the labels are
        // swapped to match.
        if (Index == 1) {
            lblInput[0]->setText(nameA + " (Symbology)");
            lblInput[1]->setText(nameB + " (Background)");
        } else {
            lblInput[0]->setText(nameA + " (Background)");
            lblInput[1]->setText(nameB + " (Symbology)");
        }
        SetSynced(false);
        RedrawOutputPreview();
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::WindowPositioningBox_MouseUp() {
    RedrawOutputPreview();
}

void frmOutputContent::WindowPositioningBox_PositionChanged() {
    try {
        SetSynced(false);
        RedrawOutputPreview();
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::WindowPositioningBox_SizeChanged() {
    WindowPositioningBox_PositionChanged();
}

// ---- colours ----------------------------------------------------------------------------------

void frmOutputContent::ColourChanged(int Index) {
    // The colour is read from the three slides, as red + 256 x green + 65536 x blue.
    const std::uint32_t colour = ValueFromRgb(CInt(cwsRed[Index]->Value()), CInt(cwsGreen[Index]->Value()),
                                              CInt(cwsBlue[Index]->Value()));
    pctColor[Index]->BackColor(colour);
    // Fill colours also colour their input's scaled master window; the border colour, slot 0, does
    // not.
    if (Index > 0)
        ScalePositioningBox[Index - 1]->MasterWindowColor(pctColor[Index]->BackColor());
}

void frmOutputContent::ColourEdit_ValueChanged(int Index, int component) {
    try {
        ColourChanged(Index);
        // Copies the changed edit's value to its slide; ColourSlide_ValueChanged does the reverse
        // for the slides.
        CWSlide* slides[] = {cwsRed[Index], cwsGreen[Index], cwsBlue[Index]};
        CWNumEdit* edits[] = {cwnRed[Index], cwnGreen[Index], cwnBlue[Index]};
        slides[component]->SetValue(edits[component]->Value());
        SetSynced(false);
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

void frmOutputContent::ColourSlide_ValueChanged(int Index, int component) {
    try {
        ColourChanged(Index);
        CWSlide* slides[] = {cwsRed[Index], cwsGreen[Index], cwsBlue[Index]};
        CWNumEdit* edits[] = {cwnRed[Index], cwnGreen[Index], cwnBlue[Index]};
        edits[component]->SetValue(slides[component]->Value());
        SetSynced(false);
    } catch (const ZrError& e) {
        ShowError(e);
    }
}

// ---- preview ----------------------------------------------------------------------------------

void frmOutputContent::Timer1_Timer() {
    // Stops the timer so that it does not tick again on its own while the page is visible.
    Timer1->stop();
    // Until the page is on the screen the tick comes again; after that a paint re-arms it.
    if (!isVisible())
        Timer1->start();
    // Redraws both scaled previews, then the output preview built from them.
    for (int i = 0; i < 2; ++i) {
        RedrawScaled(i);
        RedrawOutputPreview();
    }
    Timer1->setInterval(10);
}

// A and R are areas in millions of raster units. With a 1024 x 768 raster, R is about 0.786 and
// the cut-off 0.15 R is about 0.118. A 320 x 240 area (A is 0.0768) is cut from the stored
// picture; a 640 x 480 area (0.307) is copied from the box's client image.
void frmOutputContent::StretchAOIPreview(int Index, bool FlipH, bool FlipV, int Border) {
    PositioningBox* aoi = AOIPositioningBox[Index];
    const double A = (aoi->SubWindowHSize() / 1000) * (aoi->SubWindowVSize() / 1000);
    const double R = (aoi->MasterWindowHSize() / 1000.0) * (aoi->MasterWindowVSize() / 1000.0);
    if (0.15 * R > A) {
        StretchAOIFromPicture(Index, FlipH, FlipV, Border);
        return;
    }
    // The area as the screen shows it inside the AOI rectangle, less its outline.
    const QRect source = aoi->SubWindowHWnd()->geometry();
    const int w = source.width() - 2 * Border;
    const int h = source.height() - 2 * Border;
    // An AOI window no wider or taller than its outline has nothing to copy.
    if (w <= 0 || h <= 0)
        return;
    // A mirrored axis is copied backwards from x = w (y = h), not from Border + w: it takes the
    // columns (rows) 0 to w - 1 of the window, as the stretch copy with a negative extent does.
    const QImage shown =
        ClientImage(aoi, QRect(source.x() + (FlipH ? 0 : Border), source.y() + (FlipV ? 0 : Border), w, h));
    // Mirroring the copied pixels orients the scaled preview the way the flip boxes ask.
    Paint(ScalePositioningBox[Index]->SubWindowHDC(), shown.mirrored(FlipH, FlipV), false);
}

// Maps the AOI from raster units to picture pixels. With a 156-pixel-wide picture, a 1024 raster,
// offset 512, size 256 and a horizontal flip, the offset becomes 768 and the size -256, which
// scale to 117 and -39, so columns 78 to 116 are copied mirrored.
void frmOutputContent::StretchAOIFromPicture(int Index, bool FlipH, bool FlipV, int) {
    const PositioningBox* aoi = AOIPositioningBox[Index];
    const QImage& picture = picAOI[Index];
    const long PW = picture.width(), PH = picture.height();
    long hs = CInt(aoi->SubWindowHSize()), vs = CInt(aoi->SubWindowVSize());
    long ho = CInt(aoi->SubWindowHOffset()), vo = CInt(aoi->SubWindowVOffset());
    if (FlipH) {
        ho += hs;
        hs = -hs;
    }
    if (FlipV) {
        vo += vs;
        vs = -vs;
    }
    const double rw = aoi->MasterWindowHSize(), rh = aoi->MasterWindowVSize();
    ho = static_cast<long>(RoundHalfEven(double(PW * ho) / rw));
    vo = static_cast<long>(RoundHalfEven(double(PH * vo) / rh));
    hs = static_cast<long>(RoundHalfEven(double(PW * hs) / rw));
    vs = static_cast<long>(RoundHalfEven(double(PH * vs) / rh));
    // An area that scales to no whole picture pixel, or a missing picture, leaves the scaled
    // surface as it was.
    if (hs == 0 || vs == 0 || picture.isNull())
        return;
    // A negative extent runs backwards from its start: the same pixels, mirrored.
    const QRect area = QRect(QPoint(int(std::min(ho, ho + hs)), int(std::min(vo, vo + vs))),
                             QSize(int(std::labs(hs)), int(std::labs(vs))));
    Paint(ScalePositioningBox[Index]->SubWindowHDC(), picture.copy(area).mirrored(hs < 0, vs < 0), false);
}

void frmOutputContent::DrawPIPWindow(int Index, bool Blend) {
    // The sub window's geometry is in the window box's client coordinates, so the same rectangle
    // cuts the matching part of a scaled box's client image.
    const QRect pip = WindowPositioningBox->SubWindowHWnd()->geometry();
    QImage* target = WindowPositioningBox->SubWindowHDC();
    Paint(target, ClientImage(ScalePositioningBox[Index], pip), false);
    // Mix lays the other input's scaled image over the first at half opacity.
    if (Blend)
        Paint(target, ClientImage(ScalePositioningBox[1 - Index], pip), true);
}

void frmOutputContent::DrawOutputMaster(int Index, bool Blend) {
    // The whole client area of the window box's master window, in its own coordinates from (0, 0).
    const QRect whole(QPoint(0, 0), WindowPositioningBox->Picture1->contentsRect().size());
    QImage* target = WindowPositioningBox->MasterWindowHDC();
    Paint(target, ClientImage(ScalePositioningBox[Index], whole), false);
    if (Blend)
        Paint(target, ClientImage(ScalePositioningBox[1 - Index], whole), true);
    WindowPositioningBox->LockPicture();
}

void frmOutputContent::RedrawOutputPreview() {
    if (m_SourcesUpdating)
        return;
    // Each index is the input that plays that role: with A as background, symbology is 1 (input B)
    // and background is 0.
    const int symbology = optBackground[0]->isChecked() ? 1 : 0;
    const int background = optBackground[1]->isChecked() ? 1 : 0;
    const std::uint32_t border =
        ValueFromRgb(CInt(cwsRed[0]->Value()), CInt(cwsGreen[0]->Value()), CInt(cwsBlue[0]->Value()));
    QString pip = cmbPIPSource->currentText();
    // With no window source, the window shows the main source, so it does not stand out from the
    // main area.
    if (pip == "None")
        pip = cmbMainSource->currentText();
    if (pip == "Mix")
        DrawPIPWindow(0, true);
    else if (pip == "Symbology")
        DrawPIPWindow(symbology, false);
    else if (pip == "Background")
        DrawPIPWindow(background, false);
    else if (pip == "Border") {
        // Border is a solid colour, so it is set as the sub window's colour instead of a copied
        // picture.
        WindowPositioningBox->SubWindowColor(border);
        // A layer drawn earlier would stay over the new colour.
        WindowPositioningBox->Picture2->ClearSurface();
    }

    const QString main = cmbMainSource->currentText();
    if (main == "Mix") {
        DrawOutputMaster(0, true);
    } else if (main == "Symbology") {
        DrawOutputMaster(symbology, false);
    } else if (main == "Background") {
        DrawOutputMaster(background, false);
    } else if (main == "Border") {
        // For a border main source the master window takes the border colour.
        WindowPositioningBox->MasterWindowColor(border);
        WindowPositioningBox->ClearPicture();
    }
}

// ---- help texts -------------------------------------------------------------------------------

void frmOutputContent::CreateToolTips() {
    // Every control of the page; the positioning boxes' own parts belong to the boxes.
    QList<QWidget*> controls;
    for (int i = 0; i < 2; ++i)
        controls << fraAOI[i] << AOIPositioningBox[i] << chkFullScreen[i] << cmdOpenPicture[i] << fraScale[i]
                 << ScalePositioningBox[i] << chkWindow[i] << chkFlipHorizontal[i] << chkFlipVertical[i]
                 << fraFillColor[i] << optBackground[i] << lblInput[i];
    for (int k = 0; k < 3; ++k)
        controls << cwnRed[k] << cwnGreen[k] << cwnBlue[k] << cwsRed[k] << cwsGreen[k] << cwsBlue[k]
                 << pctColor[k];
    controls << fraBorderColor << fraOutput << WindowPositioningBox << lblMainSource << cmbMainSource
             << lblPIPSource << cmbPIPSource << fraBGndSource << lblOutputContent << cmdApply << cmdSave
             << cmdRestore << cmdPrevious << cmdNext;
    // The tooltip helper is made once and set up again on each load, since Form_Load calls
    // SetToolTipTexts each time.
    if (!m_ToolTip)
        m_ToolTip = std::make_unique<clsToolTip>();
    m_ToolTip->SetUpForPage(this, controls);
}

void frmOutputContent::SetToolTipTexts() {
    CreateToolTips();
    for (int i = 0; i < 2; ++i)
        fraAOI[i]->setToolTip("Selects the area of interest from the input video.");
    for (int i = 0; i < 2; ++i)
        fraScale[i]->setToolTip("Scales, positions and orients the area of interest onto the output.");
    for (int i = 0; i < 2; ++i)
        fraFillColor[i]->setToolTip(
            "Sets the color that fills the part of the output not covered by the scaled AOI.");
    for (int i = 0; i < 2; ++i) {
        PositioningBox* b = AOIPositioningBox[i];
        b->WindowToolTip("Moves and resizes the area of interest.");
        b->HOffsetToolTip("Horizontal offset of the area of interest.");
        b->VOffsetToolTip("Vertical offset of the area of interest.");
        b->HSizeToolTip("Horizontal size of the area of interest.");
        b->VSizeToolTip("Vertical size of the area of interest.");
    }
    for (int i = 0; i < 2; ++i) {
        PositioningBox* b = ScalePositioningBox[i];
        b->WindowToolTip("Positions, scales and orients the area of interest.");
        b->HOffsetToolTip("Horizontal position of the scaled area of interest.");
        b->VOffsetToolTip("Vertical position of the scaled area of interest.");
        b->HSizeToolTip(
            "Horizontal size of the scaled area of interest. (Minimum of 1/2 AOI horizontal size + 1)");
        b->VSizeToolTip(
            "Vertical size of the scaled area of interest. (Minimum of 1/2 AOI vertical size + 1)");
    }
    for (int i = 0; i < 2; ++i) {
        chkFlipVertical[i]->setToolTip("Flip the scaled AOI vertically.");
        chkFlipHorizontal[i]->setToolTip("Flip the scaled AOI horizontally.");
    }
    for (int i = 0; i < 2; ++i)
        chkWindow[i]->setToolTip("Match the scaled AOI size and position to the AOI.");
    for (int i = 0; i < 2; ++i)
        cmdOpenPicture[i]->setToolTip("Opens a picture to use as an example of input video.");
    WindowPositioningBox->HOffsetToolTip("Horizontal offset of the picture-in-picture window.");
    WindowPositioningBox->VOffsetToolTip("Vertical offset of the picture-in-picture window.");
    WindowPositioningBox->HSizeToolTip("Horizontal size of the picture-in-picture window.");
    WindowPositioningBox->VSizeToolTip("Vertical size of the picture-in-picture window.");
    for (int k = 0; k < 3; ++k) {
        // Slot 0 is the border frame; slots 1 and 2 are the fill colours.
        const QString layer = k == 0 ? "border layer." : "fill color.";
        cwsRed[k]->setToolTip("Red component of the " + layer);
        cwsGreen[k]->setToolTip("Green component of the " + layer);
        cwsBlue[k]->setToolTip("Blue component of the " + layer);
        cwnRed[k]->setToolTip("Red component of the " + layer);
        cwnGreen[k]->setToolTip("Green component of the " + layer);
        cwnBlue[k]->setToolTip("Blue component of the " + layer);
    }
    fraBGndSource->setToolTip("Selects which video source is used for the background layer.");
    optBackground[0]->setToolTip("The video source on input A is used for the background layer.");
    optBackground[1]->setToolTip("The video source on input B is used for the background layer.");
    fraOutput->setToolTip(
        "Geographicly define a picture-in-picture window and represent the output video content.");
    const QStringList layers{
        "Mix:  Mixture of the background and symbology layers as directed by the mixing parameters.",
        "Symbology:  Video layer that is not selected as background.",
        "Background:  Video layer that is selected as background.",
        "Border:  Solid color layer defined by 'Border Color'."};
    // Each list entry becomes its own tooltip line, joined with CR LF.
    m_ToolTip->ToolText(
        cmbMainSource,
        (QStringList{"Selects the layer that occupies the main area of the output video:"} + layers)
            .join(kCrLf));
    m_ToolTip->ToolText(
        cmbPIPSource,
        (QStringList{
             "Selects the content that occupies the picture-in-picture window area of the output video."} +
         layers + QStringList{"None:  A picture-in-picture window is not used."})
            .join(kCrLf));
}

std::unique_ptr<QDialog> CreateOutputContentPage() {
    // The page is parented to the main window and filled by Form_Load before it is returned,
    // because the constructor leaves the controls empty.
    auto page = std::make_unique<frmOutputContent>(MainWindow());
    page->Form_Load();
    return page;
}

} // namespace zr4
