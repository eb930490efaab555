/*
 * A Qt control that calibrates three board settings, OFFSET_1, OFFSET_2 and GAIN normalization,
 * for each of red, green and blue. Every exchange goes through Send, which emits SendCmds with a
 * command text and expects the connected slot to leave the reply in results and, to end the
 * command, to call EndProcedure before the emission returns. START writes a set-up sequence and
 * opens one section's edits; a changed edit reaches Apply through ValueChanged, which writes the
 * register and shows the read-back; AUTO lets the firmware choose and, within kLimits, saves at
 * once; SAVE sends the three values. m_Busy keeps value changes made by code off the board, the
 * channel option sets the two command letters, and Guarded turns every slot's failure into a
 * message box.
 */
#include "LunetraCtl.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Guarded shows these numbers in hexadecimal, 6 as "0x6" and 340 as "0x154".
constexpr std::int64_t kErrOverflow = 6;
constexpr std::int64_t kErrNoSuchElement = 340;

// Registers of the three colours, red / green / blue.
constexpr int kOffset1Reg[3] = {0x005B, 0x005F, 0x0063};
// Like kOffset1Reg, each table is indexed by Colour: the offset and gain tables hold the registers
// the edits write, the level and pixel tables those read back into the result labels.
constexpr int kOffset2Reg[3] = {0x005C, 0x0060, 0x0064};
constexpr int kGainReg[3] = {0x005D, 0x0061, 0x0065};
constexpr int kLevelReg[3] = {0x0057, 0x0058, 0x0059};
constexpr int kPixelReg[3] = {0x00C5, 0x00C6, 0x00C7};
// Pixel position registers, written with the gain letter from the Pixel Grab edits.
constexpr int kPixelH = 0x00C1;
constexpr int kPixelV = 0x00C3;
// Written with 0x18 as the last step of every START.
constexpr int kSetupLast = 0x01FF;

// Firmware limits of the AUTO test: a value at or beyond either is flagged.
struct Limits {
    int low;
    int high;
};
// Indexed by Section: an OFFSET_1 value of 23 or 44 is flagged while 24 to 43 pass; OFFSET_2
// passes 65 to 100 and GAIN 129 to 303.
constexpr Limits kLimits[3] = {{23, 44}, {64, 101}, {128, 304}};
const char* const kAutoOpening[3] = {"At least one of the OFFSET_1 values ",
                                     "At least one of the OFFSET_2 values ",
                                     "At least one of the Gain Normalization values "};

// One function-local handler shared by every control in the process; it stays empty until
// SetMessageHandler.
LunetraCtl::MessageHandler& Handler() {
    static LunetraCtl::MessageHandler handler;
    return handler;
}

// rightJustified pads but does not cut: HexPadded(0x5B, 4) gives "005B" while HexPadded(0x1FF, 2)
// gives "1FF".
QString HexPadded(std::int64_t value, int digits) {
    return QString::number(value, 16).toUpper().rightJustified(digits, '0');
}

// The value of "&H" followed by the reply: blanks are skipped, reading stops at the first
// character that is not a hexadecimal digit, no digits give 0.
std::int64_t HexValue(const QString& reply) {
    // Example: " 1a F" reads as 0x1AF = 431, and "12x4" as 0x12.
    std::int64_t value = 0;
    for (QChar ch : reply) {
        const char16_t c = ch.unicode();
        int d;
        if (c == ' ')
            continue;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        // Once the value reaches 2^40, further digits are dropped, so the sum cannot overflow and
        // stays above every limit it is compared with.
        if (value < (std::int64_t(1) << 40)) // far beyond any range the callers accept
            value = value * 16 + d;
    }
    return value;
}

// A level read inside the OFFSET_1 search: a 16-bit signed number, or an overflow as soon as
// the reply is read, before the next command goes out.
std::int64_t Level(const QString& reply) {
    // Example: "7FFF" gives 32767, while "8000" gives 32768 and raises error 6. HexValue never
    // returns a negative number, so no lower bound is tested.
    const std::int64_t value = HexValue(reply);
    if (value > 32767)
        throw LunetraError(kErrOverflow, "Overflow");
    return value;
}

// The leading decimal number of a field, 0 when it has none.
int LeadingDecimal(const QString& field) {
    // Only ASCII digits count, and blanks only before the sign; a field such as "abc" or "" gives
    // 0, "12.5" gives 12 and "-3.5" gives -4.
    int i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    double value = 0;
    while (i < field.size() && field[i].isDigit() && field[i].unicode() < 128)
        value = value * 10 + (field[i++].unicode() - '0');
    if (i < field.size() && field[i] == '.') {
        double scale = 0.1;
        for (++i; i < field.size() && field[i].isDigit() && field[i].unicode() < 128; ++i, scale /= 10)
            value += (field[i].unicode() - '0') * scale;
    }
    value = std::nearbyint(negative ? -value : value); // halves to even
    if (value > 1e9)
        return 1000000000;
    if (value < -1e9)
        return -1000000000;
    return static_cast<int>(value);
}

