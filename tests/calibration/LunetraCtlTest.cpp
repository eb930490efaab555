/*
 * Checks LunetraCtl, a calibration widget that reaches its device only through its SendCmds
 * signal: it emits a command text along with a reply text that the slot fills in. FakeHost wires
 * that signal with a direct connection, logs each command and the host form's cursor, and answers
 * from a register map or from an override. The tests drive the control through clicks, setValue,
 * typed keys and the auto-adjust searches. They compare the exact command sequence, the values and
 * colours of the edits, and the messages caught by the static handler that the fixture installs.
 */
#include "LunetraCtl.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>

// Lets gtest print QString values as quoted text in failure output.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A host that answers the control's commands from a table of register values. Writes store
// their data bytes, reads answer what the table holds for "letter hh ll"; `answer` may take
// any command first. It records every command and the host form's pointer at that moment.
class FakeHost {
  public:
    FakeHost() {
        form.resize(900, 700);
        auto* layout = new QVBoxLayout(&form);
        ctl = new LunetraCtl(&form);
        layout->addWidget(ctl);
        // The direct connection runs the lambda inside the emit, so a reply written to results is
        // already there when the control's emit returns.
        QObject::connect(
            ctl, &LunetraCtl::SendCmds, ctl,
            [this](const QString& cmd, QString& results) {
                sent << cmd;
                // Recorded per command so tests can check that every exchange happened under the
                // wait cursor.
                cursors.push_back(form.cursor().shape());
                // Without replying, results is left as the control passed it, which models a host
                // that gives no answer.
                if (!replying)
                    return;
                if (answer) {
                    if (std::optional<QString> r = answer(cmd)) {
                        results = *r;
                        return;
                    }
                }
                // For " RGA 00 5B", positions 1 and 2 hold "RG" and the key is the letter plus the
                // address, "A 00 5B". A write's data begins at position 11 and is stored without
                // blanks, so " WGI 00 8A 02 00" stores "0200". A read of an unknown key gives
                // "00".
                const QString word = cmd.mid(1, 2);
                const QString key = cmd.mid(3, 1) + cmd.mid(4, 6);
                if (word == "WG")
                    registers[key] = cmd.mid(11).remove(' ');
                else if (word == "RG")
                    results = registers.count(key) ? registers[key] : QString("00");
            },
            Qt::DirectConnection);
    }

    QWidget form;
    LunetraCtl* ctl;
    std::map<QString, QString> registers;
    // Consulted before the register table; returning std::nullopt falls back to the table.
    std::function<std::optional<QString>(const QString&)> answer;
    bool replying = true;
    QStringList sent;
    std::vector<Qt::CursorShape> cursors;
};

// The message handler is static on LunetraCtl, so the destructor clears it; otherwise it would
// keep capturing this fixture after the test ends.
class LunetraCtlTest : public ::testing::Test {
  protected:
    LunetraCtlTest() {
        LunetraCtl::SetMessageHandler([this](const QString& text, const QString& title) {
            messages << text;
            titles << title;
        });
    }
    ~LunetraCtlTest() override { LunetraCtl::SetMessageHandler(nullptr); }

    // Clears the log after enabling, so a test compares only the commands it triggers itself.
    void EnableAll() {
        host.ctl->EnableFields();
        host.sent.clear();
    }

    FakeHost host;
    QStringList messages;
    QStringList titles;
};

