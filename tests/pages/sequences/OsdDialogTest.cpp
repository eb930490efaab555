#include "SequenceFixture.h"

#include "engine/FontTable.h"
#include "engine/GenerateCommands.h"
#include "pages/output/PositioningBox.h"
#include "pages/sequences/frmOSD.h"
#include "platform/InstrumentControls.h"
#include "support/CoreTestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <functional>

using namespace zr4;
using namespace zr4::test;

namespace {

// The refusal box's text up to the refused characters.
const char* const kOsdCharacters =
    "The board can show only these characters in an OSD message: the blank, the letters A to Z and a to z, the digits 0 to 9 and the signs ! \" # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \\ ] ^ _ ` { | } ~\r\rNot taken: ";

class OsdDialogTest : public SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        Raster(1024, 768);
    }
    void Raster(int h, int v) {
        Window()->Moduleinfo.OutputHActive(0, std::to_string(h));
        Window()->Moduleinfo.OutputVActive(0, std::to_string(v));
    }
    std::unique_ptr<frmOSD> Dialog() { return std::make_unique<frmOSD>(main.get()); }
    clsQYModuleProperties& M() { return Window()->Moduleinfo; }

    // The colour of a preview pixel as red + 256 x green + 65536 x blue.
    static std::int32_t Pixel(const frmOSD& d, int k, int x, int y) {
        const QRgb c = d.PreviewImage(k).pixel(x, y);
        return qRed(c) + 256 * qGreen(c) + 65536 * qBlue(c);
    }
    // Whether glyph pixel (P, R) of a character is set in the board's font.
    static bool FontPixel(int code, int row, int P) { return (FontRow(code, row) >> (11 - P)) & 1; }
};

TEST_F(OsdDialogTest, StoredScalesLandOnTheFourEntriesAndSizeTheBox) {
    const std::pair<const char*, int> cases[] = {{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3},
                                                 {"0", 3}, {"", 3},  {"8", 3}, {"5", 0}};
    for (const auto& [stored, entry] : cases) {
        M().OSDScale(1, stored);
        auto d = Dialog();
        EXPECT_EQ(d->cmbScale[1]->currentIndex(), entry) << stored;
        EXPECT_EQ(d->cwnOSDHSize[1]->Value(), 240 * (entry + 1));
        EXPECT_EQ(d->cwnOSDVSize[1]->Value(), 54 * (entry + 1));
        d->cmdOk->click();
        EXPECT_EQ(M().OSDScale(1), std::to_string(entry + 1));
        EXPECT_FALSE(Sequences().OSDChanged) << "no edit, no change";
    }
}

TEST_F(OsdDialogTest, ScalesBeyondSixteenBitsStillWrapIntoTheFourEntries) {
    const std::pair<const char*, int> cases[] = {{"32770", 1}, {"70000", 3}, {"-40000", 3}, {"1e9", 3}};
    for (const auto& [stored, entry] : cases) {
        M().OSDScale(0, stored);
        auto d = Dialog();
        EXPECT_EQ(d->cmbScale[0]->currentIndex(), entry) << stored;
    }
}

TEST_F(OsdDialogTest, LinesLongerThanTheBoxesLimitAreKeptWhole) {
    const std::string longLine = "ABCDEFGHIJKLMNOPQRSTUVWXY"; // 25 characters, from a file
    M().OSD3Message(2, longLine);
    auto d = Dialog();
    EXPECT_EQ(d->txtOSD[2][2]->text().toStdString(), longLine);
    d->cmdOk->click();
    EXPECT_EQ(M().OSD3Message(2), longLine);

    // Typing stops at 20 characters.
    auto e = Dialog();
    QLineEdit* box = e->txtOSD[0][0];
    box->setFocus();
    QTest::keyClicks(box, QString(25, 'x'));
    EXPECT_EQ(box->text(), QString(20, 'x'));
    // A paste keeps what fits.
    box->setText("ab");
    box->setCursorPosition(1);
    box->insert(QString(25, 'y'));
    QCoreApplication::processEvents(); // what fits goes in as an edit of its own
    EXPECT_EQ(box->text(), "a" + QString(18, 'y') + "b");
    // The long stored line can be shortened, and then grows no further than the limit.
    QLineEdit* stored = e->txtOSD[2][2];
    stored->setFocus();
    stored->end(false);
    QTest::keyClick(stored, Qt::Key_Backspace);
    QTest::keyClicks(stored, "12");
    EXPECT_EQ(stored->text().toStdString(), longLine.substr(0, 24));
}