// Field n (from 1) of a text split at every blank; empty fields count, a missing one is empty.
QString Field(const QString& text, int n) {
    // split keeps empty parts: " 40 80" gives "", "40" and "80", so field 1 is empty and reads as
    // 0.
    const QStringList fields = text.split(' ');
    return n >= 1 && n <= fields.size() ? fields[n - 1] : QString();
}

QLabel* ResultLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The fill must be on for the palette's white window colour to be painted behind the text.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, Qt::white);
    label->setPalette(p);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(48);
    return label;
}

} // namespace

// what() gets a standard-string copy of the description; the QString form and the source, used as
// the message title, are kept beside it.
LunetraError::LunetraError(std::int64_t number, const QString& description, const QString& source)
    : std::runtime_error(description.toStdString()), number_(number), description_(description),
      source_(source) {}

// ---------------------------------------------------------------------------------------------
// Numeric edit

LunetraNumEdit::LunetraNumEdit(int minimum, int maximum, int value, int hexDigits, QWidget* parent)
    : QSpinBox(parent), hexDigits_(hexDigits) {
    // The range is set before the value, since the spin box would otherwise clamp the start value
    // to its default range, 400 becoming 99.
    setRange(minimum, maximum);
    setSingleStep(1);
    setValue(value);
    // A typed value counts once it is complete, not digit by digit.
    setKeyboardTracking(false);
    // Holding an arrow steps one at a time, and each step is a separate write to the board through
    // ValueChanged.
    setAccelerated(false);
}

// 255 paints the field red, 0x8000000F the palette's button colour, and any other code the
// palette's default base; the code itself is kept in backColor_.
void LunetraNumEdit::SetBackColor(std::uint32_t code) {
    backColor_ = code;
    QPalette p = palette();
    if (code == 255)
        p.setColor(QPalette::Base, Qt::red);
    else if (code == 0x8000000F)
        p.setColor(QPalette::Base, QPalette().color(QPalette::Button));
    else
        p.setColor(QPalette::Base, QPalette().color(QPalette::Base));
    setPalette(p);
}

// Example: 2 digits show 63 as "0x3F" and 3 digits show 511 as "0x1FF"; a wider value keeps all
// its digits.
QString LunetraNumEdit::textFromValue(int value) const {
    if (hexDigits_ <= 0)
        return QString::number(value);
    return "0x" + HexPadded(value, hexDigits_);
}

// A leading "0x" of either case is dropped before base 16 is read: "0x1ff" gives 511.
int LunetraNumEdit::valueFromText(const QString& text) const {
    if (hexDigits_ <= 0)
        return text.trimmed().toInt();
    QString t = text.trimmed();
    if (t.startsWith("0x", Qt::CaseInsensitive))
        t = t.mid(2);
    return t.toInt(nullptr, 16);
}

