#include "pages/sequences/frmOSD.h"

#include "base/VbCompat.h"
#include "engine/FontTable.h"
#include "engine/ProgramState.h"
#include "model/clsQYModuleProperties.h"
#include "pages/output/PositioningBox.h"
#include "pages/sequences/SequenceLists.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace zr4 {

namespace {

constexpr int kPreviewWidth = 240; // 20 characters of 12 pixels
constexpr int kPreviewHeight = 54; // 3 lines of 18 rows
constexpr int kBoxWidth = 240;
constexpr int kBoxHeight = 54;

int Channel() {
    return ProgramState().CurrentChannel;
}

QColor Rgb(std::int32_t packed) {
    return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

// The six colour properties of a message, text colour first.
std::string ColourProperty(const clsQYModuleProperties& m, int group, int component, int index) {
    switch (group * 3 + component) {
    case 0:
        return m.OSDForegroundRed(index);
    case 1:
        return m.OSDForegroundGreen(index);
    case 2:
        return m.OSDForegroundBlue(index);
    case 3:
        return m.OSDBackgroundRed(index);
    case 4:
        return m.OSDBackgroundGreen(index);
    default:
        return m.OSDBackgroundBlue(index);
    }
}

void ColourProperty(clsQYModuleProperties& m, int group, int component, int index, const std::string& v) {
    switch (group * 3 + component) {
    case 0:
        return m.OSDForegroundRed(index, v);
    case 1:
        return m.OSDForegroundGreen(index, v);
    case 2:
        return m.OSDForegroundBlue(index, v);
    case 3:
        return m.OSDBackgroundRed(index, v);
    case 4:
        return m.OSDBackgroundGreen(index, v);
    default:
        return m.OSDBackgroundBlue(index, v);
    }
}

std::string MessageLine(const clsQYModuleProperties& m, int message, int index) {
    return message == 0 ? m.OSD1Message(index) : message == 1 ? m.OSD2Message(index) : m.OSD3Message(index);
}

void MessageLine(clsQYModuleProperties& m, int message, int index, const std::string& v) {
    if (message == 0)
        m.OSD1Message(index, v);
    else if (message == 1)
        m.OSD2Message(index, v);
    else
        m.OSD3Message(index, v);
}

// The module keeps its texts in UTF-8; files and the board get them in their code page.
QString FromModule(const std::string& text) {
    return QString::fromStdString(text);
}
std::string ToModule(const QString& text) {
    return text.toStdString();
}

// The board's font has glyphs for codes below 128 only, and a control code would end the command
// line that carries the text: OSD text is printable ASCII.
bool IsBoardCharacter(char32_t c) {
    return c >= 0x20 && c <= 0x7E;
}

// How a refused character is named to the user: a whole character, never half of a surrogate
// pair (an emoji is one character).
QString CharacterName(char32_t c) {
    if (c == '\t')
        return "Tab";
    if (c < 0x20 || c == 0x7F)
        return "the control character 0x" + QString("%1").arg(uint(c), 2, 16, QChar('0')).toUpper();
    return "\"" + QString::fromUcs4(&c, 1) + "\"";
}

// The characters of a text one by one, a surrogate pair as one character.
QList<char32_t> CodePoints(const QString& text) {
    QList<char32_t> out;
    for (char32_t c : text.toUcs4())
        out << c;
    return out;
}

// Limits what the user types into a line box without cutting a longer line that the module
// already holds (a configuration file may carry one): such a line is shown and stored whole, and
// the user can shorten it but not lengthen it. Characters that the board cannot show are taken
// out of what is typed, pasted, dropped or committed by an input method, the rest of it goes in,
// and the box is told which went and, when the limit dropped more of it too, what the line kept.
//
// An edit that loses anything is refused whole, so that the line box puts back the line as it
// was, its selection and its undo steps included; what remains of the edit then goes in as an
// edit of its own, once the box has finished with the refused one. A refused character alone thus
// changes nothing: it never takes the selected text with it.
class TypingLimit : public QValidator {
  public:
    // refused: the characters taken out; kept: the line as it now reads when the limit of
    // `limitNow` characters dropped some of the rest too, else empty.
    using Refused = std::function<void(const QString& refused, const QString& kept, qsizetype limitNow)>;

    TypingLimit(QLineEdit* box, qsizetype limit, Refused refused)
        : QValidator(box), box_(box), limit_(limit), refused_(std::move(refused)) {
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { Held(text); });
        Held(box->text());
    }
    // The dialog shows a stored line: it is no typing to cut or filter. The line is shown as the
    // module holds it; the user can still mend it.
    void ShowStored(QLineEdit* box, const QString& line) {
        held_.clear();
        showing_ = true;
        box->setText(line);
        showing_ = false;
        Held(line);
    }

    State validate(QString& input, int&) const override {
        // A line the box has held already is no new typing: undo and redo bring such lines back.
        if (showing_ || held_.contains(input))
            return Acceptable;
        const Judgement j = Judge(input);
        if (j.kept == j.added)
            return Acceptable;
        Take(j.kept, j.refused, j.capped, j.limitNow);
        return Invalid;
    }

    // How much of an edit the line takes, judged by the line the edit would leave, before the
    // line box gets it.
    enum class Taken { All, Part, Nothing };
    Taken Takes(const QString& input) const {
        if (showing_ || held_.contains(input))
            return Taken::All;
        const Judgement j = Judge(input);
        return j.kept == j.added ? Taken::All : j.kept.isEmpty() ? Taken::Nothing : Taken::Part;
    }

    // Tells the refused characters of an edit that takes nothing, which the line box never gets.
    void Refuse(const QString& input) const {
        const Judgement j = Judge(input);
        Take({}, j.refused, j.capped, j.limitNow);
    }

  private:
    struct Judgement {
        QString added;           // what the edit puts in
        QString kept;            // what of it the line takes
        QList<char32_t> refused; // characters the board cannot show, each once
        bool capped = false;     // the limit dropped some of the rest
        qsizetype limitNow = 0;  // the line's limit: 20, or a longer stored line's length
    };

    Judgement Judge(const QString& input) const {
        Judgement j;
        // What the edit put in lies between what it left of the line before it and after it.
        const qsizetype common = std::min(input.size(), before_.size());
        qsizetype head = 0;
        while (head < common && input[head] == before_[head])
            ++head;
        qsizetype tail = 0;
        while (tail < common - head && input[input.size() - 1 - tail] == before_[before_.size() - 1 - tail])
            ++tail;
        j.added = input.mid(head, input.size() - head - tail);
        // A surrogate pair is one character: judged, named and taken out whole.
        for (char32_t c : CodePoints(j.added)) {
            if (IsBoardCharacter(c))
                j.kept += QChar(char16_t(c));
            else if (!j.refused.contains(c))
                j.refused << c;
        }
        // What goes beyond the limit is dropped from the end of what was typed or pasted.
        j.limitNow = std::max(limit_, before_.size());
        const qsizetype room = std::max<qsizetype>(0, j.limitNow - (input.size() - j.added.size()));
        j.capped = j.kept.size() > room;
        if (j.capped)
            j.kept.truncate(room);
        return j;
    }

    void Held(const QString& text) {
        before_ = text;
        held_.insert(text);
    }

    // Puts in what remains of a refused edit and tells the box once the line box has put the line
    // back, not in the middle of its own handling of the edit.
    void Take(const QString& kept, const QList<char32_t>& refused, bool capped, qsizetype limitNow) const {
        if (!kept.isEmpty())
            inserts_ << kept;
        for (char32_t c : refused)
            if (!pending_.contains(c))
                pending_ << c;
        if (capped && !pending_.isEmpty()) {
            capped_ = true;
            cappedAt_ = limitNow;
        }
        if (scheduled_)
            return;
        scheduled_ = true;
        QMetaObject::invokeMethod(
            box_, [this] { Finish(); }, Qt::QueuedConnection);
    }

    void Finish() const {
        scheduled_ = false;
        for (const QString& text : std::exchange(inserts_, {}))
            box_->insert(text);
        const bool capped = std::exchange(capped_, false);
        if (pending_.isEmpty())
            return;
        const QString refused = QString::fromUcs4(pending_.constData(), pending_.size());
        pending_.clear();
        refused_(refused, capped ? box_->text() : QString(), cappedAt_);
    }

    QLineEdit* box_;
    qsizetype limit_;
    QString before_;     // the box's text before the edit being judged
    QSet<QString> held_; // every line the box has held since the stored line was shown
    bool showing_ = false;
    Refused refused_;
    mutable QStringList inserts_; // what remains of refused edits, to go in as edits of their own
    mutable QList<char32_t> pending_;
    mutable bool capped_ = false; // the limit dropped characters of an edit being reported
    mutable qsizetype cappedAt_ = 0;
    mutable bool scheduled_ = false;
};

// A line box that keeps from itself every edit that would take nothing (TypingLimit::Takes),
// however it comes: typed, pasted (keys, the context menu, the selection's middle click),
// committed by an input method or dropped. A drop that takes nothing is refused, so that its
// source keeps its text; one taken in part is taken as a copy, so that the source keeps what the
// line refused; and the drag is answered so while it moves, before it drops.
class OsdLineBox : public QLineEdit {
  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool paste = event->matches(QKeySequence::Paste);
        if ((paste && TakesNothing(Replacing(QGuiApplication::clipboard()->text()))) ||
            (!paste && Types(*event) && TakesNothing(Replacing(event->text())))) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (event->preeditString().isEmpty() && event->replacementLength() == 0 &&
            !event->commitString().isEmpty() && TakesNothing(Replacing(event->commitString()))) {
            event->accept();
            return;
        }
        QLineEdit::inputMethodEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // Where the window system has a selection, the middle button pastes it at the cursor
        // (leaving selected text in place).
        if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
            TakesNothing(
                Inserting(cursorPosition(), QGuiApplication::clipboard()->text(QClipboard::Selection)))) {
            event->accept();
            return;
        }
        QLineEdit::mouseReleaseEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste is the item that calls the box's paste (connected by the slot's name
        // or by its address, as Qt's versions do).
        for (QAction* item : menu->actions())
            if (disconnect(item, SIGNAL(triggered()), this, SLOT(paste())) ||
                disconnect(item, &QAction::triggered, this, &QLineEdit::paste))
                connect(item, &QAction::triggered, this, [this] {
                    if (!TakesNothing(Replacing(QGuiApplication::clipboard()->text())))
                        paste();
                });
        menu->popup(event->globalPos());
    }

    // The drag's enter and moves are answered as its drop will be: under X the dragging program
    // takes its result from these answers, not from the drop, and a source that deletes its text
    // on a Move would otherwise lose what the line refuses.
    void dragEnterEvent(QDragEnterEvent* event) override { AnswerDrag(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { AnswerDrag(event); }

    void dropEvent(QDropEvent* event) override {
        const DropTaking taking = TakingOf(*event);
        if (taking == DropTaking::AsTheBoxDoes) {
            QLineEdit::dropEvent(event);
            return;
        }
        if (taking == DropTaking::Nothing) { // the source keeps its text
            Limit()->Refuse(DroppedLine(*event));
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            QDragLeaveEvent leave; // the box stops showing where the drop would go
            QLineEdit::dragLeaveEvent(&leave);
            return;
        }
        QLineEdit::dropEvent(event);
        if (taking == DropTaking::Copy) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }

  private:
    // How the line takes text dragged to where it is: not at all when it takes none of it, as a
    // copy when it takes part (the source keeps what the line refused; a source that can only move
    // its text is refused), else as the drag proposes.
    enum class DropTaking { AsTheBoxDoes, Nothing, Copy, Whole };
    DropTaking TakingOf(const QDropEvent& event) {
        if (isReadOnly() || !event.mimeData()->hasText() || !Limit())
            return DropTaking::AsTheBoxDoes;
        const QString after = DroppedLine(event);
        if (after == text())
            return DropTaking::Nothing;
        switch (Takes(after)) {
        case TypingLimit::Taken::Nothing:
            return DropTaking::Nothing;
        case TypingLimit::Taken::Part:
            return event.possibleActions() & Qt::CopyAction ? DropTaking::Copy : DropTaking::Nothing;
        case TypingLimit::Taken::All:
            break;
        }
        return DropTaking::Whole;
    }

    // The box puts a drop where it lands, in place of no selection.
    QString DroppedLine(const QDropEvent& event) {
        return Inserting(cursorPositionAt(event.position().toPoint()), event.mimeData()->text());
    }

    void AnswerDrag(QDragMoveEvent* event) {
        const DropTaking taking = TakingOf(*event);
        if (taking == DropTaking::Nothing) {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            QDragLeaveEvent leave; // no caret where nothing would go
            QLineEdit::dragLeaveEvent(&leave);
            return;
        }
        QLineEdit::dragMoveEvent(event);
        if (taking == DropTaking::Copy) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
    }

    const TypingLimit* Limit() const { return dynamic_cast<const TypingLimit*>(validator()); }

    TypingLimit::Taken Takes(const QString& after) const {
        const TypingLimit* limit = Limit();
        return limit ? limit->Takes(after) : TypingLimit::Taken::All;
    }

    // Keeps an edit that takes nothing from the box, which would record it before its validator
    // refuses it and so lose the steps that redo brings back; its refused characters are told.
    bool TakesNothing(const QString& after) const {
        if (Takes(after) != TypingLimit::Taken::Nothing)
            return false;
        Limit()->Refuse(after);
        return true;
    }

    // The line as an edit that puts `text` in place of the selection (or at the cursor) leaves it.
    QString Replacing(const QString& text) const {
        QString line = QLineEdit::text();
        if (hasSelectedText())
            return line.replace(selectionStart(), selectedText().size(), text);
        return line.insert(cursorPosition(), text);
    }

    QString Inserting(int at, const QString& text) const { return QLineEdit::text().insert(at, text); }

    // A key that types its text: printable text without Control, as the box itself decides.
    static bool Types(const QKeyEvent& event) {
        const QList<uint> codes = event.text().toUcs4();
        return !codes.isEmpty() && QChar::isPrint(char32_t(codes.front())) &&
               !(event.modifiers() & Qt::ControlModifier);
    }
};

// Shows a line that the module holds, whatever its length.
void ShowStoredLine(QLineEdit* box, const QString& line) {
    for (QObject* child : box->children())
        if (auto* limit = dynamic_cast<TypingLimit*>(child)) {
            limit->ShowStored(box, line);
            return;
        }
    box->setText(line);
}

// The list entry of a stored scale: the scale less one, rounded, wrapped into the four entries
// as its lowest two bits; no stored value is too large for that.
int ScaleEntry(double stored) {
    const double r = RoundHalfEven(stored - 1);
    if (!std::isfinite(r))
        return 3;
    const int entry = int(std::fmod(r, 4.0));
    return entry < 0 ? entry + 4 : entry;
}

} // namespace

