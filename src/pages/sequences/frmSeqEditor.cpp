/*
 * Implements the sequence editor dialog: a three-column grid (step, action, parameter) over which
 * one floating editor at a time, either the action combo, an On/Off or High/Ground combo, a delay
 * box, or an OSD-time box with an Indefinitely tick, is placed on the current cell. Form_Load
 * copies the chosen sequence's steps from the shared SequenceWork into EditSteps and the grid.
 * Each edit writes both the EditSteps entry of m_EditorRow and its grid cell. OK checks EditSteps
 * with ParameterKindOf and ParameterProblem, then copies the complete steps back into SeqSteps.
 * m_Updating suppresses change marking and editor placement during programmatic changes, while
 * m_HidingEditors, m_RangeReturnPending and m_ReturnGeneration keep focus-loss checks from firing
 * twice or acting on a cell left behind.
 */
#include "pages/sequences/frmSeqEditor.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "pages/Twips.h"
#include "pages/sequences/SequenceLists.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace zr4 {

// Classifies an action by the editor and grammar its parameter uses: discretes, power supplies and
// "Backlight On/Off" take High/Ground, the enables and powers take On/Off, "Delay" takes msec and
// OSD1–3 take seconds. Anything else, including "Drive Flat Field" and an empty action, gives
// None.
ParameterKind ParameterKindOf(const QString& action) {
    static const char* const level[] = {
        "Discrete 0",     "Discrete 1",     "Discrete 2",      "Discrete 3",     "Discrete 4",
        "Discrete 5",     "Discrete 6",     "Discrete 7",      "Power Supply 0", "Power Supply 1",
        "Power Supply 2", "Power Supply 3", "Backlight On/Off"};
    static const char* const onOff[] = {"UUT Power", "Video", "Discretes Enable", "Power Supplies Enable",
                                        "Backlight Power"};
    // The two name lists match without regard to case, whereas "Delay" and the OSD names below
    // must match exactly.
    for (const char* a : level)
        if (action.compare(a, Qt::CaseInsensitive) == 0)
            return ParameterKind::Level;
    for (const char* a : onOff)
        if (action.compare(a, Qt::CaseInsensitive) == 0)
            return ParameterKind::OnOff;
    if (action == "Delay")
        return ParameterKind::Delay;
    if (action == "OSD1" || action == "OSD2" || action == "OSD3")
        return ParameterKind::OSDTime;
    return ParameterKind::None;
}

namespace {

// The number part of a parameter: the text before a unit word, without its blanks.
QString NumberPart(QString param) {
    // "msec" is cut first so that its "sec" is never found on its own; "20 msec" gives "20" and "5
    // sec" gives "5", and a text with neither unit comes back unchanged.
    qsizetype at = param.indexOf("msec", 0, Qt::CaseInsensitive);
    if (at >= 0)
        param = param.left(at).trimmed();
    at = param.indexOf("sec", 0, Qt::CaseInsensitive);
    if (at >= 0)
        param = param.left(at).trimmed();
    return param;
}

// The text before the first blank, or the whole text.
QString FirstWord(const QString& text) {
    const qsizetype blank = text.indexOf(' ');
    return blank >= 0 ? text.left(blank) : text;
}

// "<1..255 digits><unit>": the number part of a time as the editors write it, or "" when the
// parameter is not in that form.
QString TimeDigits(const QString& param, const QString& unit) {
    // The unit includes its leading blank, so "20msec" is refused; "020 msec" passes with digits
    // "020", which the caller reads as 20.
    if (!param.endsWith(unit))
        return {};
    const QString digits = param.left(param.size() - unit.size());
    if (digits.isEmpty() || digits.size() > 5)
        return {};
    for (QChar c : digits)
        if (c < '0' || c > '9')
            return {};
    return digits;
}

} // namespace

// Returns an empty string when the parameter fits the step's action, else the message to show. A
// wrongly shaped parameter gets the general head; a well-formed number outside 1..255 gets the
// shorter range message, so "300 msec" on a Delay step reports "Delay time is out of range".
QString ParameterProblem(int stepNumber, const SequenceStep& step) {
    const QString head = QString("The parameter of step %1 does not fit its action (%2).\r\r")
                             .arg(stepNumber)
                             .arg(step.Action);
    const QString named = QString("Step %1:  ").arg(stepNumber);
    switch (ParameterKindOf(step.Action)) {
    case ParameterKind::OnOff:
        return step.Param == "On" || step.Param == "Off" ? QString() : head + "Please choose On or Off.";
    case ParameterKind::Level:
        return step.Param == "High" || step.Param == "Ground" ? QString()
                                                              : head + "Please choose High or Ground.";
    case ParameterKind::Delay: {
        const QString digits = TimeDigits(step.Param, " msec");
        if (digits.isEmpty())
            return head + "Please enter a delay from 1 to 255 msec.";
        const int ms = digits.toInt();
        return ms >= 1 && ms <= 255
                   ? QString()
                   : named + "Delay time is out of range.\r\rEnter a delay from 1 to 255 msec.";
    }
    case ParameterKind::OSDTime: {
        if (step.Param == "Indefinitely")
            return {};
        const QString digits = TimeDigits(step.Param, " sec");
        if (digits.isEmpty())
            return head + "Please enter a time from 1 to 255 sec, or choose Indefinitely.";
        const int seconds = digits.toInt();
        return seconds >= 1 && seconds <= 255
                   ? QString()
                   : named + "OSD time is out of range.\r\rEnter a time from 1 to 255 sec.";
    }
    // Actions without a parameter grammar are never refused here; cmdOk_Click checks their
    // presence separately.
    case ParameterKind::None:
        break;
    }
    return {};
}