// Empty or prefix-only text is Intermediate so typing can go on, a non-hexadecimal character is
// Invalid and refused, and a number outside the range is Intermediate: with a maximum of 63,
// "0x40" (64) cannot be committed.
QValidator::State LunetraNumEdit::validate(QString& input, int& pos) const {
    if (hexDigits_ <= 0)
        return QSpinBox::validate(input, pos);
    QString t = input.trimmed();
    if (t.startsWith("0x", Qt::CaseInsensitive))
        t = t.mid(2);
    if (t.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const int v = t.toInt(&ok, 16);
    if (!ok)
        return QValidator::Invalid;
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

// ---------------------------------------------------------------------------------------------
// The control

LunetraCtl::LunetraCtl(QWidget* parent) : QWidget(parent) {
    BuildControls();
}

void LunetraCtl::BuildControls() {
    auto* top = new QVBoxLayout(this);

    auto* Frame15 = new QGroupBox("Input", this);
    auto* channelRow = new QHBoxLayout(Frame15);
    auto* group = new QButtonGroup(this);
    const char* const names[2] = {"Channel A", "Channel B"};
    for (int i = 0; i < 2; ++i) {
        optChannel[i] = new QRadioButton(names[i], Frame15);
        group->addButton(optChannel[i], i);
        channelRow->addWidget(optChannel[i]);
    }
    // The option is checked before the handlers below are connected, so construction runs no
    // click.
    optChannel[0]->setChecked(true);
    for (int i = 0; i < 2; ++i)
        connect(optChannel[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Guarded([&] { optChannel_Click(i); });
        });
    top->addWidget(Frame15);

    const char* const colourNames[3] = {"Red", "Green", "Blue"};
    struct SectionLayout {
        const char* caption;
        const char* hint;
        int maximum;
        int hexDigits;
    };
    // OFFSET_1 has no hint and so no Pixel Grab: its entries in pixH and pixV are null and never
    // used.
    const SectionLayout sections[3] = {{"OFFSET_1", nullptr, 63, 2},
                                       {"OFFSET_2", "Apply Black Flat Field", 127, 2},
                                       {"GAIN Normalization", "Apply White Flat Field", 511, 3}};
    // Pointers to the named members let one loop create every section and still fill the fields
    // the rest of the code uses by name.
    QGroupBox** frames[3] = {&Frame1, &Frame2, &Frame3};
    QPushButton** starts[3] = {&cmdOffset1Start, &cmdOffset2Start, &cmdGainStart};
    QPushButton** autos[3] = {&cmdOffset1Auto, &cmdOffset2Auto, &cmdGainAuto};
    QPushButton** saves[3] = {&cmdOffset1Save, &cmdOffset2Save, &cmdGainSave};
    QLabel** firstLabels[3][3] = {{&lblRedMin, &lblGreenMin, &lblBlueMin},
                                  {&lblRedPixelVal1, &lblGreenPixelVal1, &lblBluePixelVal1},
                                  {&lblRedGainPixel, &lblGreenGainPixel, &lblBlueGainPixel}};
    QLabel** maxLabels[3] = {&lblRedMax, &lblGreenMax, &lblBlueMax};
    LunetraNumEdit** pixH[3] = {nullptr, &cwnOffsetHPix, &cwnGainHPix};
    LunetraNumEdit** pixV[3] = {nullptr, &cwnOffsetVPix, &cwnGainVPix};

    for (int s = 0; s < 3; ++s) {
        QGroupBox* frame = new QGroupBox(sections[s].caption, this);
        *frames[s] = frame;
        auto* layout = new QHBoxLayout(frame);
        // SAVE starts closed and opens only after START or AUTO has set the section's values.
        auto* buttons = new QVBoxLayout;
        *starts[s] = new QPushButton("START", frame);
        *autos[s] = new QPushButton("AUTO", frame);
        *saves[s] = new QPushButton("SAVE", frame);
        (*saves[s])->setEnabled(false);
        for (QPushButton* b : {*starts[s], *autos[s], *saves[s]}) {
            // Without auto-default, none of the buttons is pressed by Enter when the control sits
            // in a dialog.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        layout->addLayout(buttons);
        if (sections[s].hint) {
            auto* side = new QVBoxLayout;
            side->addWidget(new QLabel(sections[s].hint, frame));
            // The grab edits are decimal (no hex digits) and start at 400 across and 300 down.
            auto* grab = new QGroupBox("Pixel Grab", frame);
            auto* grid = new QGridLayout(grab);
            *pixH[s] = new LunetraNumEdit(1, 2048, 400, 0, grab);
            *pixV[s] = new LunetraNumEdit(1, 1024, 300, 0, grab);
            grid->addWidget(new QLabel("Horiz:", grab), 0, 0);
            grid->addWidget(*pixH[s], 0, 1);
            grid->addWidget(new QLabel("Vert:", grab), 1, 0);
            grid->addWidget(*pixV[s], 1, 1);
            side->addWidget(grab);
            layout->addLayout(side);
        }
        for (int c = 0; c < 3; ++c) {
            auto* colour = new QGroupBox(colourNames[c], frame);
            auto* grid = new QGridLayout(colour);
            auto* edit = new LunetraNumEdit(0, sections[s].maximum, 0, sections[s].hexDigits, colour);
            // A value written before its section's START would meet a board that is not set
            // up for it: the edits open with START or AUTO.
            edit->setEnabled(false);
            m_Edits[s][c] = edit;
            grid->addWidget(edit, 0, 0, 1, 2);
            *firstLabels[s][c] = ResultLabel(colour);
            // OFFSET_1 shows the two levels Apply reads, MIN and MAX; the other sections show one
            // pixel value.
            if (s == Offset1) {
                grid->addWidget(new QLabel("MIN", colour), 1, 0);
                grid->addWidget(*firstLabels[s][c], 1, 1);
                *maxLabels[c] = ResultLabel(colour);
                grid->addWidget(new QLabel("MAX", colour), 2, 0);
                grid->addWidget(*maxLabels[c], 2, 1);
            } else {
                grid->addWidget(*firstLabels[s][c], 1, 0, 1, 2);
            }
            layout->addWidget(colour);
            const auto section = static_cast<Section>(s);
            const auto col = static_cast<Colour>(c);
            // Section and colour are fixed per connection, so every change, typed or set by code,
            // ends in ValueChanged for that edit; code that sets values either holds m_Busy or
            // blocks the signal.
            connect(edit, &QSpinBox::valueChanged, this,
                    [this, section, col](int) { Guarded([&] { ValueChanged(section, col); }); });
        }
        top->addWidget(frame);
    }
    cwnRedOffset1 = m_Edits[Offset1][Red];
    cwnGreenOffset1 = m_Edits[Offset1][Green];
    cwnBlueOffset1 = m_Edits[Offset1][Blue];
    cwnRedOffset2 = m_Edits[Offset2][Red];
    cwnGreenOffset2 = m_Edits[Offset2][Green];
    cwnBlueOffset2 = m_Edits[Offset2][Blue];
    cwnRedGain = m_Edits[Gain][Red];
    cwnGreenGain = m_Edits[Gain][Green];
    cwnBlueGain = m_Edits[Gain][Blue];

    lblVersion = new QLabel("version 2.2", this);
    top->addWidget(lblVersion);

    // Every button runs its handler inside Guarded, so a failure ends in a message box rather than
    // leaving the slot.
    connect(cmdOffset1Start, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdOffset1Start_Click(); }); });
    connect(cmdOffset2Start, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdOffset2Start_Click(); }); });
    connect(cmdGainStart, &QPushButton::clicked, this, [this] { Guarded([this] { cmdGainStart_Click(); }); });
    connect(cmdOffset1Auto, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdOffset1Auto_Click(); }); });
    connect(cmdOffset2Auto, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdOffset2Auto_Click(); }); });
    connect(cmdGainAuto, &QPushButton::clicked, this, [this] { Guarded([this] { cmdGainAuto_Click(); }); });
    connect(cmdOffset1Save, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdOffset1Save_Click(); }); });
    connect(cmdOffset2Save, &QPushButton::clicked, this,
            [this] { Guarded([this] { cmdOffset2Save_Click(); }); });
    connect(cmdGainSave, &QPushButton::clicked, this, [this] { Guarded([this] { cmdGainSave_Click(); }); });
}