frmOSD::frmOSD(QWidget* parent) : QDialog(parent) {
    BuildForm();
    KeepReturnInTheEdits(*this);
    Form_Load();
}

frmOSD::~frmOSD() = default;

QString frmOSD::RightTrim(QString& Str) {
    while (!Str.isEmpty() && Str.back() == ' ')
        Str.chop(1);
    return Str;
}

void frmOSD::BuildForm() {
    setWindowTitle("OSD Options");
    chkEnabled = new QCheckBox("Enable OSD When Video is Lost");
    chkEnabled->setObjectName("chkEnabled");
    chkEnabled->hide();
    chkFlipOSDVertical = new QCheckBox("Flip OSD Vertically");
    chkFlipOSDVertical->setObjectName("chkFlipOSDVertical");
    chkFlipOSDHorizontal = new QCheckBox("Flip OSD Horizontally");
    chkFlipOSDHorizontal->setObjectName("chkFlipOSDHorizontal");
    for (QCheckBox* box : {chkEnabled, chkFlipOSDVertical, chkFlipOSDHorizontal})
        connect(box, &QCheckBox::toggled, this, [this] { SetSynced(false); });

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName("SSTab1");
    for (int k = 0; k < 3; ++k)
        SSTab1->addTab(BuildTab(k), QString("OSD #%1").arg(k + 1));
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        m_CurrentTab = std::int16_t(index);
        Timer1->start();
    });

    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    cmdOk = new QPushButton("OK");
    cmdCancel = new QPushButton("Cancel");
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    auto* flips = new QHBoxLayout;
    flips->addWidget(chkFlipOSDVertical);
    flips->addWidget(chkFlipOSDHorizontal);
    flips->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkEnabled);
    layout->addLayout(flips);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);
}