// Channel 0 uses letters A and I, and channel 1 uses B and J.
TEST_F(LunetraCtlTest, ChannelSelectionSwitchesLettersOnlyWhenTheOptionChanges) {
    LunetraCtl& c = *host.ctl;
    EXPECT_EQ(c.Channel(), 0);
    EXPECT_EQ(c.ChannelLetter(), "A");
    EXPECT_EQ(c.GainLetter(), "I");

    c.Channel(1);
    EXPECT_TRUE(c.optChannel[1]->isChecked());
    EXPECT_EQ(c.ChannelLetter(), "B");
    EXPECT_EQ(c.GainLetter(), "J");

    // Disabling option B leaves it chosen and its letters in force.
    c.ChannelBEnabled(false);
    EXPECT_FALSE(c.ChannelBEnabled());
    EXPECT_TRUE(c.optChannel[1]->isChecked());
    EXPECT_EQ(c.ChannelLetter(), "B");

    // The user's click on A switches back.
    c.optChannel[0]->click();
    EXPECT_EQ(c.Channel(), 0);
    EXPECT_EQ(c.ChannelLetter(), "A");
    EXPECT_EQ(c.GainLetter(), "I");

    // A channel that has no option is stored, then fails.
    try {
        c.Channel(2);
        ADD_FAILURE() << "no error";
    } catch (const LunetraError& e) {
        EXPECT_EQ(e.number(), 340);
    }
    EXPECT_EQ(c.Channel(), 2);
    EXPECT_EQ(c.ChannelLetter(), "A");
    EXPECT_THROW(c.ChannelName(2, "x"), LunetraError);
    EXPECT_THROW(c.ChannelName(-1), LunetraError);

    c.ChannelName(0, "INPUT");
    c.ChannelName(1, "Not Used");
    EXPECT_EQ(c.optChannel[0]->text(), "INPUT");
    EXPECT_EQ(c.ChannelName(1), "Not Used");
}

// Properties equal to their defaults are left out, so a fresh control writes an empty map.
TEST_F(LunetraCtlTest, PropertyBagKeepsOnlyWhatDiffersFromTheDefaults) {
    EXPECT_TRUE(host.ctl->WriteProperties().isEmpty());

    host.ctl->ChannelName(0, "INPUT");
    host.ctl->ChannelBEnabled(false);
    const QVariantMap bag = host.ctl->WriteProperties();
    EXPECT_EQ(bag.size(), 2);
    EXPECT_EQ(bag.value("ChannelName").toString(), "INPUT");
    EXPECT_FALSE(bag.value("ChannelBEnabled").toBool());

    // A second control, apart from the host, so that reading properties starts from defaults.
    LunetraCtl other;
    other.ReadProperties(QVariantMap{{"Channel", 1}, {"ChannelName", "INPUT"}, {"ChannelBEnabled", false}});
    EXPECT_EQ(other.Channel(), 1);
    EXPECT_EQ(other.ChannelName(0), "INPUT");
    EXPECT_FALSE(other.ChannelBEnabled());
    // The stored number is taken without selecting its option.
    EXPECT_TRUE(other.optChannel[0]->isChecked());
    EXPECT_EQ(other.ChannelLetter(), "A");
}

TEST_F(LunetraCtlTest, EnableAndDisableFields) {
    LunetraCtl& c = *host.ctl;
    EXPECT_FALSE(c.cwnGreenOffset2->isEnabled()); // value edits open with their section
    EXPECT_FALSE(c.cmdOffset1Save->isEnabled());
    c.DisableFields();
    for (QWidget* w :
         std::initializer_list<QWidget*>{c.cmdOffset1Start, c.cmdGainAuto, c.cwnOffsetHPix, c.cwnGainVPix,
                                         c.cwnRedOffset1, c.cwnBlueGain, c.cmdOffset2Save})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    c.EnableFields();
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.cmdOffset1Start, c.cmdOffset2Start, c.cmdGainStart, c.cmdOffset1Auto, c.cmdOffset2Auto,
             c.cmdGainAuto, c.cwnOffsetHPix, c.cwnOffsetVPix, c.cwnGainHPix, c.cwnGainVPix})
        EXPECT_TRUE(w->isEnabled());
    // Value edits and SAVE buttons keep their state.
    EXPECT_FALSE(c.cwnRedOffset1->isEnabled());
    EXPECT_FALSE(c.cmdGainSave->isEnabled());
}