TEST_F(OsdDialogTest, CenteredPlacesTheBoxAndFollowsItsPosition) {
    auto d = Dialog();
    PositioningBox* box = d->OSDPositioningBox[0];
    d->chkCentered[0]->setChecked(true);
    EXPECT_EQ(box->SubWindowHOffset(), 392);
    EXPECT_EQ(box->SubWindowVOffset(), 357);
    d->cmbScale[0]->setCurrentIndex(1);
    EXPECT_FALSE(d->chkCentered[0]->isChecked());
    d->chkCentered[0]->setChecked(true);
    EXPECT_EQ(box->SubWindowHOffset(), 272);
    EXPECT_EQ(box->SubWindowVOffset(), 330);

    // Unticking while still centred ticks it again; a move of one pixel clears it, back ticks it.
    d->chkCentered[0]->setChecked(false);
    EXPECT_TRUE(d->chkCentered[0]->isChecked());
    box->SubWindowHOffset(273);
    EXPECT_FALSE(d->chkCentered[0]->isChecked());
    box->SubWindowHOffset(272);
    EXPECT_TRUE(d->chkCentered[0]->isChecked());
    EXPECT_TRUE(d->DataChangedMark());

    d->cmdOk->click();
    EXPECT_EQ(M().OSDLeft(0), "272");
    EXPECT_EQ(M().OSDTop(0), "330");
    EXPECT_EQ(M().OSDScale(0), "2");
    EXPECT_TRUE(Sequences().OSDChanged);
}

TEST_F(OsdDialogTest, ALargerScalePullsTheBoxInsideTheRasterFirst) {
    M().OSDLeft(0, "700");
    auto d = Dialog();
    EXPECT_EQ(d->OSDPositioningBox[0]->SubWindowHOffset(), 700);
    d->cmbScale[0]->setCurrentIndex(1);
    EXPECT_EQ(d->OSDPositioningBox[0]->SubWindowHOffset(), 544);
    d.reset();

    // A box wider than the raster starts at its left edge; the load's own scale change pulls a
    // stored position in, and OK stores it so.
    Raster(400, 300);
    M().OSDScale(0, "2");
    M().OSDTop(0, "250");
    auto small = Dialog();
    EXPECT_EQ(small->OSDPositioningBox[0]->SubWindowHOffset(), 0);
    EXPECT_EQ(small->OSDPositioningBox[0]->SubWindowVOffset(), 300 - 108);
    small->cmdOk->click();
    EXPECT_EQ(M().OSDTop(0), "192");
    EXPECT_EQ(M().OSDLeft(0), "0");
}

TEST_F(OsdDialogTest, LinesAreShownWithoutTrailingBlanksAndStoredAsShown) {
    M().OSD2Message(0, "ab   ");
    M().OSD2Message(1, "    ");
    M().OSD2Message(2, "x\t");
    M().OSD1Message(3, "other channel");
    auto d = Dialog();
    EXPECT_EQ(d->txtOSD[1][0]->text(), "ab");
    EXPECT_EQ(d->txtOSD[1][1]->text(), "");
    EXPECT_EQ(d->txtOSD[1][2]->text(), "x\t");
    QString s = "  a b  ";
    EXPECT_EQ(frmOSD::RightTrim(s), "  a b");
    EXPECT_EQ(s, "  a b");
    d->cmdOk->click();
    EXPECT_EQ(M().OSD2Message(0), "ab");
    EXPECT_EQ(M().OSD2Message(1), "");
    EXPECT_EQ(M().OSD1Message(3), "other channel");
    EXPECT_FALSE(Window()->UnsavedData);
}