// ---------------------------------------------------------------------------------------------
// Host interface

void LunetraCtl::EnableFields() {
    // Opens only the START and AUTO buttons and the pixel edits; the section edits and SAVE
    // buttons wait for START or AUTO.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOffset1Start, cmdOffset2Start, cmdGainStart,
                                                      cmdOffset1Auto, cmdOffset2Auto, cmdGainAuto,
                                                      cwnOffsetHPix, cwnOffsetVPix, cwnGainHPix, cwnGainVPix})
        w->setEnabled(true);
}

// Closes the three sections and then everything EnableFields opens; the channel options stay as
// they are.
void LunetraCtl::DisableFields() {
    DisableOffset1Fields();
    DisableOffset2Fields();
    DisableGainFields();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdOffset1Start, cmdOffset2Start, cmdGainStart,
                                                      cmdOffset1Auto, cmdOffset2Auto, cmdGainAuto,
                                                      cwnOffsetHPix, cwnOffsetVPix, cwnGainHPix, cwnGainVPix})
        w->setEnabled(false);
}

// For a channel not yet selected, setChecked runs optChannel_Click, which calls Channel again; the
// option is then already checked, so the nested call only emits, and PropertyChanged comes twice.
// Selecting the channel already chosen leaves the letters as they are.
void LunetraCtl::Channel(std::int16_t New_Channel) {
    m_Channel = New_Channel;
    if (New_Channel != 0 && New_Channel != 1)
        throw LunetraError(kErrNoSuchElement,
                           "Control array element '" + QString::number(New_Channel) + "' doesn't exist");
    // Selecting another option runs its click, which sets the letters.
    optChannel[New_Channel]->setChecked(true);
    emit PropertyChanged("Channel");
}

void LunetraCtl::optChannel_Click(int index) {
    Channel(static_cast<std::int16_t>(index));
    // Channel 0 uses the letters "A" and "I", channel 1 "B" and "J"; the gain letter addresses the
    // gain and pixel position registers.
    m_GainLetter = index == 0 ? "I" : "J";
    m_ChannelLetter = index == 0 ? "A" : "B";
}

QString LunetraCtl::ChannelName(std::int16_t subscript) const {
    if (subscript != 0 && subscript != 1)
        throw LunetraError(kErrNoSuchElement,
                           "Control array element '" + QString::number(subscript) + "' doesn't exist");
    return optChannel[subscript]->text();
}

void LunetraCtl::ChannelName(std::int16_t subscript, const QString& New_ChannelName) {
    if (subscript != 0 && subscript != 1)
        throw LunetraError(kErrNoSuchElement,
                           "Control array element '" + QString::number(subscript) + "' doesn't exist");
    optChannel[subscript]->setText(New_ChannelName);
    emit PropertyChanged("ChannelName");
}

bool LunetraCtl::ChannelBEnabled() const {
    // isEnabledTo(this) reports the option's own setting, true even while this control or a parent
    // is disabled.
    return optChannel[1]->isEnabledTo(this);
}

void LunetraCtl::ChannelBEnabled(bool New_ChannelBEnabled) {
    optChannel[1]->setEnabled(New_ChannelBEnabled);
    emit PropertyChanged("ChannelBEnabled");
}

QVariantMap LunetraCtl::WriteProperties() const {
    QVariantMap bag;
    // Only values that differ from the defaults ReadProperties assumes are stored: channel 0,
    // "Channel A" and channel B enabled.
    if (m_Channel != 0)
        bag.insert("Channel", int(m_Channel));
    if (optChannel[0]->text() != "Channel A")
        bag.insert("ChannelName", optChannel[0]->text());
    if (!ChannelBEnabled())
        bag.insert("ChannelBEnabled", false);
    return bag;
}

void LunetraCtl::ReadProperties(const QVariantMap& bag) {
    // The stored channel is taken as a number only; hosts keep channel 0 in their forms.
    m_Channel = static_cast<std::int16_t>(bag.value("Channel", 0).toInt());
    optChannel[1]->setEnabled(bag.value("ChannelBEnabled", true).toBool());
    optChannel[0]->setText(bag.value("ChannelName", QStringLiteral("Channel A")).toString());
}