frmSeqEditor::frmSeqEditor(QWidget* parent) : QDialog(parent) {
    resize(Px(4680), Px(5040));
    grdPowerSeq = new QTableWidget(this);
    grdPowerSeq->setObjectName("grdPowerSeq");
    grdPowerSeq->setGeometry(Px(120), Px(120), Px(4455), Px(2655));
    grdPowerSeq->setColumnCount(3);
    grdPowerSeq->verticalHeader()->setVisible(false);
    grdPowerSeq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPowerSeq->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPowerSeq->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdPowerSeq->horizontalHeader()->setStretchLastSection(false);
    grdPowerSeq->setFont(QFont("MS Sans Serif", 8));
    // Every button shares one height; positions and sizes are given in the same units
    // LayoutControls scales later.
    auto button = [this](const char* name, const char* caption, int left, int top, int width) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(Px(left), Px(top), Px(width), Px(495));
        return b;
    };
    cmdAdd = button("cmdAdd", "Add Step", 360, 2880, 1695);
    cmdDelete = button("cmdDelete", "Delete Step", 2640, 2880, 1695);
    cmdUp = button("cmdUp", "Move Step Up", 360, 3600, 1695);
    cmdDown = button("cmdDown", "Move Step Down", 2640, 3600, 1695);
    cmdOk = button("cmdOk", "OK", 600, 4440, 1575);
    cmdCancel = button("cmdCancel", "Cancel", 2520, 4440, 1575);

    cmbAction = new QComboBox(this);
    cmbParameter = new QComboBox(this);
    cmbParameter->addItems({"On", "Off"});
    cmbLevel = new QComboBox(this);
    cmbLevel->addItems({"High", "Ground"});
    txtDelay = new QLineEdit(this);
    // Five characters is the most TimeDigits accepts as a number part.
    txtDelay->setMaxLength(5);
    txtDelay->resize(Px(975), Px(285));
    txtDelayUnits = new QLineEdit("msec", this);
    txtDelayUnits->resize(Px(495), Px(285));
    txtOSD = new QLineEdit(this);
    txtOSD->setMaxLength(5);
    txtOSD->resize(Px(615), Px(285));
    txtOSDUnits = new QLineEdit("sec", this);
    txtOSDUnits->resize(Px(495), Px(285));
    chkOSDInf = new QCheckBox(this);
    chkOSDInf->resize(Px(255), Px(255));
    // The infinity sign beside the tick box labels the Indefinitely choice of an OSD step.
    pctInf = new QLabel(QString::fromUtf8("\u221E"), this);
    pctInf->setAlignment(Qt::AlignCenter);
    pctInf->setAutoFillBackground(true);
    pctInf->setStyleSheet("background: white; color: black;");
    pctInf->resize(Px(210), Px(180));
    const char* names[] = {"cmbAction", "cmbParameter", "cmbLevel",  "txtDelay", "txtDelayUnits",
                           "txtOSD",    "txtOSDUnits",  "chkOSDInf", "pctInf"};
    QWidget* editors[] = {cmbAction, cmbParameter, cmbLevel,  txtDelay, txtDelayUnits,
                          txtOSD,    txtOSDUnits,  chkOSDInf, pctInf};
    // The editors start hidden and float over the grid; the event filter routes their focus and
    // key events to ComboFocusOut, ValueFocusOut and KeyPress.
    for (int i = 0; i < 9; ++i) {
        editors[i]->setObjectName(names[i]);
        editors[i]->hide();
        editors[i]->installEventFilter(this);
    }

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Moving to any cell, by mouse, keys or the code's own setCurrentCell, places the editor for
    // that cell.
    connect(grdPowerSeq, &QTableWidget::currentCellChanged, this, [this] { grdPowerSeq_EnterCell(); });
    connect(grdPowerSeq->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { grdPowerSeq_Scroll(); });
    connect(cmbAction, &QComboBox::currentIndexChanged, this, [this] { ComboClick(cmbAction, true); });
    connect(cmbParameter, &QComboBox::currentIndexChanged, this, [this] { ComboClick(cmbParameter, false); });
    connect(cmbLevel, &QComboBox::currentIndexChanged, this, [this] { ComboClick(cmbLevel, false); });
    connect(txtDelay, &QLineEdit::textChanged, this, [this] { ValueChanged(txtDelay, " msec"); });
    connect(txtOSD, &QLineEdit::textChanged, this, [this] { ValueChanged(txtOSD, " sec"); });
    // A unit box edit marks the steps changed only when the change does not come from loading or
    // an internal update.
    auto unitsChanged = [this] {
        if (!m_Updating)
            StepsChanged = true;
    };
    connect(txtDelayUnits, &QLineEdit::textChanged, this, unitsChanged);
    connect(txtOSDUnits, &QLineEdit::textChanged, this, unitsChanged);
    connect(chkOSDInf, &QCheckBox::stateChanged, this, [this] { chkOSDInf_Click(); });

    // Runs after the connections so that the loading's own cell changes reach the handlers, which
    // m_Updating then keeps from placing editors.
    Form_Load();
    KeepReturnInTheEdits(*this);
}

frmSeqEditor::~frmSeqEditor() = default;