QWidget* frmOSD::BuildTab(int k) {
    auto* tab = new QWidget;

    fraOrientation[k] = new QGroupBox("Size/Position");
    cmbScale[k] = new QComboBox;
    cmbScale[k]->setObjectName(QString("cmbScale%1").arg(k));
    cmbScale[k]->addItems({"1X", "2X", "3X", "4X"});
    cmbScale[k]->setCurrentIndex(-1);
    chkCentered[k] = new QCheckBox("Centered");
    OSDPositioningBox[k] = new PositioningBox;
    OSDPositioningBox[k]->setObjectName(QString("OSDPositioningBox%1").arg(k));
    // At least its designed size, and as large as its edits and captions need.
    OSDPositioningBox[k]->setFixedSize(OSDPositioningBox[k]->sizeHint().expandedTo(
        QSize(4215 / positioning::kTwipsPerPixel, 2295 / positioning::kTwipsPerPixel)));
    cwnOSDHSize[k] = NewNumEdit(nullptr, {});
    cwnOSDVSize[k] = NewNumEdit(nullptr, {});
    for (CWNumEdit* size : {cwnOSDHSize[k], cwnOSDVSize[k]}) {
        // The dialog shows the size that the scale gives; it is not typed.
        size->setReadOnly(true);
        size->setButtonSymbols(QAbstractSpinBox::NoButtons);
        size->setMinimumWidth(64);
    }
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel("Scale:"));
    scaleRow->addWidget(cmbScale[k]);
    scaleRow->addWidget(chkCentered[k]);
    scaleRow->addStretch();
    auto* sizeRow = new QGridLayout;
    sizeRow->addWidget(new QLabel("OSD Size"), 0, 0, 1, 2);
    sizeRow->addWidget(new QLabel("H (pixels)"), 1, 0);
    sizeRow->addWidget(cwnOSDHSize[k], 1, 1);
    sizeRow->addWidget(new QLabel("V (lines)"), 2, 0);
    sizeRow->addWidget(cwnOSDVSize[k], 2, 1);
    sizeRow->setRowStretch(3, 1); // the caption and its two fields stay together
    auto* orientation = new QVBoxLayout(fraOrientation[k]);
    orientation->addLayout(scaleRow);
    auto* boxRow = new QHBoxLayout;
    boxRow->addWidget(OSDPositioningBox[k]);
    boxRow->addLayout(sizeRow);
    orientation->addLayout(boxRow);
    connect(cmbScale[k], &QComboBox::currentIndexChanged, this, [this, k](int index) {
        if (index >= 0)
            cmbScale_Click(k);
    });
    connect(chkCentered[k], &QCheckBox::toggled, this, [this, k] { chkCentered_Click(k); });
    connect(OSDPositioningBox[k], &PositioningBox::PositionChanged, this, [this, k] {
        UpdateCenteredCheck(k);
        SetSynced(false);
    });

    auto* colours = new QHBoxLayout;
    static const char* const groupNames[2] = {"Foreground Color", "Background Color"};
    static const char* const componentNames[3] = {"Red", "Green", "Blue"};
    for (int g = 0; g < 2; ++g) {
        auto* frame = new QGroupBox(groupNames[g]);
        auto* grid = new QGridLayout(frame);
        for (int c = 0; c < 3; ++c) {
            CWSlide* slide = new CWSlide;
            slide->SetMinMax(0, 255);
            slide->SetIncrement(1);
            CWNumEdit* field = NewNumEdit(nullptr, {.maximum = 255, .page = 10});
            field->setMinimumWidth(64);
            m_Slides[k][g][c] = slide;
            m_Fields[k][g][c] = field;
            grid->addWidget(new QLabel(componentNames[c]), c, 0);
            grid->addWidget(slide, c, 1);
            grid->addWidget(field, c, 2);
            connect(slide, &CWSlide::ValueChanged, this, [this, k, g, c] { ColourChanged(k, g, c, true); });
            connect(field, &CWNumEdit::ValueChanged, this,
                    [this, k, g, c] { ColourChanged(k, g, c, false); });
        }
        m_Swatches[k][g] = new QLabel;
        m_Swatches[k][g]->setAutoFillBackground(true);
        m_Swatches[k][g]->setFrameShape(QFrame::Box);
        m_Swatches[k][g]->setMinimumHeight(20);
        grid->addWidget(m_Swatches[k][g], 3, 0, 1, 3);
        colours->addWidget(frame);
    }

    auto* message = new QGroupBox("OSD Message");
    auto* lines = new QGridLayout(message);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    auto* ruler = new QLabel("1   5    10   15   20\n" + QString(21, '|'));
    ruler->setFont(courier);
    lines->addWidget(new QLabel("Character"), 0, 0);
    lines->addWidget(ruler, 0, 1);
    for (int i = 0; i < 3; ++i) {
        QLineEdit* box = new OsdLineBox;
        box->setObjectName(QString("txtOSD%1_%2").arg(k + 1).arg(i));
        box->setValidator(
            new TypingLimit(box, 20, [this](const QString& refused, const QString& kept, qsizetype limit) {
                RefuseCharacters(refused, kept, limit);
            }));
        box->setFont(courier);
        box->installEventFilter(this);
        txtOSD[k][i] = box;
        lines->addWidget(new QLabel(QString("Line %1").arg(i + 1)), i + 1, 0);
        lines->addWidget(box, i + 1, 1);
        connect(box, &QLineEdit::textChanged, this, [this] { SetSynced(false); });
    }

    fraPreview[k] = new QGroupBox("OSD Preview");
    pctOSD[k] = new QLabel;
    pctOSD[k]->setFixedSize(kPreviewWidth, kPreviewHeight);
    m_Preview[k] = QImage(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    m_Preview[k].fill(Qt::white);
    pctOSD[k]->setPixmap(QPixmap::fromImage(m_Preview[k]));
    cmdUpdatePreview[k] = new QPushButton("Refresh Preview");
    connect(cmdUpdatePreview[k], &QPushButton::clicked, this, [this, k] { DrawOSDPreview(k); });
    auto* preview = new QVBoxLayout(fraPreview[k]);
    preview->addWidget(pctOSD[k]);
    preview->addWidget(cmdUpdatePreview[k], 0, Qt::AlignLeft);

    auto* right = new QVBoxLayout;
    right->addWidget(message);
    right->addWidget(fraPreview[k]);
    auto* left = new QVBoxLayout;
    left->addWidget(fraOrientation[k]);
    left->addLayout(colours);
    auto* layout = new QHBoxLayout(tab);
    layout->addLayout(left);
    layout->addLayout(right);
    return tab;
}