void LunetraCtl::SetMessageHandler(MessageHandler handler) {
    // Replaces the handler for every control; an empty function brings back the message box.
    Handler() = std::move(handler);
}

void LunetraCtl::ShowMessage(const QString& text, const QString& title) {
    if (Handler()) {
        Handler()(text, title);
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

// LunetraError is caught before std::exception, which it derives from; its number is shown in
// upper-case hexadecimal under its source as the title. An exception of any other type leaves the
// slot.
void LunetraCtl::Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const LunetraProcedureEnded&) {
        // The host has said why already.
    } catch (const LunetraError& e) {
        ShowMessage(e.description() + "\r\n\r\nError Number:  0x" + QString::number(e.number(), 16).toUpper(),
                    e.source());
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()), "Lunetra");
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void LunetraCtl::Send(const QString& cmd, QString& results) {
    // Cleared first, so an end recorded outside this send is not thrown here. The end is copied
    // and cleared before it is thrown, so the next Send starts empty; results keeps its old text
    // when the slot writes nothing.
    m_Ended.reset();
    emit SendCmds(cmd, results);
    if (m_Ended) {
        const LunetraProcedureEnded ended = *m_Ended;
        m_Ended.reset();
        throw ended;
    }
}

void LunetraCtl::EndProcedure(std::int64_t number, const QString& description, bool boardAnswers) {
    // Takes effect when the running SendCmds returns; a second call during the same send replaces
    // the first.
    m_Ended.emplace(number, description, boardAnswers);
}

QString LunetraCtl::WriteCommand(const QString& letter, int address, const QString& data) const {
    const QString a = HexPadded(address, 4);
    // Example: letter "A", address 0x005B and data " 14" give " WGA 00 5B 14"; ReadCommand gives "
    // RGA 00 5B".
    return " WG" + letter + " " + a.left(2) + " " + a.right(2) + data;
}

QString LunetraCtl::ReadCommand(const QString& letter, int address) const {
    const QString a = HexPadded(address, 4);
    return " RG" + letter + " " + a.left(2) + " " + a.right(2);
}

namespace {
QString Byte(int value) {
    // Example: Byte(0x14) gives " 14"; a value above 0xFF keeps all its digits.
    return " " + HexPadded(value, 2);
}
QString Word(int value) {
    const QString w = HexPadded(value, 4);
    return " " + w.left(2) + " " + w.right(2);
}
// 0x1000 plus the horizontal pixel.
QString HorizontalWord(int value) {
    // Example: 400 is 0x190, giving "1190" and so " 11 90"; the largest grab value, 2048, gives "
    // 18 00".
    const QString w = "1" + HexPadded(value, 3);
    return " " + w.left(2) + " " + w.right(2);
}
} // namespace

void LunetraCtl::ReadTwice(const QString& cmd, QString& results) {
    {
        // The flag is true only while the first send runs and is restored even if that send
        // throws; results ends with the second reply.
        const QScopedValueRollback first(m_FirstReadOfPair, true);
        Send(cmd, results);
    }
    Send(cmd, results);
}

// reads runs while the caller has set the colour's gain to 0; on failure the gain is written back
// to 0x01FF and the first failure is rethrown, except after an end whose BoardAnswers is false,
// when no write is tried. On success the caller writes 0x01FF itself.
void LunetraCtl::AtZeroGain(Colour colour, const std::function<void()>& reads) {
    const auto restore = [&] {
        QString ignored;
        try {
            Send(WriteCommand(m_GainLetter, kGainReg[colour], Word(0x01FF)), ignored);
        } catch (const LunetraError&) {
            // The host has said this one; the caller hears of the failure that came first.
        }
    };
    try {
        reads();
    } catch (const LunetraProcedureEnded& e) {
        if (e.BoardAnswers())
            restore();
        throw;
    } catch (const LunetraError&) {
        restore();
        throw;
    }
}

QPushButton* LunetraCtl::SaveButton(Section section) const {
    return section == Offset1 ? cmdOffset1Save : section == Offset2 ? cmdOffset2Save : cmdGainSave;
}

// Closes the section's edits and SAVE; its START and AUTO stay open.
void LunetraCtl::DisableSection(Section section) {
    for (int c = 0; c < 3; ++c)
        Edit(section, static_cast<Colour>(c))->setEnabled(false);
    SaveButton(section)->setEnabled(false);
}

void LunetraCtl::DisableOffset1Fields() {
    DisableSection(Offset1);
}
void LunetraCtl::DisableOffset2Fields() {
    DisableSection(Offset2);
}
void LunetraCtl::DisableGainFields() {
    DisableSection(Gain);
}

// ---------------------------------------------------------------------------------------------
// START