// Grid-style row numbering: row 0 is the header and step rows start at 1, so Rows() counts the
// header too; one step gives 2.
int frmSeqEditor::Rows() const {
    return grdPowerSeq->rowCount() + 1;
}
int frmSeqEditor::Row() const {
    // With no current cell currentRow() is -1, so Row() is 0.
    return grdPowerSeq->currentRow() + 1;
}
int frmSeqEditor::Col() const {
    return std::max(grdPowerSeq->currentColumn(), 0);
}
void frmSeqEditor::SetRow(int row) {
    grdPowerSeq->setCurrentCell(row - 1, Col());
}
void frmSeqEditor::SetCol(int col) {
    // When no row is current the column is set on the first step row.
    grdPowerSeq->setCurrentCell(std::max(Row() - 1, 0), col);
}
QString frmSeqEditor::TextMatrix(int row, int col) const {
    if (row == 0)
        return grdPowerSeq->horizontalHeaderItem(col) ? grdPowerSeq->horizontalHeaderItem(col)->text()
                                                      : QString();
    const QTableWidgetItem* item = grdPowerSeq->item(row - 1, col);
    return item ? item->text() : QString();
}
int frmSeqEditor::ColWidth(int col) const {
    return grdPowerSeq->columnWidth(col);
}
int frmSeqEditor::TopRow() const {
    // rowAt(0) is -1 for an empty grid, which still reports the first step row.
    const int top = grdPowerSeq->rowAt(0);
    return top < 0 ? 1 : top + 1;
}

void frmSeqEditor::SetCell(int row, int col, const QString& text) {
    QTableWidgetItem* item = grdPowerSeq->item(row - 1, col);
    // Items are made on first write, not editable in place (the floating editors do the editing);
    // the step-number column takes the button colour and the parameter column aligns left.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (col == 0)
            item->setBackground(palette().button());
        if (col == 2)
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grdPowerSeq->setItem(row - 1, col, item);
    }
    item->setText(text);
}

void frmSeqEditor::AddGridRow() {
    grdPowerSeq->insertRow(grdPowerSeq->rowCount());
    // Rows are as high as the action combo so that a combo laid over a cell fits it.
    grdPowerSeq->setRowHeight(grdPowerSeq->rowCount() - 1, cmbAction->sizeHint().height());
}

void frmSeqEditor::SizeColumns() {
    // Column shares of the grid width: at 300 pixels they are 30, 135 and 128, and with more than
    // seven steps (Rows() > 8) the last drops to 111, leaving room for the scroll bar.
    const double width = grdPowerSeq->width();
    grdPowerSeq->setColumnWidth(0, int(std::lround(width * 0.10)));
    grdPowerSeq->setColumnWidth(1, int(std::lround(width * 0.45)));
    grdPowerSeq->setColumnWidth(2, int(std::lround(width * (Rows() > 8 ? 0.37 : 0.425))));
}

void frmSeqEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayoutControls();
    SizeColumns();
}

// The form's design width spreads over the width the window has: the grid takes it all, the
// buttons keep their places and widths in proportion.
void frmSeqEditor::LayoutControls() {
    // For a window 1.5 times the design width, stretch is 1.5 and each button's left and width
    // grow by half; the grid keeps its design margin and takes the rest of the width.
    const double stretch = width() / double(Px(4680));
    const int lower = GridExtraHeight();
    grdPowerSeq->setGeometry(Px(120), Px(120), width() - Px(4680 - 4455), Px(2655) + lower);
    const struct {
        QPushButton* button;
        int left, top, width;
    } buttons[] = {{cmdAdd, 360, 2880, 1695},   {cmdDelete, 2640, 2880, 1695}, {cmdUp, 360, 3600, 1695},
                   {cmdDown, 2640, 3600, 1695}, {cmdOk, 600, 4440, 1575},      {cmdCancel, 2520, 4440, 1575}};
    for (const auto& b : buttons)
        b.button->setGeometry(int(std::lround(Px(b.left) * stretch)), Px(b.top) + lower,
                              int(std::lround(Px(b.width) * stretch)), Px(495));
}

// The grid holds eight rows (the header and seven steps) without a scroll bar, as the widths of
// its columns expect: its rows are as high as the action combo box, which may be higher here than
// the design's rows, so the grid grows by what they need beyond its design height, and the
// buttons below it move down as much.
int frmSeqEditor::GridExtraHeight() const {
    // With combo rows 22 pixels high and a one-pixel frame, eight rows need 178 pixels; anything
    // above Px(2655) becomes the extra height.
    const int eightRows = 8 * cmbAction->sizeHint().height() + 2 * grdPowerSeq->frameWidth();
    return std::max(0, eightRows - Px(2655));
}

// Returns the width the dialog opens at: the largest of the design width, the room for the caption
// and the room for a bold "Step" header in the grid's tenth-wide first column.
int frmSeqEditor::OpeningWidth() const {
    // The caption, with the title bar's icon and buttons beside it (title bars draw it bold in
    // many window managers).
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int forTitle = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 5 * titleBar;
    // The "Step" column is a tenth of the grid: the grid is wide enough for its header.
    // The heading of the current cell's column is drawn bold.
    QHeaderView* headings = grdPowerSeq->horizontalHeader();
    QFont bold = headings->font();
    bold.setBold(true);
    const int header =
        std::max(headings->sectionSizeHint(0),
                 QFontMetrics(bold).horizontalAdvance("Step") +
                     2 * (headings->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, headings) + 1));
    // (A pixel more each side: the column's tenth is rounded.)
    const int forGrid = int(std::ceil((header + 2) / 0.10)) + 2 * grdPowerSeq->frameWidth() + Px(4680 - 4455);
    return std::max({Px(4680), forTitle, forGrid});
}