int frmOSD::Scale(int k) const {
    return cmbScale[k]->currentIndex() + 1;
}

double frmOSD::RasterH() const {
    return Val(ActiveWizard().Moduleinfo.OutputHActive(Channel()));
}

double frmOSD::RasterV() const {
    return Val(ActiveWizard().Moduleinfo.OutputVActive(Channel()));
}

void frmOSD::Form_Load() {
    frmZR4ModuleWizard& w = ActiveWizard();
    const clsQYModuleProperties& m = w.Moduleinfo;
    const int ch = Channel();
    SetSynced(w.SyncedWithBox(ch));
    m_Loading = true;
    SetToolTipTexts();

    for (int k = 0; k < 3; ++k)
        for (int g = 0; g < 2; ++g) {
            for (int c = 0; c < 3; ++c)
                m_Slides[k][g][c]->SetValue(Val(ColourProperty(m, g, c, ch * 3 + k)));
            for (int c = 0; c < 3; ++c)
                m_Fields[k][g][c]->SetValue(m_Slides[k][g][c]->Value());
            ShowSwatch(k, g);
        }
    for (int message = 0; message < 3; ++message)
        for (int i = 0; i < 3; ++i) {
            QString line = FromModule(MessageLine(m, message, ch * 3 + i));
            ShowStoredLine(txtOSD[message][i], RightTrim(line));
        }
    chkFlipOSDVertical->setChecked(CInt(Val(m.OSDFlipVertical(ch))) == 1);
    chkFlipOSDHorizontal->setChecked(CInt(Val(m.OSDFlipHorizontal(ch))) == 1);
    chkEnabled->setChecked(CInt(Val(m.OSDEnabled(ch))) == 1);

    const SequenceWork& work = Sequences();
    const std::int16_t H = CInt(RasterH()), V = CInt(RasterV());
    for (int k = 0; k < 3; ++k) {
        PositioningBox* box = OSDPositioningBox[k];
        box->SizingEnabled(false);
        // The size shows once, in the dialog's own "OSD Size" fields.
        box->ShowSizeFields(false);
        box->WindowName("OSD");
        box->MasterWindowColor(
            ValueFromRgb(work.PreviewFieldRed, work.PreviewFieldGreen, work.PreviewFieldBlue));
        box->SubWindowStyle(0);
        box->MasterWindowStyle(0);
        box->ResizeMasterWindow(H, V);
        // The size goes first: the box limits the offsets by the size it has, and the size that
        // the raster fitting left must not cut the stored position; the scale below pulls the
        // position in where the message box would not fit.
        box->SubWindowHSize(kBoxWidth * Scale(k));
        cwnOSDHSize[k]->SetValue(kBoxWidth * Scale(k));
        box->SubWindowVSize(kBoxHeight * Scale(k));
        cwnOSDVSize[k]->SetValue(kBoxHeight * Scale(k));
        box->SubWindowVOffset(Val(m.OSDTop(ch * 3 + k)));
        box->SubWindowHOffset(Val(m.OSDLeft(ch * 3 + k)));
    }
    for (int k = 0; k < 3; ++k) {
        // Any stored value lands on one of the four entries; an empty one shows as 4X.
        cmbScale[k]->setCurrentIndex(ScaleEntry(Val(m.OSDScale(ch * 3 + k))));
        UpdateCenteredCheck(k);
    }
    if (w.ZR4board == 1) {
        chkEnabled->setVisible(true);
        SSTab1->setTabVisible(1, false);
        SSTab1->setTabVisible(2, false);
    }
    m_Loading = false;
    for (int k = 0; k < 3; ++k)
        DrawOSDPreview(k);
    m_CurrentTab = 0;
    m_DataChanged = false;
}