// Ten setup writes are followed by two reads of each colour's register. Replies are read as hex
// with blanks and either case allowed (" 1d " gives 0x1D), and text that starts with no hex digit
// gives 0. Only the offset-1 section opens, and the others close.
TEST_F(LunetraCtlTest, Offset1StartSetsUpReadsBackAndWritesNothingBack) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    host.registers = {{"A 00 5B", "1C"}, {"A 00 5F", " 1d "}, {"A 00 63", "G1"}};
    c.cmdGainStart->click(); // makes the gain section usable first
    host.sent.clear();
    host.cursors.clear();

    c.cmdOffset1Start->click();
    EXPECT_EQ(host.sent, QStringList({" WGA 00 5C 00", " WGA 00 64 00", " WGA 00 60 00", " WGI 00 8A 02 00",
                                      " WGA 00 89 00", " WGA 00 8C 00", " WGA 00 53 14", " WGA 00 67 07",
                                      " WGA 00 68 00", " WGA 01 FF 18", " RGA 00 5B", " RGA 00 5B",
                                      " RGA 00 5F", " RGA 00 5F", " RGA 00 63", " RGA 00 63"}));
    EXPECT_EQ(c.cwnRedOffset1->value(), 0x1C);
    EXPECT_EQ(c.cwnRedOffset1->text(), "0x1C");
    EXPECT_EQ(c.cwnGreenOffset1->value(), 0x1D);
    EXPECT_EQ(c.cwnBlueOffset1->value(), 0); // a reply that starts with no hexadecimal digit
    for (LunetraNumEdit* e : {c.cwnRedOffset1, c.cwnGreenOffset1, c.cwnBlueOffset1}) {
        EXPECT_TRUE(e->isEnabled());
        EXPECT_EQ(e->BackColor(), LunetraCtl::kButtonFace);
    }
    EXPECT_TRUE(c.cmdOffset1Save->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{c.cwnRedGain, c.cwnGreenGain, c.cwnBlueGain,
                                                      c.cmdGainSave, c.cwnRedOffset2, c.cmdOffset2Save})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(c.cmdGainStart->isEnabled());
    EXPECT_TRUE(c.cmdOffset2Auto->isEnabled());
    for (Qt::CursorShape shape : host.cursors)
        EXPECT_EQ(shape, Qt::WaitCursor);
    EXPECT_EQ(host.form.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(LunetraCtlTest, ApplyOfEachSectionWritesAndRefreshesItsReadings) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    c.cmdOffset1Start->click();
    host.registers["A 00 59"] = "3A";
    // Counts the reads of register 59, so the labels show which read of each pair the control
    // keeps: the second, L2 at gain 0 and L4 at gain 0x01FF.
    host.answer = [n = 0](const QString& cmd) mutable -> std::optional<QString> {
        if (cmd == " RGA 00 59")
            return QString("L%1").arg(++n);
        return std::nullopt;
    };
    host.sent.clear();
    c.cwnBlueOffset1->setValue(0x20);
    EXPECT_EQ(host.sent, QStringList({" WGA 00 63 20", " WGI 00 65 00 00", " RGA 00 59", " RGA 00 59",
                                      " WGI 00 65 01 FF", " RGA 00 59", " RGA 00 59"}));
    EXPECT_EQ(c.lblBlueMin->text(), "0xL2");
    EXPECT_EQ(c.lblBlueMax->text(), "0xL4");
    EXPECT_EQ(host.form.cursor().shape(), Qt::ArrowCursor);

    host.answer = nullptr;
    host.registers["A 00 C5"] = "7";
    c.cmdOffset2Start->click();
    host.sent.clear();
    c.cwnRedOffset2->setValue(81);
    // 81 is 0x51 and 79 is 0x4F. Offset 2 writes register 5C for red and 60 for green, each
    // followed by reads of that colour's pixel register.
    EXPECT_EQ(host.sent, QStringList({" WGA 00 5C 51", " RGA 00 C5"}));
    EXPECT_EQ(c.lblRedPixelVal1->text(), "0x7");
    host.sent.clear();
    c.cwnGreenOffset2->setValue(79);
    EXPECT_EQ(host.sent, QStringList({" WGA 00 60 4F", " RGA 00 C6", " RGA 00 C6"}));

    c.cmdGainStart->click();
    host.sent.clear();
    c.cwnRedGain->setValue(511);
    c.cwnGreenGain->setValue(0);
    // A gain of 511 goes out as the two bytes "01 FF", one command per value.
    EXPECT_EQ(host.sent, QStringList({" WGI 00 5D 01 FF", " RGA 00 C5", " RGA 00 C5", " WGI 00 61 00 00",
                                      " RGA 00 C6", " RGA 00 C6"}));
    EXPECT_EQ(c.cwnRedGain->text(), "0x1FF");

    // Channel B: offsets with B, gains with J.
    c.Channel(1);
    c.cmdOffset1Start->click();
    host.sent.clear();
    c.cwnRedOffset1->setValue(5);
    EXPECT_EQ(host.sent.mid(0, 2), QStringList({" WGB 00 5B 05", " WGJ 00 5D 00 00"}));
}