TEST_F(OsdDialogTest, OkStoresChangesAndCancelLeavesEverything) {
    Window()->SyncedWithBox(0, true);
    {
        auto d = Dialog();
        d->txtOSD[2][1]->setText("HELLO");
        d->ColourSlide(2, 1, 0)->SetValue(40);
        d->cmdCancel->click();
    }
    EXPECT_EQ(M().OSD3Message(1), "");
    EXPECT_EQ(M().OSDBackgroundRed(2), "0");
    EXPECT_TRUE(Window()->SyncedWithBox(0));
    EXPECT_FALSE(Sequences().OSDChanged);

    auto d = Dialog();
    // Checking and unchecking a flip box counts as a change.
    d->chkFlipOSDHorizontal->setChecked(true);
    d->chkFlipOSDHorizontal->setChecked(false);
    d->ColourField(2, 0, 1)->SetValue(17);
    EXPECT_EQ(d->ColourSlide(2, 0, 1)->Value(), 17);
    d->cmdOk->click();
    EXPECT_EQ(M().OSDForegroundGreen(2), "17");
    EXPECT_EQ(M().OSDFlipHorizontal(0), "0");
    EXPECT_FALSE(Window()->SyncedWithBox(0));
    EXPECT_TRUE(Sequences().OSDChanged);
}

TEST_F(OsdDialogTest, TheOlderBoardStyleShowsOneMessageAndTheEnableBox) {
    Window()->ZR4board = 1;
    M().OSD3Message(0, "kept");
    M().OSDEnabled(0, "1");
    auto d = Dialog();
    EXPECT_FALSE(d->chkEnabled->isHidden());
    EXPECT_TRUE(d->chkEnabled->isChecked());
    EXPECT_TRUE(d->SSTab1->isTabVisible(0));
    EXPECT_FALSE(d->SSTab1->isTabVisible(1));
    EXPECT_FALSE(d->SSTab1->isTabVisible(2));
    d->chkEnabled->setChecked(false);
    d->cmdOk->click();
    EXPECT_EQ(M().OSDEnabled(0), "0");
    EXPECT_EQ(M().OSD3Message(0), "kept");

    Window()->ZR4board = 0;
    M().OSDEnabled(0, "1");
    auto newer = Dialog();
    EXPECT_TRUE(newer->chkEnabled->isHidden());
    EXPECT_TRUE(newer->SSTab1->isTabVisible(2));
    newer->cmdOk->click();
    EXPECT_EQ(M().OSDEnabled(0), "1");
}

TEST_F(OsdDialogTest, PreviewDrawsTheLinesInTheBoardFontColoursAndFlips) {
    M().OSD1Message(0, "A");
    M().OSDForegroundRed(0, "255");
    M().OSDForegroundGreen(0, "255");
    M().OSDForegroundBlue(0, "255");
    auto d = Dialog();
    const std::int32_t white = 0xFFFFFF, black = 0;
    auto expected = [&](int code, int row, int P) { return FontPixel(code, row, P) ? white : black; };
    for (int R = 0; R < 18; ++R)
        for (int P = 0; P < 12; ++P) {
            ASSERT_EQ(Pixel(*d, 0, P, R), expected('A', R, P)) << R << "," << P;
            // The line is padded with blanks; the empty lines are blanks too.
            ASSERT_EQ(Pixel(*d, 0, 12 + P, R), expected(' ', R, P));
            ASSERT_EQ(Pixel(*d, 0, 228 + P, 36 + R), expected(' ', R, P));
        }

    // A colour edit shows in the swatch at once and in the preview after a refresh.
    d->ColourSlide(0, 1, 2)->SetValue(255);
    EXPECT_EQ(d->GroupColour(0, 1), 0xFF0000);
    EXPECT_EQ(d->Swatch(0, 1)->palette().color(QPalette::Window), QColor(0, 0, 255));
    EXPECT_EQ(d->ColourField(0, 1, 2)->Value(), 255);
    EXPECT_TRUE(d->DataChangedMark());
    int unchanged = 0;
    for (int x = 0; x < 240; ++x)
        unchanged += Pixel(*d, 0, x, 53) == black;
    EXPECT_GT(unchanged, 0);

    // Both flips turn the picture by half a turn: the first character ends bottom right.
    d->chkFlipOSDHorizontal->setChecked(true);
    d->chkFlipOSDVertical->setChecked(true);
    d->cmdUpdatePreview[0]->click();
    const std::int32_t blue = 0xFF0000;
    for (int R = 0; R < 18; ++R)
        for (int P = 0; P < 12; ++P)
            ASSERT_EQ(Pixel(*d, 0, 239 - P, 53 - R), FontPixel('A', R, P) ? white : blue) << R << "," << P;

    // A stored character the board's font lacks is drawn as a blank and the rest still appears.
    M().OSD1Message(0, "\xc3\xa9"
                       "A");
    M().OSDBackgroundBlue(0, "255");
    auto e = Dialog();
    EXPECT_EQ(e->txtOSD[0][0]->text(), QString::fromUtf8("\u00e9A"));
    for (int R = 0; R < 18; ++R)
        for (int P = 0; P < 12; ++P) {
            ASSERT_EQ(Pixel(*e, 0, P, R), FontPixel(' ', R, P) ? white : blue);
            ASSERT_EQ(Pixel(*e, 0, 12 + P, R), FontPixel('A', R, P) ? white : blue);
        }
}