void frmOSD::StoreSettings() {
    frmZR4ModuleWizard& w = ActiveWizard();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int ch = Channel();
    for (int k = 0; k < 3; ++k)
        for (int g = 0; g < 2; ++g)
            for (int c = 0; c < 3; ++c)
                ColourProperty(m, g, c, ch * 3 + k, NumText(m_Slides[k][g][c]->Value()));
    for (int message = 0; message < 3; ++message)
        for (int i = 0; i < 3; ++i)
            MessageLine(m, message, ch * 3 + i, ToModule(txtOSD[message][i]->text()));
    m.OSDFlipVertical(ch, chkFlipOSDVertical->isChecked() ? "1" : "0");
    m.OSDFlipHorizontal(ch, chkFlipOSDHorizontal->isChecked() ? "1" : "0");
    for (int k = 0; k < 3; ++k) {
        m.OSDTop(ch * 3 + k, NumText(OSDPositioningBox[k]->SubWindowVOffset()));
        m.OSDLeft(ch * 3 + k, NumText(OSDPositioningBox[k]->SubWindowHOffset()));
    }
    for (int k = 0; k < 3; ++k)
        m.OSDScale(ch * 3 + k, NumText(Scale(k)));
    m.OSDEnabled(ch, chkEnabled->isChecked() ? "1" : "0");
    w.SyncedWithBox(ch, m_SyncedWithBox);
    if (m_DataChanged) {
        w.DataChanged();
        Sequences().OSDChanged = true;
    }
}