// The form must be shown so that the keys reach the focused edit.
TEST_F(LunetraCtlTest, TypedHexadecimalValueAppliesOnceWhenEntered) {
    LunetraCtl& c = *host.ctl;
    host.form.show();
    EnableAll();
    c.cmdGainStart->click();
    host.sent.clear();
    c.cwnGreenGain->setFocus();
    c.cwnGreenGain->selectAll();
    QTest::keyClicks(c.cwnGreenGain, "0x1a2");
    EXPECT_TRUE(host.sent.isEmpty()); // nothing while typing
    QTest::keyClick(c.cwnGreenGain, Qt::Key_Return);
    EXPECT_EQ(c.cwnGreenGain->value(), 0x1A2);
    EXPECT_EQ(c.cwnGreenGain->text(), "0x1A2");
    EXPECT_EQ(host.sent, QStringList({" WGI 00 61 01 A2", " RGA 00 C6", " RGA 00 C6"}));
}

// The start writes the pixel position as two bytes (a vertical position of 1024 becomes "04 00")
// and sets the edits to start values without writing them. The window colour marks those unwritten
// values, against the button face after a readback.
TEST_F(LunetraCtlTest, StartsSendThePixelPositionAndShowUnwrittenStartValues) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    c.cmdGainStart->click();
    EXPECT_EQ(host.sent, QStringList({" WGI 00 C1 11 90", " WGI 00 C3 01 2C", " WGA 01 FF 18"}));
    for (LunetraNumEdit* e : {c.cwnRedGain, c.cwnGreenGain, c.cwnBlueGain}) {
        EXPECT_EQ(e->value(), 256);
        EXPECT_EQ(e->BackColor(), LunetraCtl::kWindowColor);
    }
    EXPECT_TRUE(c.cmdGainSave->isEnabled());

    host.sent.clear();
    c.Channel(1);
    c.cwnOffsetHPix->setValue(1);
    c.cwnOffsetVPix->setValue(1024);
    c.cmdOffset2Start->click();
    EXPECT_EQ(host.sent, QStringList({" WGB 00 53 04", " WGB 00 67 00", " WGJ 00 C1 10 01",
                                      " WGJ 00 C3 04 00", " WGB 01 FF 18"}));
    EXPECT_EQ(c.cwnBlueOffset2->value(), 80);
    EXPECT_FALSE(c.cwnRedGain->isEnabled());
    EXPECT_FALSE(c.cmdGainSave->isEnabled());
}