TEST_F(OsdDialogTest, ThePreviewIsStretchedIntoTheMessageBox) {
    M().OSDBackgroundGreen(1, "200");
    auto d = Dialog();
    d->show();
    d->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(d->CurrentTab(), 1);
    d->Timer1_Timer();
    const QImage& surface = *d->OSDPositioningBox[1]->SubWindowHDC();
    ASSERT_FALSE(surface.isNull());
    EXPECT_EQ(QColor(surface.pixel(surface.width() - 1, surface.height() - 1)), QColor(0, 200, 0));
}

TEST_F(OsdDialogTest, ToolTipsOfTheControls) {
    auto d = Dialog();
    EXPECT_EQ(d->txtOSD[2][1]->toolTip(), "Line 2 of the OSD3 message.  (20 characters maximum.)");
    EXPECT_EQ(d->ColourSlide(0, 0, 1)->toolTip(),
              "Green component of the color of the characters (foreground).");
    EXPECT_EQ(d->ColourField(1, 1, 2)->toolTip(), "Blue component of the color of the background.");
    EXPECT_EQ(d->OSDPositioningBox[0]->HOffsetToolTip(),
              "Position of the left edge of the OSD box (pixels).");
    EXPECT_EQ(d->chkCentered[2]->toolTip(), "The OSD message box is centered on the screen.");
    EXPECT_EQ(d->chkEnabled->toolTip(), "Show an OSD (On-Screen Display) when video is not detected.");
}

TEST_F(OsdDialogTest, ThePageOpensTheDialogWithItsFieldColour) {
    Window();
    frmVideoAction page(main.get());
    page.cwnGreen->SetValue(128);
    page.StoreSettings();
    frmVideoAction fresh(main.get());
    WithModals({[](QWidget* w) {
                   auto* d = qobject_cast<frmOSD*>(w);
                   ASSERT_NE(d, nullptr);
                   EXPECT_EQ(d->OSDPositioningBox[0]->MasterWindowColor(), ValueFromRgb(0, 128, 0));
                   d->txtOSD[0][0]->setText("HI");
                   d->cmdOk->click();
               }},
               [&] { fresh.cmdOSD->click(); });
    EXPECT_TRUE(fresh.DataChangedMark());
    EXPECT_FALSE(Sequences().OSDChanged);
    EXPECT_EQ(M().OSD1Message(0), "HI");
}

TEST_F(OsdDialogTest, AnOutputTooLargeForTheDialogIsReportedByThePage) {
    M().OutputHActive(0, "40000");
    frmVideoAction page(main.get());
    h.dialogs.Answer(MsgAnswer::OK);
    page.cmdOSD->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{"Overflow\r\n\r\nError Number:  0x6"});
    EXPECT_FALSE(page.DataChangedMark());
}

} // namespace