void LunetraCtl::cmdOffset1Start_Click() {
    const WindowHourglass hourglass(window());
    try {
        // Only this section's edits may send while it is set up, and its red flags from AUTO are
        // cleared.
        DisableOffset2Fields();
        DisableGainFields();
        for (int c = 0; c < 3; ++c)
            Edit(Offset1, static_cast<Colour>(c))->SetBackColor(kButtonFace);
        // m_Busy holds through the reads below, so the values ReadOffset1Values sets reach no
        // Apply; it is released before the catch runs.
        const QScopedValueRollback busy(m_Busy, true);
        QString results;
        const QString& ch = m_ChannelLetter;
        // 0x5C, 0x64 and 0x60 are the OFFSET_2 registers of red, blue and green, so OFFSET_2 is
        // zeroed on every colour before OFFSET_1 is read.
        Send(WriteCommand(ch, 0x005C, Byte(0)), results);
        Send(WriteCommand(ch, 0x0064, Byte(0)), results);
        Send(WriteCommand(ch, 0x0060, Byte(0)), results);
        Send(WriteCommand(m_GainLetter, 0x008A, Word(0x0200)), results);
        Send(WriteCommand(ch, 0x0089, Byte(0)), results);
        Send(WriteCommand(ch, 0x008C, Byte(0)), results);
        Send(WriteCommand(ch, 0x0053, Byte(0x14)), results);
        Send(WriteCommand(ch, 0x0067, Byte(0x07)), results);
        Send(WriteCommand(ch, 0x0068, Byte(0)), results);
        Send(WriteCommand(ch, kSetupLast, Byte(0x18)), results);
        ReadOffset1Values();
    } catch (...) {
        // What the section shows was not (all) read or set up: nothing of it may be saved.
        DisableSection(Offset1);
        throw;
    }
}

void LunetraCtl::ReadOffset1Values() {
    const WindowHourglass hourglass(window());
    // SAVE opens before the reads; a failure in them is undone by the catch in
    // cmdOffset1Start_Click.
    cmdOffset1Save->setEnabled(true);
    QString results;
    for (int c = 0; c < 3; ++c) {
        ReadTwice(ReadCommand(m_ChannelLetter, kOffset1Reg[c]), results);
        LunetraNumEdit* edit = Edit(Offset1, static_cast<Colour>(c));
        edit->setEnabled(true);
        // The reply is cut at the edit's maximum: "7F" (127) shows as 63.
        edit->setValue(static_cast<int>(std::min<std::int64_t>(HexValue(results), edit->maximum())));
    }
}

void LunetraCtl::cmdOffset2Start_Click() {
    const WindowHourglass hourglass(window());
    try {
        DisableOffset1Fields();
        DisableGainFields();
        for (int c = 0; c < 3; ++c)
            Edit(Offset2, static_cast<Colour>(c))->SetBackColor(kButtonFace);
        const QScopedValueRollback busy(m_Busy, true);
        QString results;
        Send(WriteCommand(m_ChannelLetter, 0x0053, Byte(0x04)), results);
        Send(WriteCommand(m_ChannelLetter, 0x0067, Byte(0)), results);
        // The grabbed pixel comes from the OFFSET_2 Pixel Grab edits and is written with the gain
        // letter.
        Send(WriteCommand(m_GainLetter, kPixelH, HorizontalWord(cwnOffsetHPix->value())), results);
        Send(WriteCommand(m_GainLetter, kPixelV, Word(cwnOffsetVPix->value())), results);
        Send(WriteCommand(m_ChannelLetter, kSetupLast, Byte(0x18)), results);
        cmdOffset2Save->setEnabled(true);
        for (int c = 0; c < 3; ++c) {
            Edit(Offset2, static_cast<Colour>(c))->setEnabled(true);
            // Every colour starts at 80, with m_Busy still keeping these changes off the board.
            Edit(Offset2, static_cast<Colour>(c))->setValue(80);
        }
    } catch (...) {
        // What the section shows was not (all) read or set up: nothing of it may be saved.
        DisableSection(Offset2);
        throw;
    }
}