// The firmware's reply is three decimal values; unflagged ones are saved as hex bytes ("24 30 43"
// gives " O1A 18 1E 2B"). Offset 1 passes 24 to 43, offset 2 passes 65 to 100, and gain passes 129
// to 303, each gain as two bytes. A value at either end is flagged red, and then a message appears
// and nothing is saved.
TEST_F(LunetraCtlTest, AutoFlagsValuesAtTheFirmwareLimitsAndSavesOtherwise) {
    struct Case {
        QPushButton* LunetraCtl::*button;
        QString reply;
        QString command;
        QString save;    // empty: flagged, nothing saved
        QString message; // the section's opening
        std::vector<bool> flagged;
    };
    const QString tail = "has been limited by the firmware.\r\n\r\nYou must calibrate this unit manually!";
    const std::vector<Case> cases = {
        {&LunetraCtl::cmdOffset1Auto, "24 30 43", " AO1A", " O1A 18 1E 2B", {}, {false, false, false}},
        {&LunetraCtl::cmdOffset1Auto,
         "23 30 44",
         " AO1A",
         {},
         "At least one of the OFFSET_1 values ",
         {true, false, true}},
        {&LunetraCtl::cmdOffset2Auto,
         "65 100 80",
         " AO2A 300 400",
         " O2A 41 64 50",
         {},
         {false, false, false}},
        {&LunetraCtl::cmdOffset2Auto,
         "64 101 80",
         " AO2A 300 400",
         {},
         "At least one of the OFFSET_2 values ",
         {true, true, false}},
        {&LunetraCtl::cmdGainAuto,
         "129 200 303",
         " AGNA 300 400",
         " GNA 00 81 00 C8 01 2F",
         {},
         {false, false, false}},
        {&LunetraCtl::cmdGainAuto,
         "128 304 200",
         " AGNA 300 400",
         {},
         "At least one of the Gain Normalization values ",
         {true, true, false}},
        // Two blanks give an empty second field.
        {&LunetraCtl::cmdOffset1Auto,
         "30  40",
         " AO1A",
         {},
         "At least one of the OFFSET_1 values ",
         {false, true, false}},
    };
    // Each case gets a fresh host, so the state left by one case cannot reach the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reply.toStdString());
        FakeHost fresh;
        fresh.ctl->EnableFields();
        messages.clear();
        fresh.answer = [&](const QString& cmd) -> std::optional<QString> {
            if (cmd == k.command)
                return k.reply;
            return std::nullopt;
        };
        QPushButton* button = fresh.ctl->*k.button;
        // Maps the clicked button to the row of edits and the save button that belong to its
        // section.
        const int section = button == fresh.ctl->cmdOffset1Auto   ? 0
                            : button == fresh.ctl->cmdOffset2Auto ? 1
                                                                  : 2;
        LunetraNumEdit* const edits[3][3] = {
            {fresh.ctl->cwnRedOffset1, fresh.ctl->cwnGreenOffset1, fresh.ctl->cwnBlueOffset1},
            {fresh.ctl->cwnRedOffset2, fresh.ctl->cwnGreenOffset2, fresh.ctl->cwnBlueOffset2},
            {fresh.ctl->cwnRedGain, fresh.ctl->cwnGreenGain, fresh.ctl->cwnBlueGain}};
        QPushButton* const saves[3] = {fresh.ctl->cmdOffset1Save, fresh.ctl->cmdOffset2Save,
                                       fresh.ctl->cmdGainSave};
        button->click();
        QStringList expected = {k.command};
        if (!k.save.isEmpty())
            expected << k.save;
        EXPECT_EQ(fresh.sent, expected); // the values set by the firmware are not written back
        for (int c = 0; c < 3; ++c) {
            EXPECT_TRUE(edits[section][c]->isEnabled());
            EXPECT_EQ(edits[section][c]->BackColor(),
                      k.flagged[c] ? LunetraCtl::kRed : LunetraCtl::kWindowColor);
        }
        if (k.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_TRUE(saves[section]->isEnabled());
        } else {
            EXPECT_EQ(messages, QStringList{k.message + tail});
            EXPECT_EQ(titles.value(0), "Lunetra");
            EXPECT_FALSE(saves[section]->isEnabled());
        }
        EXPECT_EQ(fresh.form.cursor().shape(), Qt::ArrowCursor);
    }
}

// On channel B the auto commands and their saves carry B: "30 31 32" is saved as " O1B 1E 1F 20".
TEST_F(LunetraCtlTest, ChannelBCarriesItsLettersInSavesAndFirmwareCommands) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    c.Channel(1);
    host.answer = [](const QString& cmd) -> std::optional<QString> {
        if (cmd.startsWith(" AO1"))
            return QString("30 31 32");
        if (cmd.startsWith(" AO2"))
            return QString("80 81 82");
        if (cmd.startsWith(" AGN"))
            return QString("256 257 258");
        return std::nullopt;
    };
    c.cmdOffset1Auto->click();
    c.cmdOffset2Auto->click();
    c.cmdGainAuto->click();
    EXPECT_EQ(host.sent, QStringList({" AO1B", " O1B 1E 1F 20", " AO2B 300 400", " O2B 50 51 52",
                                      " AGNB 300 400", " GNB 01 00 01 01 01 02"}));
    EXPECT_TRUE(messages.isEmpty());
}