namespace {

TEST_F(OsdDialogTest, CharactersTheBoardCannotShowAreRefusedWhereTheyAreTypedOrPasted) {
    auto d = Dialog();
    QLineEdit* box = d->txtOSD[1][0];
    d->show();
    box->setFocus();
    const QString shown = kOsdCharacters;
    // Typed: the character is refused, the text typed around it is kept.
    h.dialogs.Answer(MsgAnswer::OK);
    for (QChar c : QString::fromUtf8("caf\u00e9 20\u00b0C")) { // typed key by key
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), "caf 20C");
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{shown + QString::fromUtf8("\"\u00e9\", \"\u00b0\". The rest of the text is kept.")});
    // Pasted: the same, with the control characters named.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    box->clear();
    box->insert(QString("a\tb") + QChar(0x13) + "c" + QChar(0x7f) + "d");
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), "abcd");
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            shown +
            "Tab, the control character 0x13, the control character 0x7F. The rest of the text is kept."});
    // A pasted emoji is one character (a surrogate pair in the text), named and taken out whole.
    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    box->clear();
    box->insert(QString::fromUtf8("a\U0001F600bc\U0001F600d"));
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), "abcd");
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{shown + QString::fromUtf8("\"\U0001F600\". The rest of the text is kept.")});
    // A paste that the line's 20 characters cut as well: the box says what the line kept.
    for (const QString& before : {QString(), QString("XY")}) {
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        box->setText(before);
        box->setCursorPosition(int(before.size()));
        box->insert(QString("abcdefghij\tklmnopqrstuvwxyz"));
        QCoreApplication::processEvents();
        const QString kept = (before + "abcdefghijklmnopqrstuvwxyz").left(20);
        EXPECT_EQ(box->text(), kept);
        EXPECT_EQ(h.dialogs.Messages(),
                  QStringList{shown +
                              "Tab, and what went beyond the 20 characters of the line. The line now "
                              "reads \"" +
                              kept + "\"."});
    }
    box->setText("abcd");
    // Every printable character is taken without a word, and what the dialog stores generates.
    h.dialogs.Clear();
    QString printable;
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        printable += QChar(c);
    for (int i = 0; i < 3; ++i) {
        d->txtOSD[2][i]->clear();
        d->txtOSD[2][i]->insert(printable.mid(i * 20, 20));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    d->cmdOk->click();
    EXPECT_EQ(M().OSD2Message(0), "abcd");
    EXPECT_EQ(M().OSD3Message(2), printable.mid(40, 20).toStdString());
    EXPECT_EQ(ErrorOf([&] { GenerateCommands(0, M(), false); }), 0);
}

// The line box's own handling of a drop.
auto DropEvent() {
    struct Box : QLineEdit {
        static auto Handler() { return &Box::dropEvent; }
    };
    return Box::Handler();
}

// A refused character changes nothing else, whichever way it comes in: the line, its selection
// and its undo steps stay as they were, and the box names the character. What else came with it
// goes in as an edit that one undo takes back.
TEST_F(OsdDialogTest, ARefusedCharacterLeavesTheLineItsSelectionAndItsUndoAsTheyWere) {
    const QString e = QString::fromUtf8("\u00e9");
    const QString refusedBox = QString(kOsdCharacters) + "\"" + e + "\". The rest of the text is kept.";
    for (const int style : {0, 1}) { // a 6.0 board, a 5.2 board
        Window()->ZR4board = style;
        M().OSD1Message(0, "HELLO WORLD");
        auto d = Dialog();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        QLineEdit* box = d->txtOSD[0][0];
        // Typed after a Tab has selected the whole line; an earlier edit stays undoable.
        box->setFocus(Qt::MouseFocusReason);
        box->end(false);
        QTest::keyClick(box, '!');
        ASSERT_EQ(box->text(), "HELLO WORLD!");
        d->txtOSD[0][1]->setFocus(Qt::TabFocusReason);
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(box->selectedText(), "HELLO WORLD!") << style;
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, e);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Eacute, Qt::NoModifier, e);
        QApplication::sendEvent(box, &release);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), "HELLO WORLD!") << style;
        EXPECT_EQ(box->selectedText(), "HELLO WORLD!") << style;
        EXPECT_EQ(h.dialogs.Messages(), QStringList{refusedBox}) << style;
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "HELLO WORLD") << style;

        // Pasted, committed by an input method or dropped over a double-clicked word.
        QPoint word(0, box->height() / 2); // inside "WORLD"
        while (word.x() < box->width() && box->cursorPositionAt(word) < 8)
            word.rx() += 1;
        const std::function<void(const QString&)> ways[] = {
            [&](const QString& text) {
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            },
            [&](const QString& text) {
                QInputMethodEvent commit;
                commit.setCommitString(text);
                QApplication::sendEvent(box, &commit);
            },
            [&](const QString& text) {
                QMimeData data;
                data.setText(text);
                QDropEvent drop(QPointF(word), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                // Handed to the box as the drag manager hands it over at the end of a drag.
                (box->*DropEvent())(&drop);
            },
        };
        int way = 0;
        for (const auto& put : ways) {
            ++way;
            QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, word);
            ASSERT_EQ(box->selectedText(), "WORLD") << style << way;
            h.dialogs.Clear();
            h.dialogs.Answer(MsgAnswer::OK);
            put(e);
            QCoreApplication::processEvents();
            EXPECT_EQ(box->text(), "HELLO WORLD") << style << way;
            if (way != 3) { // a drop moves the cursor to where it lands
                EXPECT_EQ(box->selectedText(), "WORLD") << style << way;
            }
            EXPECT_EQ(h.dialogs.Messages(), QStringList{refusedBox}) << style << way;
            // With more than the refused character: the rest replaces the word (a drop puts it
            // where it lands), and one undo brings the word back.
            QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, word);
            h.dialogs.Clear();
            h.dialogs.Answer(MsgAnswer::OK);
            put("B" + e + "YE");
            QCoreApplication::processEvents();
            EXPECT_EQ(box->text(), way == 3 ? "HELLO WOBYERLD" : "HELLO BYE") << style << way;
            EXPECT_EQ(h.dialogs.Messages(), QStringList{refusedBox}) << style << way;
            box->undo();
            EXPECT_EQ(box->text(), "HELLO WORLD") << style << way;
        }
        d->cmdOk->click();
        EXPECT_EQ(M().OSD1Message(0), "HELLO WORLD") << style;
    }
}