void frmSeqEditor::Form_Load() {
    // Held true until the end so that filling the grid marks nothing changed and the
    // setCurrentCell calls place no editor.
    m_Updating = true;
    StepsChanged = false;
    move(250, 250);
    frmZR4ModuleWizard& w = ActiveWizard();
    SequenceWork& work = Sequences();
    const int kind = work.SequenceKind;
    // ZR4board 1 selects the older board's captions and its shorter action lists; only the newer
    // board gets the flat field and OSD actions.
    const bool older = w.ZR4board == 1;
    static const char* const newer[4] = {"Board Initialization Sequence Editor",
                                         "Panel Power Down Sequence Editor", "Video Detected Sequence Editor",
                                         "Video Lost Sequence Editor"};
    static const char* const olderCaptions[4] = {
        "Panel Power Up Sequence", "Panel Power Down Sequence Editor", "Backlight Power Up Sequence",
        "Backlight Power Down Sequence"};
    // SequenceKind indexes the caption tables and SeqSteps, so only 0..3 may pass.
    if (kind < 0 || kind > 3)
        RaiseSubscript();
    setWindowTitle(older ? olderCaptions[kind] : newer[kind]);

    cmbAction->clear();
    if (older && kind < 2)
        cmbAction->addItems({"UUT Power", "Video", "Power Supply 0", "Power Supply 1", "Power Supply 2",
                             "Power Supply 3", "Power Supplies Enable"});
    if (older && kind >= 2)
        cmbAction->addItems({"Backlight Power", "Backlight On/Off"});
    if (!older)
        cmbAction->addItems({"UUT Power", "Video", "Backlight Power", "Backlight On/Off", "Power Supply 0",
                             "Power Supply 1", "Power Supply 2", "Power Supply 3", "Power Supplies Enable"});
    // "Discrete 0" is offered unless the channel's output DAC reports "1".
    if (w.Moduleinfo.OutputDacUsed(ProgramState().CurrentChannel) != "1")
        cmbAction->addItem("Discrete 0");
    for (int i = 1; i < 8; ++i)
        cmbAction->addItem(QString("Discrete %1").arg(i));
    cmbAction->addItems({"Discretes Enable", "Delay"});
    if (!older)
        cmbAction->addItems({"Drive Flat Field", "OSD1", "OSD2", "OSD3"});
    // No action is selected, so ComboClick ignores the combo until the user or PlaceCombo picks an
    // entry.
    cmbAction->setCurrentIndex(-1);

    grdPowerSeq->setHorizontalHeaderLabels({"Step", "Action", "Parameter"});
    grdPowerSeq->setRowCount(1);
    work.EditStepCount = 0;
    // EditSteps always holds at least one entry, so an empty sequence still shows one blank step
    // numbered 1 and EditStepCount is 1.
    work.EditSteps.assign(1, SequenceStep{});
    const int n = work.SeqStepCount[kind];
    int lastRow = 1, lastCol = 0;
    if (n > 0) {
        work.EditStepCount = std::int16_t(n);
        work.EditSteps.resize(n);
        for (int i = 0; i < n; ++i) {
            // The grid starts with one row, so a row is added for every step after the first.
            if (Rows() < i + 2)
                AddGridRow();
            SetCell(i + 1, 0, QString::number(i + 1));
            work.EditSteps[i] = work.SeqSteps[kind][i];
            SetCell(i + 1, 1, work.EditSteps[i].Action);
            SetCell(i + 1, 2, work.EditSteps[i].Param);
        }
        // With steps loaded, the current cell becomes the last step's parameter, otherwise the
        // first row's step-number cell.
        lastRow = n;
        lastCol = 2;
    } else {
        work.EditStepCount = 1;
        SetCell(1, 0, "1");
        SetCell(1, 1, "");
        SetCell(1, 2, "");
    }
    const int height = cmbAction->sizeHint().height();
    // The header is sized like the rows, which GridExtraHeight's eight-row count assumes.
    grdPowerSeq->horizontalHeader()->setFixedHeight(height);
    for (int r = 0; r < grdPowerSeq->rowCount(); ++r)
        grdPowerSeq->setRowHeight(r, height);
    // Wide enough that neither the caption nor the "Step" header is cut.
    resize(OpeningWidth(), Px(5040) + GridExtraHeight());
    LayoutControls();
    SizeColumns();
    grdPowerSeq->setCurrentCell(lastRow - 1, lastCol);
    m_Updating = false;
}

// Adds a blank step at the end and moves to its action cell, which places the action combo for it.
void frmSeqEditor::cmdAdd_Click() {
    HideOSDTimeEditor();
    HideEditors();
    SequenceWork& work = Sequences();
    // At the limit the grid and EditSteps stay as they are.
    if (work.EditStepCount >= kMaxSequenceSteps) {
        UI().MsgBox(
            QString(
                "The maximum number of sequence steps (%1) has been reached.\rYou must delete one in order to add a new one.")
                .arg(kMaxSequenceSteps));
        return;
    }
    AddGridRow();
    work.EditStepCount++;
    work.EditSteps.resize(work.EditStepCount);
    // The new step row is the last one: with three steps before, Rows() is 5 and row is 4.
    const int row = Rows() - 1;
    grdPowerSeq->setCurrentCell(row - 1, 0);
    SetCell(row, 0, QString::number(row));
    SetCell(row, 1, "");
    SetCell(row, 2, "");
    SizeColumns();
    SetCol(1);
}

// Removes the current step, shifting later EditSteps down one and renumbering the rows; the last
// remaining step is only cleared, so one row always stays. Deleting step 2 of 3 copies step 3 into
// slot 2 and leaves EditStepCount at 2.
void frmSeqEditor::cmdDelete_Click() {
    HideOSDTimeEditor();
    HideEditors();
    if (!m_Updating)
        StepsChanged = true;
    SequenceWork& work = Sequences();
    // Row() is 0 with no current cell; the first step is then the one acted on.
    const int r = std::max(Row(), 1);
    if (Rows() <= 2) {
        m_Updating = true;
        SetCell(r, 1, "");
        SetCell(r, 2, "");
        m_Updating = false;
        work.EditSteps[0] = SequenceStep{};
    } else {
        for (int i = r; i < work.EditStepCount; ++i)
            work.EditSteps[i - 1] = work.EditSteps[i];
        grdPowerSeq->removeRow(r - 1);
        work.EditStepCount--;
        work.EditSteps.resize(work.EditStepCount);
        for (int row = 1; row < Rows(); ++row)
            SetCell(row, 0, QString::number(row));
    }
    // The focus goes back to the first step's action cell, placing the action combo there.
    grdPowerSeq->setCurrentCell(0, 1);
    SizeColumns();
}