void frmOSD::cmdOk_Click() {
    StoreSettings();
    accept();
}

void frmOSD::cmdCancel_Click() {
    reject();
}

void frmOSD::SetSynced(bool Synced) {
    if (!Synced)
        m_DataChanged = true;
    if (!m_Loading)
        m_SyncedWithBox = Synced;
}

void frmOSD::cmbScale_Click(int Index) {
    PositioningBox* box = OSDPositioningBox[Index];
    const int s = Scale(Index);
    // Pull the box in before it grows, so that a larger scale never pushes it past the raster.
    const std::int16_t height = std::int16_t(kBoxHeight * s);
    if (box->SubWindowVOffset() + height > box->MasterWindowVSize())
        box->SubWindowVOffset(std::max(box->MasterWindowVSize() - height, 0));
    const std::int16_t width = std::int16_t(kBoxWidth * s);
    if (box->SubWindowHOffset() + width > box->MasterWindowHSize())
        box->SubWindowHOffset(std::max(box->MasterWindowHSize() - width, 0));
    box->SubWindowVSize(height);
    cwnOSDVSize[Index]->SetValue(height);
    box->SubWindowHSize(width);
    cwnOSDHSize[Index]->SetValue(width);
    UpdateCenteredCheck(Index);
    ScalePreview(Index);
    SetSynced(false);
}