void LunetraCtl::cmdGainStart_Click() {
    const WindowHourglass hourglass(window());
    try {
        DisableOffset1Fields();
        DisableOffset2Fields();
        // GAIN uses kWindowColor here, where the other STARTs use kButtonFace.
        for (int c = 0; c < 3; ++c)
            Edit(Gain, static_cast<Colour>(c))->SetBackColor(kWindowColor);
        const QScopedValueRollback busy(m_Busy, true);
        QString results;
        Send(WriteCommand(m_GainLetter, kPixelH, HorizontalWord(cwnGainHPix->value())), results);
        Send(WriteCommand(m_GainLetter, kPixelV, Word(cwnGainVPix->value())), results);
        Send(WriteCommand(m_ChannelLetter, kSetupLast, Byte(0x18)), results);
        cmdGainSave->setEnabled(true);
        for (int c = 0; c < 3; ++c) {
            Edit(Gain, static_cast<Colour>(c))->setEnabled(true);
            // Every colour starts at 256, again without an Apply.
            Edit(Gain, static_cast<Colour>(c))->setValue(256);
        }
    } catch (...) {
        // What the section shows was not (all) read or set up: nothing of it may be saved.
        DisableSection(Gain);
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Per-colour apply

void LunetraCtl::ValueChanged(Section section, Colour colour) {
    // While START or a firmware run sets values, m_Busy keeps each change from being written back.
    if (m_Busy)
        return;
    Apply(section, colour);
}

void LunetraCtl::Apply(Section section, Colour colour) {
    const WindowHourglass hourglass(window());
    QString results;
    const int value = Edit(section, colour)->value();
    switch (section) {
    case Offset1: {
        QLabel* const mins[3] = {lblRedMin, lblGreenMin, lblBlueMin};
        QLabel* const maxs[3] = {lblRedMax, lblGreenMax, lblBlueMax};
        // Example: red at 0x2A on channel A sends " WGA 00 5B 2A".
        Send(WriteCommand(m_ChannelLetter, kOffset1Reg[colour], Byte(value)), results);
        Send(WriteCommand(m_GainLetter, kGainReg[colour], Word(0)), results);
        // MIN is read at gain 0 inside AtZeroGain, so a failing read still brings the gain back to
        // 0x01FF; the labels show the raw reply after "0x".
        AtZeroGain(colour, [&] {
            ReadTwice(ReadCommand(m_ChannelLetter, kLevelReg[colour]), results);
            mins[colour]->setText("0x" + results);
        });
        // MAX is read at gain 0x01FF, which also leaves the gain at that value.
        Send(WriteCommand(m_GainLetter, kGainReg[colour], Word(0x01FF)), results);
        ReadTwice(ReadCommand(m_ChannelLetter, kLevelReg[colour]), results);
        maxs[colour]->setText("0x" + results);
        break;
    }
    case Offset2: {
        QLabel* const labels[3] = {lblRedPixelVal1, lblGreenPixelVal1, lblBluePixelVal1};
        Send(WriteCommand(m_ChannelLetter, kOffset2Reg[colour], Byte(value)), results);
        if (colour == Red)
            Send(ReadCommand(m_ChannelLetter, kPixelReg[colour]), results);
        else
            ReadTwice(ReadCommand(m_ChannelLetter, kPixelReg[colour]), results);
        labels[colour]->setText("0x" + results);
        break;
    }
    case Gain: {
        QLabel* const labels[3] = {lblRedGainPixel, lblGreenGainPixel, lblBlueGainPixel};
        // The gain goes out as a word: 256 as " 01 00".
        Send(WriteCommand(m_GainLetter, kGainReg[colour], Word(value)), results);
        ReadTwice(ReadCommand(m_ChannelLetter, kPixelReg[colour]), results);
        labels[colour]->setText("0x" + results);
        break;
    }
    }
}

// ---------------------------------------------------------------------------------------------
// AUTO and SAVE

void LunetraCtl::cmdOffset1Auto_Click() {
    Auto(Offset1);
}
void LunetraCtl::cmdOffset2Auto_Click() {
    Auto(Offset2);
}
void LunetraCtl::cmdGainAuto_Click() {
    Auto(Gain);
}

void LunetraCtl::Auto(Section section) {
    // The other sections close and this one's flags clear before the firmware runs.
    for (int s = 0; s < 3; ++s)
        if (s != section)
            DisableSection(static_cast<Section>(s));
    for (int c = 0; c < 3; ++c)
        Edit(section, static_cast<Colour>(c))->SetBackColor(kWindowColor);
    switch (section) {
    case Offset1:
        FirmwareAutoOffset1();
        break;
    case Offset2:
        FirmwareAutoOffset2();
        break;
    case Gain:
        FirmwareAutoGain();
        break;
    }
    bool flagged = false;
    for (int c = 0; c < 3; ++c) {
        LunetraNumEdit* edit = Edit(section, static_cast<Colour>(c));
        // A value at or beyond a limit is flagged: for OFFSET_2, 64 and 101 are flagged while 65
        // and 100 pass.
        if (edit->value() <= kLimits[section].low || edit->value() >= kLimits[section].high) {
            edit->SetBackColor(kRed);
            flagged = true;
        }
    }
    // A flagged section neither opens SAVE nor saves; values all within limits are saved at once.
    if (flagged) {
        ShowMessage(QString(kAutoOpening[section]) +
                        "has been limited by the firmware.\r\n\r\nYou must calibrate this unit manually!",
                    "Lunetra");
        return;
    }
    SaveButton(section)->setEnabled(true);
    Save(section);
}

void LunetraCtl::FirmwareAutoOffset1() {
    FirmwareAuto(Offset1);
}
void LunetraCtl::FirmwareAutoOffset2() {
    FirmwareAuto(Offset2);
}
void LunetraCtl::FirmwareAutoGain() {
    FirmwareAuto(Gain);
}

void LunetraCtl::FirmwareAuto(Section section) {
    const WindowHourglass hourglass(window());
    const QScopedValueRollback busy(m_Busy, true);
    QString results;
    switch (section) {
    case Offset1:
        Send(" AO1" + m_ChannelLetter, results);
        break;
    case Offset2:
        // Example on channel A with the grab at 300 down and 400 across: " AO2A 300 400", the
        // vertical value first.
        Send(" AO2" + m_ChannelLetter + " " + cwnOffsetVPix->text() + " " + cwnOffsetHPix->text(), results);
        break;
    case Gain:
        Send(" AGN" + m_ChannelLetter + " " + cwnGainVPix->text() + " " + cwnGainHPix->text(), results);
        break;
    }
    // The reply's first three blank-separated fields are the red, green and blue values; m_Busy
    // keeps their setValue from reaching Apply.
    for (int c = 0; c < 3; ++c) {
        LunetraNumEdit* edit = Edit(section, static_cast<Colour>(c));
        // A value outside the edit's range is clamped; the limit test then flags it.
        edit->setValue(LeadingDecimal(Field(results, c + 1)));
        edit->setEnabled(true);
    }
}

void LunetraCtl::cmdOffset1Save_Click() {
    Save(Offset1);
}
void LunetraCtl::cmdOffset2Save_Click() {
    Save(Offset2);
}
void LunetraCtl::cmdGainSave_Click() {
    Save(Gain);
}

void LunetraCtl::Save(Section section) {
    QString results;
    const char* const words[3] = {" O1", " O2", " GN"};
    // Example: GAIN on channel A at 256 for each colour sends " GNA 01 00 01 00 01 00"; the offset
    // sections send one byte per colour.
    QString cmd = words[section] + m_ChannelLetter;
    for (int c = 0; c < 3; ++c) {
        const int value = Edit(section, static_cast<Colour>(c))->value();
        cmd += section == Gain ? Word(value) : Byte(value);
    }
    Send(cmd, results);
}

// ---------------------------------------------------------------------------------------------
// Software searches

void LunetraCtl::StoreResult(Section section, Colour colour, int value) {
    // The apply must run exactly once, whether or not the value changes, and its failure must
    // reach the search's caller rather than the toolkit: so the change event is held back and
    // the handler is run here.
    LunetraNumEdit* edit = Edit(section, colour);
    {
        // The blocker ends with this block, so the edit signals again before the handler runs.
        QSignalBlocker block(edit);
        edit->setValue(value);
    }
    // ValueChanged still checks m_Busy, so the apply is skipped while a caller holds it.
    ValueChanged(section, colour);
}

// For each colour, every candidate from 25 to 44 is written and the level is read once at gain 0
// and once at 0x01FF; the candidate with the smallest difference is applied.
void LunetraCtl::AutoAdjustOffset1() {
    const WindowHourglass hourglass(window());
    // One reply text for the whole search: a lost reply leaves the previous one in force.
    QString results;
    // chosen lives across colours: it is replaced only by a difference below 1000 and below every
    // earlier one of this colour, so ties keep the lower candidate.
    int chosen = 0;
    for (int c = 0; c < 3; ++c) {
        double smallest = 1000.0;
        for (int candidate = 25; candidate <= 44; ++candidate) {
            Send(WriteCommand(m_ChannelLetter, kOffset1Reg[c], Byte(candidate)), results);
            Send(WriteCommand(m_GainLetter, kGainReg[c], Word(0)), results);
            std::int64_t low = 0;
            AtZeroGain(static_cast<Colour>(c), [&] {
                Send(ReadCommand(m_ChannelLetter, kLevelReg[c]), results);
                // An overflowing level is thrown inside AtZeroGain, so the gain goes back to
                // 0x01FF before the error reaches the caller.
                low = Level(results);
            });
            Send(WriteCommand(m_GainLetter, kGainReg[c], Word(0x01FF)), results);
            Send(ReadCommand(m_ChannelLetter, kLevelReg[c]), results);
            const std::int64_t high = Level(results);
            const int difference = static_cast<int>(std::llabs(high - low));
            if (difference < smallest) {
                smallest = difference;
                chosen = candidate;
            }
        }
        StoreResult(Offset1, static_cast<Colour>(c), chosen);
    }
}

// For each colour, the OFFSET_2 value climbs from 80 while the pixel reads 0, stopping at 101,
// then falls while the pixel is not 0, stopping at 64; the value reached is applied.
void LunetraCtl::AutoAdjustOffset2() {
    const WindowHourglass hourglass(window());
    // One reply text for the whole search: a lost reply leaves the previous one in force.
    QString results;
    for (int c = 0; c < 3; ++c) {
        auto pixelAt = [&](int value) {
            Send(WriteCommand(m_ChannelLetter, kOffset2Reg[c], Byte(value)), results);
            Send(ReadCommand(m_ChannelLetter, kPixelReg[c]), results);
            const std::int64_t pixel = HexValue(results);
            // A pixel above 255 raises error 6 before the next command.
            if (pixel > 255)
                throw LunetraError(kErrOverflow, "Overflow");
            return static_cast<int>(pixel);
        };
        int value = 80;
        int pixel = 0;
        // Example: pixel 0 at 80 to 84 and not at 85 stops the climb at 85; the fall then reads 0
        // at 84 and keeps 84. If every value up to 101 reads 0, 101 is kept.
        for (;;) {
            pixel = pixelAt(value);
            if (value >= 101 || pixel != 0)
                break;
            ++value;
        }
        // The test comes before each step, so the lowest value reachable is 64.
        while (value >= 65 && pixel != 0) {
            --value;
            pixel = pixelAt(value);
        }
        StoreResult(Offset2, static_cast<Colour>(c), value);
    }
}