// Swaps the current step with the one above it and keeps the current cell on the moved step, now
// one row up in the parameter column.
void frmSeqEditor::cmdUp_Click() {
    HideOSDTimeEditor();
    HideEditors();
    if (!m_Updating)
        StepsChanged = true;
    const int r = Row();
    if (r <= 1)
        return;
    auto& steps = Sequences().EditSteps;
    std::swap(steps[r - 1], steps[r - 2]);
    // m_Updating keeps the setCurrentCell below from placing an editor between the two rewrites.
    m_Updating = true;
    SetCell(r, 1, steps[r - 1].Action);
    SetCell(r, 2, steps[r - 1].Param);
    grdPowerSeq->setCurrentCell(r - 2, 2);
    SetCell(r - 1, 1, steps[r - 2].Action);
    SetCell(r - 1, 2, steps[r - 2].Param);
    m_Updating = false;
}

// Swaps the current step with the one below, in the same way as cmdUp_Click.
void frmSeqEditor::cmdDown_Click() {
    HideOSDTimeEditor();
    HideEditors();
    if (!m_Updating)
        StepsChanged = true;
    const int r = Row();
    // The last step cannot move down: with three steps Rows() is 4, so r = 3 returns.
    if (r < 1 || r >= Rows() - 1)
        return;
    auto& steps = Sequences().EditSteps;
    std::swap(steps[r - 1], steps[r]);
    m_Updating = true;
    SetCell(r, 1, steps[r - 1].Action);
    SetCell(r, 2, steps[r - 1].Param);
    grdPowerSeq->setCurrentCell(r, 2);
    SetCell(r + 1, 1, steps[r].Action);
    SetCell(r + 1, 2, steps[r].Param);
    m_Updating = false;
}

// Checks every edit step in order and stops at the first fault, showing its message and selecting
// the cell to correct while the dialog stays open; only when all pass are the steps stored back
// and the dialog closed.
void frmSeqEditor::cmdOk_Click() {
    try {
        HideOSDTimeEditor();
        HideEditors();
        SequenceWork& work = Sequences();
        for (int i = 0; i < work.EditStepCount; ++i) {
            const SequenceStep& step = work.EditSteps[i];
            int col = 0;
            QString message;
            // A step with both action and parameter empty passes every check here and is left out
            // when the steps are stored below.
            if (step.Action.isEmpty() && !step.Param.isEmpty()) {
                message = "Each step must have a command and a parameter.\r\rPlease enter a command.";
                col = 1;
            } else if (!step.Action.isEmpty() && step.Action != "Drive Flat Field" &&
                       NumberPart(step.Param).isEmpty()) {
                message = "Each step must have a command and a parameter.\r\rPlease enter a parameter.";
                col = 2;
            } else if (const QString problem = ParameterProblem(i + 1, step); !problem.isEmpty()) {
                // The board's grammar would refuse the step (or a file would not load it back).
                message = problem;
                col = 2;
            }
            if (col) {
                UI().MsgBox(message);
                grdPowerSeq->setCurrentCell(i, col);
                return;
            }
        }
        // Only complete steps are stored: for edit steps UUT Power/On, a blank step and Delay/20
        // msec, SeqStepCount becomes 2 and the blank one is skipped.
        const int kind = work.SequenceKind;
        work.SeqStepCount[kind] = 0;
        work.SeqSteps[kind].assign(1, SequenceStep{});
        for (int i = 0; i < work.EditStepCount; ++i) {
            const SequenceStep& step = work.EditSteps[i];
            if (step.Action.isEmpty() || (step.Action != "Drive Flat Field" && step.Param.isEmpty()))
                continue;
            work.SeqStepCount[kind]++;
            work.SeqSteps[kind].resize(work.SeqStepCount[kind]);
            SequenceStep& kept = work.SeqSteps[kind][work.SeqStepCount[kind] - 1];
            kept = step;
            // A flat field takes no parameter; one left from an earlier action is no part of it.
            if (kept.Action == "Drive Flat Field")
                kept.Param.clear();
        }
        // Set before closing so that the focus leaving an editor as the window goes raises no
        // range check.
        m_Unloading = true;
        accept();
    } catch (const ZrError& e) {
        ShowMenuError(e);
    }
}

void frmSeqEditor::cmdCancel_Click() {
    // Closing by Cancel leaves SeqSteps as they were; only EditSteps hold the abandoned edits.
    StepsChanged = false;
    m_Unloading = true;
    reject();
}

void frmSeqEditor::HideOSDTimeEditor() {
    for (QWidget* part : {static_cast<QWidget*>(txtOSD), static_cast<QWidget*>(txtOSDUnits),
                          static_cast<QWidget*>(chkOSDInf), static_cast<QWidget*>(pctInf)})
        part->hide();
}