void frmOSD::chkCentered_Click(int Index) {
    if (m_UpdatingCentered)
        return;
    const int s = Scale(Index);
    if (chkCentered[Index]->isChecked()) {
        OSDPositioningBox[Index]->SubWindowVOffset((RasterV() - kBoxHeight * s) / 2);
        OSDPositioningBox[Index]->SubWindowHOffset((RasterH() - kBoxWidth * s) / 2);
    } else {
        UpdateCenteredCheck(Index);
    }
    ScalePreview(Index);
    SetSynced(false);
}

void frmOSD::UpdateCenteredCheck(int Index) {
    m_UpdatingCentered = true;
    const int s = Scale(Index);
    const PositioningBox* box = OSDPositioningBox[Index];
    chkCentered[Index]->setChecked(box->SubWindowVOffset() == (RasterV() - kBoxHeight * s) / 2 &&
                                   box->SubWindowHOffset() == (RasterH() - kBoxWidth * s) / 2);
    m_UpdatingCentered = false;
}

void frmOSD::RefuseCharacters(const QString& refused, const QString& kept, qsizetype limit) {
    QStringList names;
    for (char32_t c : CodePoints(refused))
        names << CharacterName(c);
    // When the line's limit dropped more of what was typed or pasted, the box says what the line
    // kept rather than that the rest was kept.
    const QString rest =
        kept.isEmpty()
            ? QStringLiteral(". The rest of the text is kept.")
            : QStringLiteral(
                  ", and what went beyond the %1 characters of the line. The line now reads \"%2\".")
                  .arg(limit)
                  .arg(kept);
    UI().MsgBox(
        "The board can show only these characters in an OSD message: the blank, the letters A to Z and a to z, the digits 0 to 9 and the signs ! \" # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \\ ] ^ _ ` { | } ~\r\rNot taken: " +
        names.join(", ") + rest);
}

std::int32_t frmOSD::GroupColour(int k, int group) const {
    return PackedColour(m_Slides[k][group][0]->Value(), m_Slides[k][group][1]->Value(),
                        m_Slides[k][group][2]->Value());
}

void frmOSD::ShowSwatch(int k, int group) {
    QPalette p = m_Swatches[k][group]->palette();
    p.setColor(QPalette::Window, Rgb(GroupColour(k, group)));
    m_Swatches[k][group]->setPalette(p);
}

void frmOSD::ColourChanged(int k, int group, int component, bool fromSlide) {
    try {
        ShowSwatch(k, group);
        if (fromSlide)
            m_Fields[k][group][component]->SetValue(m_Slides[k][group][component]->Value());
        else
            m_Slides[k][group][component]->SetValue(m_Fields[k][group][component]->Value());
        SetSynced(false);
    } catch (const ZrError& e) {
        ShowPageError(e);
    }
}