// An edit that takes nothing, however it comes, leaves the undo and the redo steps as they were:
// after Ctrl+Z the redo still brings the undone edit back. A full line takes nothing either.
TEST_F(OsdDialogTest, AnEditThatTakesNothingKeepsTheUndoAndRedoSteps) {
    const QString e = QString::fromUtf8("\u00e9");
    const QString refusedBox = QString(kOsdCharacters) + "\"" + e + "\". The rest of the text is kept.";
    const QString full = "HELLO WORLD 12345678"; // 20 characters
    M().OSD1Message(0, full.toStdString());
    auto d = Dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QLineEdit* box = d->txtOSD[0][0];
    box->setFocus(Qt::MouseFocusReason);
    const QPoint end(box->width() - 2, box->height() / 2);
    const auto pasteFromTheMenu = [&](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, end, box->mapToGlobal(end));
        QApplication::sendEvent(box, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* paste = nullptr;
        for (QAction* item : menu->actions())
            if (item->text().startsWith("&Paste"))
                paste = item;
        ASSERT_NE(paste, nullptr);
        ASSERT_TRUE(paste->isEnabled());
        menu->close();
        paste->trigger();
    };
    const struct {
        const char* way;
        QString text;
        std::function<void(const QString&)> put;
    } cases[] = {
        {"typed", e,
         [&](const QString& text) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, text);
             QApplication::sendEvent(box, &press);
         }},
        {"typed into a full line", "x", [&](const QString& text) { QTest::keyClicks(box, text); }},
        {"pasted with the keys", e,
         [&](const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
         }},
        {"pasted from the context menu", e, pasteFromTheMenu},
        {"committed by an input method", e,
         [&](const QString& text) {
             QInputMethodEvent commit;
             commit.setCommitString(text);
             QApplication::sendEvent(box, &commit);
         }},
        {"dropped", e,
         [&](const QString& text) {
             QMimeData data;
             data.setText(text);
             QDropEvent drop(QPointF(end), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
             (box->*DropEvent())(&drop);
             EXPECT_FALSE(drop.isAccepted());
         }},
    };
    for (const auto& c : cases) {
        box->setText(full);
        box->end(false);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(box->text(), full) << c.way;
        ASSERT_TRUE(box->isRedoAvailable()) << c.way;
        box->end(false);
        h.dialogs.Clear();
        if (c.text == e)
            h.dialogs.Answer(MsgAnswer::OK);
        c.put(c.text);
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), full) << c.way;
        EXPECT_EQ(h.dialogs.Messages(), c.text == e ? QStringList{refusedBox} : QStringList{}) << c.way;
        EXPECT_TRUE(box->isRedoAvailable()) << c.way;
        QTest::keySequence(box, QKeySequence::Redo);
        EXPECT_EQ(box->text(), full.left(19)) << c.way;
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box->text(), full) << c.way;
    }
    // The menu's Paste still pastes what the line takes.
    box->setText("HI");
    box->end(false);
    pasteFromTheMenu("AB");
    EXPECT_EQ(box->text(), "HIAB");
}