// Hides every floating editor and forgets any editor hidden by scrolling or any pending return to
// an out-of-range box.
void frmSeqEditor::HideEditors() {
    // Hiding a focused editor moves the focus on; that is no leave to check or record.
    const bool hiding = m_HidingEditors;
    // The earlier value is restored afterwards, so a nested call does not clear the flag an outer
    // call still relies on.
    m_HidingEditors = true;
    for (QWidget* part : {static_cast<QWidget*>(cmbAction), static_cast<QWidget*>(cmbParameter),
                          static_cast<QWidget*>(cmbLevel), static_cast<QWidget*>(txtDelay),
                          static_cast<QWidget*>(txtDelayUnits), static_cast<QWidget*>(txtOSD),
                          static_cast<QWidget*>(txtOSDUnits), static_cast<QWidget*>(chkOSDInf),
                          static_cast<QWidget*>(pctInf)})
        part->hide();
    m_HidingEditors = hiding;
    m_HiddenEditor = Editor::None;
    // A range-return timer already queued sees a different generation and does nothing.
    ++m_ReturnGeneration; // a return still pending has nothing to return to
    m_RangeReturnPending = false;
}

// m_EditorRow names the step the floating editor writes to; it must be a step that exists in
// EditSteps.
bool frmSeqEditor::EditorRowValid() const {
    return m_EditorRow >= 1 && m_EditorRow <= Sequences().EditStepCount;
}

QRect frmSeqEditor::CellRect(int row, int col) const {
    // The cell's rectangle is in the viewport's coordinates and is mapped into the dialog, where
    // the editors live.
    const QRect r = grdPowerSeq->visualRect(grdPowerSeq->model()->index(row - 1, col));
    return QRect(grdPowerSeq->viewport()->mapTo(this, r.topLeft()),
                 QSize(grdPowerSeq->columnWidth(col), grdPowerSeq->rowHeight(row - 1)));
}

void frmSeqEditor::grdPowerSeq_EnterCell() {
    // While the user is being taken back to a box left out of range, the click that took the
    // focus away places nothing: the box stays the one editor.
    if (m_RangeReturnPending)
        return;
    // The cell entered is recorded even when no editor is placed, so ReturnToCell and later code
    // know where the user is.
    m_EditRow = Row();
    m_EditCol = Col();
    HideOSDTimeEditor();
    HideEditors();
    // Loading, internal moves and closing only hide the editors; a row beyond EditSteps has no
    // step to edit.
    if (m_Updating || m_Unloading || Row() < 1 || Row() > int(Sequences().EditSteps.size()))
        return;
    m_EditorRow = Row();
    // The action column always gets the action combo; the step-number column gets none.
    if (m_EditCol == 1) {
        PlaceCombo(cmbAction);
        return;
    }
    if (m_EditCol != 2)
        return;
    // The parameter editor follows the step's action; a step with no action or with "Drive Flat
    // Field" gets none.
    switch (ParameterKindOf(Sequences().EditSteps[Row() - 1].Action)) {
    case ParameterKind::Level:
        PlaceCombo(cmbLevel);
        break;
    case ParameterKind::OnOff:
        PlaceCombo(cmbParameter);
        break;
    case ParameterKind::Delay:
        PlaceDelayEditor();
        break;
    case ParameterKind::OSDTime:
        PlaceOSDEditor();
        break;
    case ParameterKind::None:
        break;
    }
}

void frmSeqEditor::PlaceCombo(QComboBox* combo) {
    m_ComboCol = Col();
    const QRect cell = CellRect(m_EditorRow, m_ComboCol);
    combo->setGeometry(cell.left(), cell.top(), cell.width(), cell.height());
    combo->setFont(grdPowerSeq->font());
    // MatchFixedString finds the cell text regardless of case; an empty or unknown cell gives -1,
    // leaving no entry selected. Setting an index fires ComboClick, which writes the entry's own
    // spelling back to the step.
    combo->setCurrentIndex(combo->findText(TextMatrix(m_EditorRow, m_ComboCol), Qt::MatchFixedString));
    combo->show();
    combo->raise();
    combo->setFocus();
}

void frmSeqEditor::PlaceDelayEditor() {
    PositionEditor(Editor::Delay);
    txtDelay->setFont(grdPowerSeq->font());
    txtDelayUnits->show();
    // The cell "20 msec" gives "20"; a text that is not a number leaves the box empty, and setting
    // the text writes "20 msec" back through ValueChanged.
    const QString number = FirstWord(TextMatrix(m_EditorRow, 2));
    txtDelay->setText(IsNumeric(number.toStdString()) ? number : QString());
    txtDelay->show();
    txtDelay->raise();
    txtDelayUnits->raise();
    txtDelay->setFocus();
}

void frmSeqEditor::PlaceOSDEditor() {
    PositionEditor(Editor::OSDTime);
    txtOSD->setFont(grdPowerSeq->font());
    for (QWidget* part : {static_cast<QWidget*>(chkOSDInf), static_cast<QWidget*>(pctInf),
                          static_cast<QWidget*>(txtOSDUnits)}) {
        part->show();
        part->raise();
    }
    // The cell's first word selects one of three states: a number fills the box with the tick
    // cleared, "Indefinitely" ticks the box, and anything else leaves both empty.
    const QString number = FirstWord(TextMatrix(m_EditorRow, 2));
    if (IsNumeric(number.toStdString())) {
        txtOSD->setText(number);
        chkOSDInf->setChecked(false);
    } else if (number == "Indefinitely") {
        chkOSDInf->setChecked(true);
        txtOSD->clear();
    } else {
        chkOSDInf->setChecked(false);
        txtOSD->clear();
    }
    txtOSD->show();
    txtOSD->raise();
    // With "Indefinitely" the box stays disabled, as chkOSDInf_Click left it, and the focus starts
    // on the tick box.
    if (number != "Indefinitely") {
        txtOSD->setEnabled(true);
        txtOSD->setFocus();
    } else {
        chkOSDInf->setFocus();
    }
}