void frmOSD::DrawOSDPreview(int Index) {
    if (m_Loading)
        return;
    const int message = Index == 0 ? 0 : Index == 1 ? 1 : 2;
    QString lines[3];
    for (int i = 0; i < 3; ++i) {
        lines[i] = txtOSD[message][i]->text();
        if (lines[i].size() < 20)
            lines[i] = lines[i].leftJustified(20, ' ');
    }
    const bool FH = chkFlipOSDHorizontal->isChecked();
    const bool FV = chkFlipOSDVertical->isChecked();
    const QRgb TC = Rgb(GroupColour(message, 0)).rgb();
    const QRgb BC = Rgb(GroupColour(message, 1)).rgb();
    QImage& image = m_Preview[message];
    for (int L = 0; L < 3; ++L)
        for (int C = 0; C < 20; ++C) {
            const int sourceLine = FV ? 2 - L : L;
            const int sourceChar = FH ? 19 - C : C;
            // The board's font has no glyphs above 127: such characters show as a blank.
            const char16_t ch = lines[sourceLine][sourceChar].unicode();
            const int code = ch < kFontCharacters ? int(ch) : ' ';
            for (int R = 0; R < kFontRows; ++R) {
                const std::int32_t pattern = FontRow(code, FV ? 17 - R : R);
                for (int P = 0; P < kFontColumns; ++P) {
                    const int bit = FH ? P : 11 - P;
                    image.setPixel(C * kFontColumns + P, L * kFontRows + R, (pattern >> bit) & 1 ? TC : BC);
                }
            }
        }
    pctOSD[message]->setPixmap(QPixmap::fromImage(image));
    ScalePreview(message);
}

void frmOSD::ScalePreview(int Index) {
    if (Index < 0 || Index > 2)
        RaiseSubscript();
    QImage* surface = OSDPositioningBox[Index]->SubWindowHDC();
    QPainter p(surface);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRect(QPoint(0, 0), surface->size()), m_Preview[Index],
                QRect(0, 0, kPreviewWidth, kPreviewHeight));
}

void frmOSD::Timer1_Timer() {
    Timer1->stop();
    if (!isVisible())
        Timer1->start();
    ScalePreview(m_CurrentTab);
}

void frmOSD::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Timer1->start();
}

void frmOSD::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A new size of the message box drops what was stretched into it.
    Timer1->start();
}

bool frmOSD::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (auto* box = qobject_cast<QLineEdit*>(watched);
            box && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            QTimer::singleShot(0, box, [box] { box->setSelection(0, int(box->text().size())); });
    }
    return QDialog::eventFilter(watched, event);
}

void frmOSD::CreateToolTips() {
    if (!m_ToolTip)
        m_ToolTip = std::make_unique<clsToolTip>();
    m_ToolTip->SetUpForPage(this, findChildren<QWidget*>());
}

void frmOSD::SetToolTipTexts() {
    CreateToolTips();
    chkEnabled->setToolTip("Show an OSD (On-Screen Display) when video is not detected.");
    chkFlipOSDVertical->setToolTip("Flip the OSD vertically.");
    chkFlipOSDHorizontal->setToolTip("Flip the OSD horizontally.");
    static const char* const groupTips[2] = {"of the color of the characters (foreground).",
                                             "of the color of the background."};
    static const char* const componentNames[3] = {"Red", "Green", "Blue"};
    for (int k = 0; k < 3; ++k) {
        cmbScale[k]->setToolTip("Selects between 4 possible sizes for the OSD (1X - 4X).");
        OSDPositioningBox[k]->HOffsetToolTip("Position of the left edge of the OSD box (pixels).");
        OSDPositioningBox[k]->VOffsetToolTip("Position of the top edge of the OSD box (lines).");
        chkCentered[k]->setToolTip("The OSD message box is centered on the screen.");
        for (int i = 0; i < 3; ++i)
            txtOSD[k][i]->setToolTip(
                QString("Line %1 of the OSD%2 message.  (20 characters maximum.)").arg(i + 1).arg(k + 1));
        for (int g = 0; g < 2; ++g)
            for (int c = 0; c < 3; ++c) {
                const QString tip = QString(componentNames[c]) + " component " + groupTips[g];
                m_Slides[k][g][c]->setToolTip(tip);
                m_Fields[k][g][c]->setToolTip(tip);
            }
        cmdUpdatePreview[k]->setToolTip("Click for a preview of the OSD message box.");
    }
}

} // namespace zr4