// With no replies, the readings stay empty, so the labels show a bare "0x". Gain auto sees every
// value as 0, flags all three and shows one message without saving. A save forced by hand then
// writes those zeros.
TEST_F(LunetraCtlTest, AHostThatNeverRepliesGivesBarePrefixesAndZeroes) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    host.replying = false;
    c.cmdOffset1Start->click();
    c.cwnRedOffset1->setValue(3);
    EXPECT_EQ(c.lblRedMin->text(), "0x");
    EXPECT_EQ(c.lblRedMax->text(), "0x");

    c.cmdGainAuto->click();
    EXPECT_EQ(c.cwnRedGain->value(), 0);
    EXPECT_EQ(c.cwnBlueGain->BackColor(), LunetraCtl::kRed);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(host.sent.contains(" GNA 00 00 00 00 00 00"));

    c.cmdGainSave->setEnabled(true);
    host.sent.clear();
    c.cmdGainSave->click();
    EXPECT_EQ(host.sent, QStringList{" GNA 00 00 00 00 00 00"});
}

// Levels as a function of the offset candidate: the gain swing is |candidate - best|, and the
// minimum is reached at both `best` and `twin`.
class LevelBoard {
  public:
    // Tracks the last red offset written to 00 5B and whether gain 00 5D was set high. A read of
    // 00 57 gives 0x100 at low gain and 0x100 plus the swing at high gain, so the control's
    // high-minus-low difference equals the swing.
    LevelBoard(FakeHost& host, int best, int twin) {
        host.answer = [this, best, twin](const QString& cmd) -> std::optional<QString> {
            if (cmd.startsWith(" WG") && cmd.mid(5, 5) == "00 5B")
                offset = cmd.mid(11).toInt(nullptr, 16);
            if (cmd.startsWith(" WG") && cmd.mid(5, 5) == "00 5D")
                gainHigh = cmd.endsWith("01 FF");
            if (cmd == " RGA 00 57") {
                const int swing = std::min(std::abs(offset - best), std::abs(offset - twin));
                return QString::number(0x100 + (gainHigh ? swing : 0), 16);
            }
            return std::nullopt;
        };
    }
    int offset = 0;
    bool gainHigh = false;
};

// Both 30 and 35 swing 0, and the lower candidate, 30, wins.
TEST_F(LunetraCtlTest, Offset1SearchPicksTheLowestCandidateOfLeastSwingAndAppliesOnce) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    LevelBoard board(host, 30, 35);
    host.sent.clear();
    c.AutoAdjustOffset1();
    EXPECT_EQ(c.cwnRedOffset1->value(), 30);
    // 20 candidates of 5 commands, then the apply of red (7 commands), for each colour.
    EXPECT_EQ(host.sent.size(), 3 * (100 + 7));
    // Candidates start at 0x19 = 25 and run 20 times. Each writes the offset and then reads the
    // level at gain 0 and at gain 0x01FF.
    EXPECT_EQ(host.sent.mid(0, 5), QStringList({" WGA 00 5B 19", " WGI 00 5D 00 00", " RGA 00 57",
                                                " WGI 00 5D 01 FF", " RGA 00 57"}));
    EXPECT_EQ(host.sent.mid(100, 7),
              QStringList({" WGA 00 5B 1E", " WGI 00 5D 00 00", " RGA 00 57", " RGA 00 57",
                           " WGI 00 5D 01 FF", " RGA 00 57", " RGA 00 57"}));
    // After the apply at 30, the high read is 0x100 + 0.
    EXPECT_EQ(c.lblRedMax->text(), "0x100");
    // Green and blue levels are not modelled: every reading "00", all swings 0, 25 wins.
    EXPECT_EQ(c.cwnGreenOffset1->value(), 25);
    EXPECT_EQ(host.form.cursor().shape(), Qt::ArrowCursor);

    // The edit already holding the result: its apply still runs, once.
    host.sent.clear();
    c.AutoAdjustOffset1();
    EXPECT_EQ(host.sent.size(), 3 * (100 + 7));
    EXPECT_EQ(host.sent.mid(100, 1), QStringList{" WGA 00 5B 1E"});
}

TEST_F(LunetraCtlTest, Offset1SearchWithoutASmallSwingKeepsTheColourBeforesChoice) {
    // Red swings least at 30; green swings by 0x400 at every candidate, so no candidate beats
    // the starting 1000 and green takes red's 30.
    LevelBoard red(host, 30, 30);
    auto redAnswer = host.answer;
    bool gainHigh = false;
    host.answer = [&](const QString& cmd) -> std::optional<QString> {
        if (cmd.startsWith(" WGI 00 61"))
            gainHigh = cmd.endsWith("01 FF");
        if (cmd == " RGA 00 58")
            return QString(gainHigh ? "400" : "0");
        return redAnswer(cmd);
    };
    host.ctl->AutoAdjustOffset1();
    EXPECT_EQ(host.ctl->cwnRedOffset1->value(), 30);
    EXPECT_EQ(host.ctl->cwnGreenOffset1->value(), 30);
    EXPECT_EQ(host.ctl->cwnBlueOffset1->value(), 25);
}