// Moves an already placed editor onto the current cell of m_EditorRow, laying the unit box, tick
// and infinity sign out to the right of the number box; sizes and visibility are left alone.
void frmSeqEditor::PositionEditor(Editor editor) {
    if (editor == Editor::None || !EditorRowValid())
        return;
    const QRect cell = CellRect(m_EditorRow, editor == Editor::Action ? 1 : 2);
    switch (editor) {
    case Editor::Action:
        cmbAction->move(cell.topLeft());
        break;
    case Editor::OnOff:
        cmbParameter->move(cell.topLeft());
        break;
    case Editor::Level:
        cmbLevel->move(cell.topLeft());
        break;
    case Editor::Delay:
        txtDelay->move(cell.topLeft());
        txtDelayUnits->move(txtDelay->x() + txtDelay->width() + Px(100), txtDelay->y());
        break;
    case Editor::OSDTime:
        txtOSD->move(cell.topLeft());
        txtOSDUnits->move(txtOSD->x() + txtOSD->width(), txtOSD->y());
        chkOSDInf->move(txtOSDUnits->x() + txtOSDUnits->width() + Px(200), cell.top());
        pctInf->move(chkOSDInf->x() + chkOSDInf->width(), cell.top() + Px(50));
        break;
    case Editor::None:
        break;
    }
}

// At most one editor is expected to be visible; the first visible one in this order is reported.
frmSeqEditor::Editor frmSeqEditor::ShownEditor() const {
    if (cmbAction->isVisible())
        return Editor::Action;
    if (cmbParameter->isVisible())
        return Editor::OnOff;
    if (cmbLevel->isVisible())
        return Editor::Level;
    if (txtDelay->isVisible())
        return Editor::Delay;
    if (txtOSD->isVisible())
        return Editor::OSDTime;
    return Editor::None;
}

// Shows or hides all parts of an editor together, giving the number box or combo the focus when it
// is shown.
void frmSeqEditor::ShowEditor(Editor editor, bool visible) {
    switch (editor) {
    case Editor::Action:
        cmbAction->setVisible(visible);
        if (visible)
            cmbAction->setFocus();
        break;
    case Editor::OnOff:
        cmbParameter->setVisible(visible);
        if (visible)
            cmbParameter->setFocus();
        break;
    case Editor::Level:
        cmbLevel->setVisible(visible);
        if (visible)
            cmbLevel->setFocus();
        break;
    case Editor::Delay:
        txtDelay->setVisible(visible);
        txtDelayUnits->setVisible(visible);
        if (visible)
            txtDelay->setFocus();
        break;
    case Editor::OSDTime:
        for (QWidget* part : {static_cast<QWidget*>(txtOSD), static_cast<QWidget*>(txtOSDUnits),
                              static_cast<QWidget*>(chkOSDInf), static_cast<QWidget*>(pctInf)})
            part->setVisible(visible);
        if (visible)
            txtOSD->setFocus();
        break;
    case Editor::None:
        break;
    }
}

// Hides the editor while its row is scrolled out of view and shows it again once the row returns,
// then keeps it over its cell.
void frmSeqEditor::grdPowerSeq_Scroll() {
    try {
        const int top = TopRow();
        // Seven step rows are visible: with TopRow() at 3, rows 3 to 9 count as in view.
        const bool inView = m_EditorRow >= top && m_EditorRow <= top + 6;
        if (!inView) {
            const Editor shown = ShownEditor();
            if (shown != Editor::None) {
                ShowEditor(shown, false);
                m_HiddenEditor = shown;
            }
        } else if (m_HiddenEditor != Editor::None) {
            ShowEditor(m_HiddenEditor, true);
            m_HiddenEditor = Editor::None;
        }
        PositionEditor(ShownEditor());
    } catch (const ZrError& e) {
        UI().MsgBox(QString::fromStdString(e.description()));
    }
}

// Writes the chosen entry to the editor row's step, the action for the action combo and the
// parameter otherwise, and to the matching grid column; a new action leaves the old parameter in
// place.
void frmSeqEditor::ComboClick(QComboBox* combo, bool action) {
    if (combo->currentIndex() < 0 || !EditorRowValid())
        return;
    SequenceStep& step = Sequences().EditSteps[m_EditorRow - 1];
    (action ? step.Action : step.Param) = combo->currentText();
    SetCell(m_EditorRow, action ? 1 : 2, combo->currentText());
}

void frmSeqEditor::ComboFocusOut(QComboBox* combo) {
    // The combo's own list taking the focus is no leave: the list is the combo at work.
    const QWidget* focus = QApplication::focusWidget();
    // The drop-down list is a separate window; focus moving into it is not treated as leaving the
    // combo.
    if (combo->view()->isVisible() || (focus && focus->window() == combo->view()->window()))
        return;
    // The text recorded on focus-in tells whether the user changed the choice before the combo is
    // hidden.
    if (combo->currentText() != m_ComboText && !m_Updating)
        StepsChanged = true;
    combo->hide();
}

// Stores the typed number with its unit, so "20" in the delay box becomes "20 msec" in the step
// and its cell; an empty box leaves the step's parameter as it was.
void frmSeqEditor::ValueChanged(QLineEdit* box, const char* unit) {
    try {
        if (box->text().isEmpty() || !EditorRowValid())
            return;
        const QString param = box->text() + unit;
        Sequences().EditSteps[m_EditorRow - 1].Param = param;
        SetCell(m_EditorRow, 2, param);
    } catch (const ZrError& e) {
        ShowMenuError(e);
    }
}