// A drop that the line takes nothing of is refused, so that a source that moves its text on a
// drop keeps it; one taken in part is taken as a copy, so that the source keeps what the line
// refused; one taken whole is taken as the source offered it.
TEST_F(OsdDialogTest, ADropIsTakenAsMuchAsTheLineTakesIt) {
    const QString e = QString::fromUtf8("\u00e9");
    auto d = Dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QLineEdit* box = d->txtOSD[0][0];
    const QPoint end(box->width() - 2, box->height() / 2);
    const struct {
        QString line;
        QString dropped;
        bool accepted;
        Qt::DropAction action; // IgnoreAction: the action the source proposed
        QString after;
        bool refusedBox;
    } cases[] = {
        {"HELLO WORLD 12345678", "abc", false, Qt::IgnoreAction, "HELLO WORLD 12345678", false},
        {"HELLO WORLD 12345678", e, false, Qt::IgnoreAction, "HELLO WORLD 12345678", true},
        {"HELLO", e + e, false, Qt::IgnoreAction, "HELLO", true},
        {"HELLO WORLD 12345", "abcdef", true, Qt::CopyAction, "HELLO WORLD 12345abc", false},
        {"HELLO", "a" + e + "b", true, Qt::CopyAction, "HELLOab", true},
        {"HELLO", "abc", true, Qt::IgnoreAction, "HELLOabc", false},
    };
    for (const auto& c : cases) {
        const std::string name = (c.line + " + " + c.dropped).toStdString();
        box->setText(c.line);
        h.dialogs.Clear();
        if (c.refusedBox)
            h.dialogs.Answer(MsgAnswer::OK);
        QMimeData data;
        data.setText(c.dropped);
        QDropEvent drop(QPointF(end), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        (box->*DropEvent())(&drop);
        QCoreApplication::processEvents();
        EXPECT_EQ(drop.isAccepted(), c.accepted) << name;
        if (c.accepted) {
            EXPECT_EQ(drop.dropAction(), c.action == Qt::IgnoreAction ? drop.proposedAction() : c.action)
                << name;
        }
        EXPECT_EQ(box->text(), c.after) << name;
        EXPECT_EQ(h.dialogs.Messages().size(), c.refusedBox ? 1 : 0) << name;
        EXPECT_TRUE(h.dialogs.AllAnswered()) << name;
    }
}

// Under X the dragging program takes its result from the answers to the drag's moves, not from
// the drop: the line answers them as its drop will be taken. A drag of text that the line takes
// nothing of is ignored while it moves; one taken in part is a copy (or ignored, where the source
// can only move its text); one taken whole is answered as the source proposes it (here a move).
// A drag answered as ignored never drops: only a drop taken in part says what the line refused.
TEST_F(OsdDialogTest, ADragIsAnsweredWhileItMovesAsItsDropWillBeTaken) {
    const QString e = QString::fromUtf8("\u00e9");
    auto d = Dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QLineEdit* box = d->txtOSD[0][0];
    QWindow* window = d->windowHandle();
    const QPoint end = box->mapTo(d.get(), QPoint(box->width() - 2, box->height() / 2));
    const Qt::DropActions copyOrMove = Qt::CopyAction | Qt::MoveAction;
    const struct {
        QString line;
        QString dropped;
        Qt::DropActions offered;
        Qt::DropAction answer; // IgnoreAction: ignored
        QString after;
        bool refusedBox;
    } cases[] = {
        {"HELLO WORLD 12345678", "WORLD", copyOrMove, Qt::IgnoreAction, "HELLO WORLD 12345678", false},
        {"HELLO", e, copyOrMove, Qt::IgnoreAction, "HELLO", false},
        {"HELLO", e + "XY", copyOrMove, Qt::CopyAction, "HELLOXY", true},
        {"HELLO WORLD 12345", "abcdef", copyOrMove, Qt::CopyAction, "HELLO WORLD 12345abc", false},
        {"HELLO", e + "XY", Qt::MoveAction, Qt::IgnoreAction, "HELLO", false},
        {"HELLO", "abc", copyOrMove, Qt::MoveAction, "HELLOabc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.line + " + " + c.dropped).toStdString());
        box->setText(c.line);
        h.dialogs.Clear();
        if (c.refusedBox)
            h.dialogs.Answer(MsgAnswer::OK);
        QMimeData data;
        data.setText(c.dropped);
        // The drag enters the line and moves along it; Shift makes its proposal a move.
        for (const QPoint at : {end - QPoint(3, 0), end}) {
            const QPlatformDragQtResponse moving = QWindowSystemInterface::handleDrag(
                window, &data, at, c.offered, Qt::LeftButton, Qt::ShiftModifier);
            EXPECT_EQ(moving.isAccepted(), c.answer != Qt::IgnoreAction);
            EXPECT_EQ(moving.acceptedAction(), c.answer);
        }
        const QPlatformDropQtResponse dropped = QWindowSystemInterface::handleDrop(
            window, &data, end, c.offered, Qt::LeftButton, Qt::ShiftModifier);
        EXPECT_EQ(dropped.isAccepted(), c.answer != Qt::IgnoreAction);
        EXPECT_EQ(dropped.acceptedAction(), c.answer);
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), c.after);
        EXPECT_EQ(h.dialogs.Messages().size(), c.refusedBox ? 1 : 0);
        EXPECT_TRUE(h.dialogs.AllAnswered());
    }
}