// The search starts at 80. While the pixel reads 0 it rises, and at the first lit value it steps
// back one (lit at 91 gives 90). If 80 is already lit, it falls while lit down to 64. If nothing
// lights, it stops at 101.
TEST_F(LunetraCtlTest, Offset2SearchRisesToTheFirstLitPixelAndFallsBack) {
    struct Case {
        const char* label;
        std::function<int(int value, bool falling)> pixel;
        std::vector<int> written;
        int chosen;
    };
    std::vector<int> rise80to91, down80to64;
    for (int v = 80; v <= 91; ++v)
        rise80to91.push_back(v);
    rise80to91.push_back(90);
    for (int v = 80; v >= 64; --v)
        down80to64.push_back(v);
    std::vector<int> rise80to101;
    for (int v = 80; v <= 101; ++v)
        rise80to101.push_back(v);
    const std::vector<Case> cases = {
        {"lit from 91", [](int v, bool) { return v >= 91 ? 9 : 0; }, rise80to91, 90},
        {"lit all the way down", [](int, bool) { return 4; }, down80to64, 64},
        {"never lit", [](int, bool) { return 0; }, rise80to101, 101},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        FakeHost fresh;
        std::vector<int> written;
        int last = 0;
        fresh.answer = [&](const QString& cmd) -> std::optional<QString> {
            if (cmd.startsWith(" WGA 00 5C")) {
                last = cmd.mid(11).toInt(nullptr, 16);
                written.push_back(last);
            }
            if (cmd == " RGA 00 C5")
                return QString::number(k.pixel(last, false), 16);
            return std::nullopt;
        };
        fresh.ctl->AutoAdjustOffset2();
        // The last write is the apply of the stored result.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), k.chosen);
        written.pop_back();
        EXPECT_EQ(written, k.written);
        EXPECT_EQ(fresh.ctl->cwnRedOffset2->value(), k.chosen);
        EXPECT_EQ(fresh.form.cursor().shape(), Qt::ArrowCursor);
    }
}

// A host that loses some replies leaves the search's one reply text as it was, so the search
// reads the last reply it got, also across candidates and colours.
TEST_F(LunetraCtlTest, SearchesReuseTheLastReplyWhenAnExchangeFails) {
    {
        // Candidate 25 gives levels 10 and 30; every later low read is lost and reads the 30
        // of the high read before it: a swing of 0 at 26, which wins over 0x20 at 25.
        LunetraCtl ctl;
        // Reads 1 and 2 give 10 and 30, so candidate 25 swings 0x20. Later odd reads get no answer
        // and keep the 30 before them, while even reads up to the 40th answer 30, so 26 swings 0.
        int levelReads = 0;
        QObject::connect(
            &ctl, &LunetraCtl::SendCmds, &ctl,
            [&](const QString& cmd, QString& results) {
                if (cmd != " RGA 00 57")
                    return;
                ++levelReads;
                if (levelReads == 1)
                    results = "10";
                else if (levelReads % 2 == 0 && levelReads <= 40)
                    results = "30";
            },
            Qt::DirectConnection);
        ctl.AutoAdjustOffset1();
        EXPECT_EQ(ctl.cwnRedOffset1->value(), 26);
    }
    {
        // Red's pixel is lit everywhere; green's and blue's reads are all lost and keep red's
        // last reading, so they fall to 64 as red did instead of rising to 101.
        LunetraCtl ctl;
        QObject::connect(
            &ctl, &LunetraCtl::SendCmds, &ctl,
            [&](const QString& cmd, QString& results) {
                if (cmd == " RGA 00 C5")
                    results = "7";
            },
            Qt::DirectConnection);
        ctl.AutoAdjustOffset2();
        EXPECT_EQ(ctl.cwnRedOffset2->value(), 64);
        EXPECT_EQ(ctl.cwnGreenOffset2->value(), 64);
        EXPECT_EQ(ctl.cwnBlueOffset2->value(), 64);
    }
}