// Returns true to swallow a key in a value box. Digits and Backspace pass, other characters are
// refused with a beep, and keys producing no text pass untouched. Any character key, even a
// refused one, marks the steps changed.
bool frmSeqEditor::KeyPress(QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty() && event->key() != Qt::Key_Backspace)
        return false; // not a character: cursor keys and the like
    // Delete and Tab arrive with a control character but are editing and focus keys, not typing.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    if (!m_Updating)
        StepsChanged = true;
    if (event->key() == Qt::Key_Backspace || (text.size() == 1 && text[0] >= '0' && text[0] <= '9'))
        return false;
    QApplication::beep();
    return true;
}

// Checks a value box as the focus leaves it. An empty box, or a whole number from 1 to 255, is
// accepted; anything else shows the range message and brings the user back to the box.
void frmSeqEditor::ValueFocusOut(QLineEdit* box) {
    if (!box->isVisible() || m_HidingEditors)
        return;
    const bool delay = box == txtDelay;
    const QString text = box->text();
    const double value = Val(text.toStdString());
    // Val of "0" is 0 and Val of "300" is 300, both below or above the range; IsNumeric refuses a
    // box that is not a number at all.
    if (!text.isEmpty() && (value < 1 || value > 255 || !IsNumeric(text.toStdString()))) {
        // While a return is already under way a second leave shows no second message.
        if (m_RangeReturnPending)
            return;
        UI().MsgBox(delay ? "Delay time is out of range.\r\rEnter a delay from 1 to 255 msec."
                          : "OSD time is out of range.\r\rEnter a time from 1 to 255 sec.");
        // Back to the box's own cell. The box is already placed there and stays the one editor,
        // bound to its step: entering the cell meanwhile places nothing.
        const int row = m_EditorRow;
        // Set before ReturnToCell so that the cell change it causes places no new editor and the
        // box stays bound to its step.
        m_RangeReturnPending = true;
        const int generation = ++m_ReturnGeneration;
        ReturnToCell(row, 2);
        box->setFocus();
        // The click that took the focus away is acted upon after this; bring the user back to
        // the box once it has been, without a second message meanwhile.
        QTimer::singleShot(0, this, [this, box, row, generation] {
            // A button whose press took the focus away was pressed after the message, and its
            // release went to the message: it did nothing and is drawn up again.
            for (QAbstractButton* button : findChildren<QAbstractButton*>())
                if (button->isDown())
                    button->setDown(false);
            // HideEditors in the meantime, or the dialog closing, cancels the return.
            if (generation != m_ReturnGeneration || m_Unloading)
                return;
            ReturnToCell(row, 2);
            m_RangeReturnPending = false;
            box->setFocus();
        });
        return;
    }
    // An accepted delay box hides with its unit box; the OSD box stays shown with its companions.
    if (delay) {
        txtDelay->hide();
        txtDelayUnits->hide();
    }
}

// Makes the given cell current without moving it when it already is, and records it as the edit
// cell; the caller sets m_RangeReturnPending first so the cell change places nothing.
void frmSeqEditor::ReturnToCell(int row, int col) {
    if (Row() != row)
        SetRow(row);
    if (Col() != col)
        SetCol(col);
    m_EditRow = row;
    m_EditCol = col;
}

void frmSeqEditor::chkOSDInf_Click() {
    // m_InfState holds the last state acted on, so a repeated signal for the same state does
    // nothing.
    const bool ticked = chkOSDInf->checkState() != Qt::Unchecked;
    if (ticked == m_InfState)
        return;
    m_InfState = ticked;
    if (!m_Updating)
        StepsChanged = true;
    // Ticking stores "Indefinitely" and disables the number box; unticking enables the box and
    // stores its number with " sec", but an empty box leaves "Indefinitely" in the step.
    if (ticked) {
        txtOSD->setEnabled(false);
        if (EditorRowValid()) {
            Sequences().EditSteps[m_EditorRow - 1].Param = "Indefinitely";
            SetCell(m_EditorRow, 2, "Indefinitely");
        }
    } else {
        txtOSD->setEnabled(true);
        ValueChanged(txtOSD, " sec");
    }
}

// Watches every floating editor: focus in records state and shows the OSD editor's companions,
// focus out runs the leave checks, and key presses in the value boxes go through KeyPress, whose
// true result swallows the key.
bool frmSeqEditor::eventFilter(QObject* watched, QEvent* event) {
    auto* combo = qobject_cast<QComboBox*>(watched);
    const bool valueBox = watched == txtDelay || watched == txtOSD;
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (combo && (combo == cmbAction || combo == cmbParameter || combo == cmbLevel))
            m_ComboText = combo->currentText();
        if (valueBox || watched == chkOSDInf) {
            // Tabbing into a value box selects its whole text so typing replaces it; a click keeps
            // the caret where it lands.
            if (valueBox && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
                auto* box = static_cast<QLineEdit*>(watched);
                box->setSelection(0, int(box->text().size()));
            }
            // Focus entering either the OSD number box or its tick box makes sure the rest of the
            // OSD editor is showing.
            if (watched == txtOSD) {
                chkOSDInf->show();
                txtOSDUnits->show();
                pctInf->show();
            } else if (watched == chkOSDInf) {
                txtOSD->show();
                txtOSDUnits->show();
                pctInf->show();
            }
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a message box, a drop-down list) leaves the editor.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_Unloading ||
            m_HidingEditors)
            break;
        if (combo && (combo == cmbAction || combo == cmbParameter || combo == cmbLevel))
            ComboFocusOut(combo);
        else if (valueBox)
            ValueFocusOut(static_cast<QLineEdit*>(watched));
        break;
    }
    case QEvent::KeyPress:
        if (valueBox)
            return KeyPress(static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zr4