// A stored line longer than the 20 characters of the box is edited within its own length: a
// character in it can be replaced, a shortened line grows no more, and the undo of a shortening
// brings the whole line back.
TEST_F(OsdDialogTest, ALongStoredLineIsEditedWithinItsLengthAndUndoneWhole) {
    const QString longLine = "ABCDEFGHIJKLMNOPQRSTUVWXY"; // 25 characters, from a file
    M().OSD2Message(1, longLine.toStdString());
    auto d = Dialog();
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QLineEdit* box = d->txtOSD[1][1];
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(box->text(), longLine);
    // Shortened at its end, then undone: the whole line is back.
    box->end(false);
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_EQ(box->text(), longLine.left(24));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), longLine);
    // After that undo the line takes edits as before: a character in its middle replaced by a
    // paste, which the board's characters limit too.
    box->setCursorPosition(10);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    h.dialogs.Answer(MsgAnswer::OK);
    QGuiApplication::clipboard()->setText("x" + QString::fromUtf8("\u00e9"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->text(), "ABCDEFGHIJxLMNOPQRSTUVWXY");
    EXPECT_EQ(h.dialogs.Messages().size(), 1);
    // And typed over a selected character.
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(box, "a");
    EXPECT_EQ(box->text(), "aBCDEFGHIJxLMNOPQRSTUVWXY");
    box->setCursorPosition(11);
    // One taken out in its middle: nothing typed goes in there, and the undo puts it back.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, "12");
    EXPECT_EQ(box->text(), "aBCDEFGHIJLMNOPQRSTUVWXY");
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "aBCDEFGHIJxLMNOPQRSTUVWXY");
    d->cmdOk->click();
    EXPECT_EQ(M().OSD2Message(1), "aBCDEFGHIJxLMNOPQRSTUVWXY");
}

TEST_F(OsdDialogTest, TheSizeShowsOnceInReadOnlyFields) {
    auto d = Dialog();
    d->show();
    for (int k = 0; k < 3; ++k) {
        PositioningBox* box = d->OSDPositioningBox[k];
        for (QWidget* w : std::initializer_list<QWidget*>{box->cwnCaptureHSize, box->cwnCaptureVSize,
                                                          box->lblSize, box->lblHSubSize, box->lblVSubSize})
            EXPECT_TRUE(w->isHidden()) << k;
        EXPECT_FALSE(box->cwnCaptureHOffset->isHidden());
        EXPECT_TRUE(d->cwnOSDHSize[k]->isReadOnly());
    }
    // Neither keys nor the wheel change a shown size.
    d->SSTab1->setCurrentIndex(0);
    CWNumEdit* size = d->cwnOSDHSize[0];
    const double width = size->Value();
    size->setFocus();
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown})
        QTest::keyClick(size, key);
    QWheelEvent wheel(QPointF(5, 5), size->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(size, &wheel);
    EXPECT_EQ(size->Value(), width);
}

} // namespace