// A reply of 0x100 at green overflows a byte and raises error 6. The wait cursor is still taken
// down, and red's result from before the failure stays.
TEST_F(LunetraCtlTest, SearchOverflowRestoresThePointerAndReachesTheHost) {
    host.answer = [](const QString& cmd) -> std::optional<QString> {
        if (cmd == " RGA 00 C6")
            return QString("100"); // 256 is no byte
        return std::nullopt;
    };
    try {
        host.ctl->AutoAdjustOffset2();
        ADD_FAILURE() << "no error";
    } catch (const LunetraError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(host.form.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(host.ctl->cwnRedOffset2->value(), 101); // red was done before green failed

    host.answer = [](const QString& cmd) -> std::optional<QString> {
        if (cmd == " RGA 00 57")
            return QString("8000");
        return std::nullopt;
    };
    host.sent.clear();
    EXPECT_THROW(host.ctl->AutoAdjustOffset1(), LunetraError);
    EXPECT_EQ(host.form.cursor().shape(), Qt::ArrowCursor);
    // The low level out of range stops the search at its read, with the gain put back first.
    EXPECT_EQ(host.sent,
              QStringList({" WGA 00 5B 19", " WGI 00 5D 00 00", " RGA 00 57", " WGI 00 5D 01 FF"}));
}

// The host learns which read is the first of a pair (its reply is never used). A procedure the
// host ends at a read at gain 0 puts the gain register back to 0x01FF first when the board still
// answers, and sends nothing more when the line is in doubt.
TEST_F(LunetraCtlTest, FirstReadsOfPairsAreMarkedAndNoEndLeavesTheGainAtZero) {
    LunetraCtl& c = *host.ctl;
    EnableAll();
    QStringList firsts;
    host.answer = [&](const QString& cmd) -> std::optional<QString> {
        // FirstReadOfPair is checked while the command is being sent, so only commands sent during
        // a first read are collected.
        if (c.FirstReadOfPair())
            firsts << cmd;
        return std::nullopt;
    };
    c.cmdOffset1Start->click();
    EXPECT_EQ(firsts, QStringList({" RGA 00 5B", " RGA 00 5F", " RGA 00 63"}));
    firsts.clear();
    c.cwnRedOffset1->setValue(0x20);
    c.cmdOffset2Start->click();
    c.cwnRedOffset2->setValue(81);
    c.cwnGreenOffset2->setValue(81);
    c.cmdGainStart->click();
    c.cwnBlueGain->setValue(300);
    EXPECT_EQ(firsts, QStringList({" RGA 00 57", " RGA 00 57", " RGA 00 C6", " RGA 00 C7"}));
    host.answer = nullptr;
    host.ctl->AutoAdjustOffset1();
    // After a search ends, the flag is clear again.
    EXPECT_FALSE(c.FirstReadOfPair());

    for (const bool boardAnswers : {true, false}) {
        SCOPED_TRACE(boardAnswers ? "refused" : "in doubt");
        c.cmdOffset1Start->click();
        // Ends the procedure at the second read of the pair at gain 0, which leaves the gain
        // register at zero unless the control writes it back.
        host.answer = [&, reads = 0](const QString& cmd) mutable -> std::optional<QString> {
            if (cmd == " RGA 00 57" && ++reads == 2)
                c.EndProcedure(0x80040005, "refused", boardAnswers);
            return std::nullopt;
        };
        host.sent.clear();
        messages.clear();
        // The value differs between passes, so each setValue is a change that starts the apply.
        c.cwnRedOffset1->setValue(0x21 + boardAnswers);
        QStringList expected = {
            QString(" WGA 00 5B %1").arg(0x21 + boardAnswers, 2, 16, QChar('0')).toUpper(),
            " WGI 00 5D 00 00", " RGA 00 57", " RGA 00 57"};
        if (boardAnswers)
            expected << " WGI 00 5D 01 FF";
        EXPECT_EQ(host.sent, expected);
        EXPECT_TRUE(messages.isEmpty()) << "the host has said it";
        host.answer = nullptr;
    }
}

} // namespace
