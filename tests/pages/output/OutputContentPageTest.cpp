/*
 * Exercises the "Scale and Position" output page of a connection window. It loads a channel's
 * module properties into the page's positioning boxes, checkboxes, colour controls and source
 * lists. Next or Previous stores the page's values back into `w->Moduleinfo`. `Timer1_Timer` draws
 * the preview surfaces. Most tests use `OutputContentPageTest`, which opens a board-less
 * connection and seeds channel 0. Each test must change `Moduleinfo` before calling `Load`,
 * because `Form_Load` reads the module only then. `OutputContentBoardTest` adds a simulated board,
 * so Apply and Restore really exchange commands.
 */
#include "shell/BoardWindowFixture.h"

#include "engine/GenerateCommands.h"
#include "engine/ProgramState.h"
#include "pages/output/PositioningBox.h"
#include "pages/output/frmOutputContent.h"
#include "platform/InstrumentControls.h"
#include "shell/clsToolTip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sys/stat.h>

using namespace zr4;
using namespace zr4::test;

namespace {

// Collects the combo's entries in list order, so a whole source list can be compared with one
// expected `QStringList`; an empty combo gives an empty list.
QStringList Items(const QComboBox* c) {
    QStringList out;
    for (int k = 0; k < c->count(); ++k)
        out << c->itemText(k);
    return out;
}

// Callers keep x and y inside the surface, taking the right edge from `width() - 1`.
QColor Pixel(QImage* surface, int x, int y) {
    return surface->pixelColor(x, y);
}

// A page built on a new connection window (no board) of a main window on scripted dialogs.
class OutputContentPageTest : public ShellTest {
  protected:
    // Seeds channel 0 so the page has known numbers: input A (index 0) is 640x480, input B (index
    // 1) is 800x600, output 0 is 1024x768, the area of interest is offset (10,20) and sized
    // 100x80, the scaled area is offset (30,40) and sized 300x200, and the window source is BGND.
    // Input-indexed properties use two slots per channel (A, then B); output-indexed ones use one.
    void SetUp() override {
        Build();
        main->mnuNewConnection_Click();
        w = main->ActiveConnection();
        // A fatal assertion in `SetUp` stops the test, so no test body runs with a null window.
        ASSERT_NE(w, nullptr);
        clsQYModuleProperties& m = w->Moduleinfo;
        m.InAName(0, "Camera");
        m.InBName(0, "Symbols");
        m.InputHActive(0, "640");
        m.InputVActive(0, "480");
        m.InputHActive(1, "800");
        m.InputVActive(1, "600");
        m.OutputHActive(0, "1024");
        m.OutputVActive(0, "768");
        m.AOIHOffset(0, "10");
        m.AOIVOffset(0, "20");
        m.AOIHSize(0, "100");
        m.AOIVSize(0, "80");
        m.ScaledAOIHOffset(0, "30");
        m.ScaledAOIVOffset(0, "40");
        m.ScaledAOIHSize(0, "300");
        m.ScaledAOIVSize(0, "200");
        m.PIPSource(0, "BGND");
    }
    // Destroys the page at the end of each test, before the fixture itself is torn down.
    void TearDown() override { page.reset(); }

    // Replaces any earlier page, destroying it, so a reference from an earlier `Load` must not be
    // used afterwards. `Form_Load` reads `w->Moduleinfo` at this moment, so module edits made
    // later reach the page only through another load.
    frmOutputContent& Load() {
        page = std::make_unique<frmOutputContent>(main.get());
        page->Form_Load();
        return *page;
    }

    // The connection whose `Moduleinfo` the page reads and writes; the page itself is built on
    // `main` and finds this window as the active connection.
    frmZR4ModuleWizard* w = nullptr;
    std::unique_ptr<frmOutputContent> page;
};

} // namespace

// Covers the whole round trip with no edits: every seeded value appears on the page, and Next
// writes back what was shown, with input B's areas forced.
TEST_F(OutputContentPageTest, LoadShowsTheModuleAndNextStoresItBack) {
    clsQYModuleProperties& m = w->Moduleinfo;
    m.FillRed(0, "12");
    m.FillGreen(0, "34");
    m.FillBlue(0, "56");
    m.BorderRed(0, "200");
    m.FlipHorizontal(0, "1");
    m.AOIHSize(1, "300");
    m.PIPHSize(0, "123.5");
    frmOutputContent& p = Load();

    EXPECT_EQ(p.windowTitle(), "Step #3:  Scale and Position");
    // `Canceled` reads true while the page is open; only a completed Next or Previous clears it.
    EXPECT_TRUE(w->Canceled);
    EXPECT_EQ(p.AOIPositioningBox[0]->MasterWindowHSize(), 640);
    EXPECT_EQ(p.AOIPositioningBox[0]->SubWindowHOffset(), 10);
    EXPECT_EQ(p.AOIPositioningBox[0]->SubWindowVSize(), 80);
    EXPECT_EQ(p.ScalePositioningBox[0]->SubWindowHSize(), 300);
    EXPECT_EQ(p.ScalePositioningBox[0]->SubWindowVOffset(), 40);
    EXPECT_EQ(p.AOIPositioningBox[0]->lblOffset->text(), "AOI Offset");
    EXPECT_EQ(p.ScalePositioningBox[0]->lblSize->text(), "Scaled AOI Size");
    EXPECT_TRUE(p.chkFlipHorizontal[0]->isChecked());
    EXPECT_EQ(p.AOIPositioningBox[0]->FlipSubHorizontal(), 1);
    EXPECT_FALSE(p.chkFullScreen[0]->isChecked());
    EXPECT_FALSE(p.chkWindow[0]->isChecked());
    // The colour controls index layers, not inputs: index 0 is the border and index 1 is input A's
    // fill, so `FillRed(0)` shows in `cwnRed[1]` and `BorderRed(0)` in `cwnRed[0]`.
    EXPECT_EQ(p.cwnRed[1]->Value(), 12);
    EXPECT_EQ(p.cwnBlue[1]->Value(), 56);
    EXPECT_EQ(p.pctColor[1]->BackColor(), ValueFromRgb(12, 34, 56));
    // Input A's fill colour also paints the master window of the first scaled box.
    EXPECT_EQ(p.ScalePositioningBox[0]->MasterWindowColor(), ValueFromRgb(12, 34, 56));
    EXPECT_EQ(p.cwnRed[0]->Value(), 200);
    // No main source was stored, so the page shows Mix. Background is missing from the main list
    // because the window source holds it.
    EXPECT_EQ(p.cmbMainSource->currentText(), "Mix");
    EXPECT_EQ(p.cmbPIPSource->currentText(), "Background");
    EXPECT_EQ(Items(p.cmbMainSource), QStringList({"Mix", "Symbology", "Border"}));
    EXPECT_EQ(Items(p.cmbPIPSource), QStringList({"Symbology", "Background", "Border", "None"}));
    // With no stored background source, input B is chosen, and the input labels name each input's
    // role.
    EXPECT_TRUE(p.optBackground[1]->isChecked());
    EXPECT_EQ(p.optBackground[0]->text(), "Camera");
    EXPECT_EQ(p.lblInput[0]->text(), "Camera (Symbology)");
    EXPECT_EQ(p.lblInput[1]->text(), "Symbols (Background)");
    EXPECT_FALSE(p.DataChangedMark()) << "loading alone never marks the data changed";
    // Input B's area is shown empty even though its stored width was 300, and Next stores it as 0
    // with a scaled size of 2.
    EXPECT_EQ(p.AOIPositioningBox[1]->SubWindowHSize(), 0) << "input B's area is empty on the page";
    EXPECT_TRUE(p.cmdApply->isEnabled());
    EXPECT_TRUE(p.cmdRestore->isEnabled());
    // Without a board connection, Save stays disabled while Apply and Restore are enabled.
    EXPECT_FALSE(p.cmdSave->isEnabled());

    // The flag is cleared first so the check after Next shows that leaving without edits does not
    // set it.
    w->UnsavedData = false;
    p.cmdNext->click();
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_FALSE(w->Canceled);
    EXPECT_FALSE(w->GoBack);
    EXPECT_FALSE(w->UnsavedData) << "leaving without edits does not mark the window's data";
    EXPECT_EQ(m.AOIHOffset(0), "10");
    EXPECT_EQ(m.AOIVSize(0), "80");
    EXPECT_EQ(m.ScaledAOIHSize(0), "300");
    EXPECT_EQ(m.FlipHorizontal(0), "1");
    EXPECT_EQ(m.FullScreen(0), "0");
    EXPECT_EQ(m.FillGreen(0), "34");
    EXPECT_EQ(m.BorderRed(0), "200");
    // A fractional picture-in-picture size passes through the page unchanged as text.
    EXPECT_EQ(m.PIPHSize(0), "123.5");
    EXPECT_EQ(m.BackGroundSource(0), "B");
    EXPECT_EQ(m.MainSource(0), "MIX");
    EXPECT_EQ(m.PIPSource(0), "BGND");
    EXPECT_EQ(m.AOIHSize(1), "0");
    EXPECT_EQ(m.AOIVSize(1), "0");
    EXPECT_EQ(m.ScaledAOIHSize(1), "2");
    EXPECT_EQ(m.ScaledAOIVSize(1), "2");
    EXPECT_TRUE(m.OutputContentValid(0));
}

// Seeds values the page must override or reject: Full-Screen overrides the stored area, the
// picture file is missing, input A is the background, and the window source equals the main one.
TEST_F(OutputContentPageTest, LoadEdgeCases) {
    clsQYModuleProperties& m = w->Moduleinfo;
    m.FullScreen(0, "1");
    m.ScaledAOIHSize(0, "400");
    m.ScaledAOIVSize(0, "300");
    m.AOIPictureFile(0, h.Path("gone.bmp").toStdString());
    m.BackGroundSource(0, "A");
    m.PIPSource(0, "MIX");
    frmOutputContent& p = Load();
    EXPECT_EQ(p.AOIPositioningBox[0]->SubWindowHOffset(), 0) << "Full-Screen takes the whole raster";
    EXPECT_EQ(p.AOIPositioningBox[0]->SubWindowHSize(), 640);
    EXPECT_EQ(p.AOIPositioningBox[0]->SubWindowVSize(), 480);
    EXPECT_EQ(p.picAOI[0], p.picDefault[0]) << "a missing picture file shows the built-in picture";
    EXPECT_EQ(p.AOIPositioningBox[0]->Image1->Picture(), p.picDefault[0]);
    EXPECT_TRUE(p.optBackground[0]->isChecked());
    EXPECT_EQ(p.lblInput[0]->text(), "Camera (Background)");
    // The main source shows Mix by default. Mix is then absent from the window list, so the stored
    // MIX cannot be selected.
    EXPECT_EQ(p.cmbPIPSource->currentIndex(), -1) << "the same source as the main one stays unselected";

    // Leaving asks; No keeps the page open with the settings already stored.
    h.dialogs.Answer(MsgAnswer::No);
    // The scripted answer No is consumed by the confirmation that Next shows; the page stays open
    // and `result()` is not Accepted.
    p.cmdNext->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_EQ(
        h.dialogs.Messages()[0],
        "The following errors were found:\r\n  -A window source for the output was not selected.\r\n\r\n\r\nContinue anyway?");
    EXPECT_NE(p.result(), QDialog::Accepted);
    EXPECT_TRUE(w->Canceled);
    // Next stores the settings before asking, so the unselected window source is already written
    // as an empty string.
    EXPECT_EQ(m.PIPSource(0), "");
    EXPECT_EQ(m.FullScreen(0), "1");
    EXPECT_EQ(m.AOIPictureFile(0), h.Path("gone.bmp").toStdString()) << "the path is kept";
    EXPECT_EQ(m.BackGroundSource(0), "A");

    h.dialogs.Answer(MsgAnswer::Yes);
    // Yes on the same question leaves through Previous, which sets `GoBack` and accepts the
    // dialog.
    p.cmdPrevious->click();
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_FALSE(w->Canceled);
    EXPECT_TRUE(w->GoBack);
}

// Full-Screen and Window are kept in step with the rectangles in both directions: ticking changes
// a rectangle, and editing a rectangle ticks or clears the box.
TEST_F(OutputContentPageTest, FullScreenAndWindowFollowTheRectangles) {
    frmOutputContent& p = Load();
    PositioningBox* aoi = p.AOIPositioningBox[0];
    PositioningBox* scale = p.ScalePositioningBox[0];

    // Ticking Full-Screen sets the area to input A's whole 640x480 raster and marks the page
    // changed.
    p.chkFullScreen[0]->setChecked(true);
    EXPECT_EQ(aoi->SubWindowHOffset(), 0);
    EXPECT_EQ(aoi->SubWindowVOffset(), 0);
    EXPECT_EQ(aoi->SubWindowHSize(), 640);
    EXPECT_EQ(aoi->SubWindowVSize(), 480);
    EXPECT_TRUE(p.DataChangedMark());
    p.chkFullScreen[0]->setChecked(false);
    EXPECT_TRUE(p.chkFullScreen[0]->isChecked()) << "cleared only by a smaller area";
    // Any size below the raster, here 639 against 640, clears Full-Screen.
    aoi->SubWindowHSize(639);
    EXPECT_FALSE(p.chkFullScreen[0]->isChecked());

    // Window copies the area into the scaled box, offsets first cleared.
    aoi->SubWindowHSize(100);
    aoi->SubWindowHOffset(50);
    // Window copies the area into the scaled box. The vertical size of 480 remains from the
    // earlier full-raster area.
    p.chkWindow[0]->setChecked(true);
    EXPECT_TRUE(p.chkWindow[0]->isChecked());
    EXPECT_EQ(scale->SubWindowHOffset(), 50);
    EXPECT_EQ(scale->SubWindowHSize(), 100);
    EXPECT_EQ(scale->SubWindowVSize(), 480);
    // A one-pixel difference between the rectangles clears Window, and restoring equality ticks it
    // again.
    scale->SubWindowVOffset(1);
    EXPECT_FALSE(p.chkWindow[0]->isChecked());
    p.chkWindow[0]->setChecked(false);
    scale->SubWindowVOffset(0);
    EXPECT_TRUE(p.chkWindow[0]->isChecked()) << "equal rectangles tick Window";
    p.chkWindow[0]->setChecked(false);
    EXPECT_TRUE(p.chkWindow[0]->isChecked()) << "unticking while equal ticks it again";
}

// The two source lists each leave out the other's current choice and take an entry back as soon as
// the other list releases it.
TEST_F(OutputContentPageTest, SourceListsExcludeEachOthersChoice) {
    frmOutputContent& p = Load();
    // None as window source returns Background to the main list and disables the window rectangle
    // with its edits.
    p.cmbPIPSource->setCurrentIndex(p.cmbPIPSource->findText("None"));
    EXPECT_EQ(Items(p.cmbMainSource), QStringList({"Mix", "Symbology", "Background", "Border"}));
    EXPECT_FALSE(p.WindowPositioningBox->SubWindowEnabled());
    EXPECT_FALSE(p.WindowPositioningBox->cwnCaptureHOffset->isEnabled());
    EXPECT_TRUE(p.DataChangedMark());

    // Switching the main source from Mix to Border puts Mix back into the window list and takes
    // Border out, while the window list keeps None.
    p.cmbMainSource->setCurrentIndex(p.cmbMainSource->findText("Border"));
    EXPECT_EQ(Items(p.cmbPIPSource), QStringList({"Mix", "Symbology", "Background", "None"}));
    EXPECT_EQ(p.cmbPIPSource->currentText(), "None");
    // Picking a real window source enables the rectangle again and removes Mix from the main list;
    // the main selection stays Border.
    p.cmbPIPSource->setCurrentIndex(p.cmbPIPSource->findText("Mix"));
    EXPECT_TRUE(p.WindowPositioningBox->SubWindowEnabled());
    EXPECT_EQ(Items(p.cmbMainSource), QStringList({"Symbology", "Background", "Border"}));
    EXPECT_EQ(p.cmbMainSource->currentText(), "Border");

    // A main "Border" fills the output preview with the border colour only.
    p.cwsRed[0]->SetValue(255);
    p.Timer1_Timer();
    EXPECT_EQ(p.WindowPositioningBox->MasterWindowColor(), ValueFromRgb(255, 0, 0));
    EXPECT_FALSE(p.WindowPositioningBox->Picture1->HasSurface());
}

// Each colour's numeric edit and slide update each other, and the swatch follows both.
TEST_F(OutputContentPageTest, ColourEditsAndSlidesMirrorEachOther) {
    frmOutputContent& p = Load();
    // Input A's fill (index 1) also recolours the first scaled box's master window and marks the
    // page changed.
    p.cwnRed[1]->SetValue(200);
    EXPECT_EQ(p.cwsRed[1]->Value(), 200);
    EXPECT_EQ(p.pctColor[1]->BackColor(), ValueFromRgb(200, 0, 0));
    EXPECT_EQ(p.ScalePositioningBox[0]->MasterWindowColor(), ValueFromRgb(200, 0, 0));
    EXPECT_TRUE(p.DataChangedMark());

    const std::uint32_t before = p.ScalePositioningBox[0]->MasterWindowColor();
    // Editing the border (index 0) changes its swatch but leaves both scaled boxes as they were;
    // box 1 stays black because input B's fill is zero.
    p.cwsGreen[0]->SetValue(99);
    EXPECT_EQ(p.cwnGreen[0]->Value(), 99);
    EXPECT_EQ(p.pctColor[0]->BackColor(), ValueFromRgb(0, 99, 0));
    EXPECT_EQ(p.ScalePositioningBox[0]->MasterWindowColor(), before) << "the border colour touches no box";
    EXPECT_EQ(p.ScalePositioningBox[1]->MasterWindowColor(), ValueFromRgb(0, 0, 0));
}

// An empty path answered to the open dialog acts as Cancel: the file and the built-in picture both
// stay.
TEST_F(OutputContentPageTest, OpenPictureCancelledChosenOrUnreadable) {
    frmOutputContent& p = Load();
    h.dialogs.AnswerOpen("");
    p.cmdOpenPicture[0]->click();
    EXPECT_EQ(p.PictureFile(0), "");
    EXPECT_EQ(p.picAOI[0], p.picDefault[0]);
    const auto& shown = h.dialogs.Transcript().back();
    EXPECT_EQ(shown.request.title, "Open Picture");
    EXPECT_EQ(shown.request.defaultExt, "bmp");
    EXPECT_EQ(
        shown.request.filter,
        "Bitmap files (*.bmp)|*.bmp|Graphics Interchange Format (*.gif)|*.gif|JPEG File Interchange Format (*.jpg,*.jpeg)|*.jpg;*.jpeg|All Picture Files|*.bmp;*.jpg;*.jpeg;*.gif|All files (*.*)|*.*");
    EXPECT_EQ(shown.request.filterIndex, 4) << "the dialog opens on \"All Picture Files\"";

    // A readable 40x30 bitmap is taken both as the page's picture and as the picture inside the
    // area box. The next dialog starts at that path.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = h.Path("red.bmp");
    ASSERT_TRUE(picture.save(path));
    h.dialogs.AnswerOpen(path);
    p.cmdOpenPicture[0]->click();
    EXPECT_EQ(p.PictureFile(0), path);
    EXPECT_EQ(p.picAOI[0].size(), QSize(40, 30));
    EXPECT_EQ(p.AOIPositioningBox[0]->Image1->Picture().size(), QSize(40, 30));
    EXPECT_FALSE(p.DataChangedMark()) << "a picture alone does not mark the page changed";
    h.dialogs.AnswerOpen("");
    p.cmdOpenPicture[0]->click();
    EXPECT_EQ(h.dialogs.Transcript().back().request.initialPath, path);

    // A file that cannot be decoded produces a message ending with an error number. The earlier
    // path and picture are kept.
    const QString junk = WriteFile("junk.bmp", "not a picture");
    h.dialogs.AnswerOpen(junk);
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdOpenPicture[0]->click();
    ASSERT_FALSE(h.dialogs.Messages().isEmpty());
    EXPECT_TRUE(h.dialogs.Messages().back().startsWith("Invalid picture"));
    EXPECT_TRUE(h.dialogs.Messages().back().endsWith("\r\n\r\nError Number:  0x1E1"));
    EXPECT_EQ(p.PictureFile(0), path) << "a file that is no picture is not taken";
    EXPECT_EQ(p.picAOI[0].size(), QSize(40, 30)) << "the pictures shown stay";

    // A pipe is refused at once rather than read without end.
    const QString fifo = h.Path("pipe.bmp");
    // `mkfifo` creates a named pipe. Opening it for reading with no writer would block, so the
    // page must reject it before reading, using the same message prefix.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    h.dialogs.AnswerOpen(fifo);
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdOpenPicture[0]->click();
    EXPECT_TRUE(h.dialogs.Messages().back().startsWith("Invalid picture: pipe.bmp"));
    EXPECT_EQ(p.PictureFile(0), path);

    // The stored picture is loaded with the page.
    p.cmdNext->click();
    EXPECT_EQ(w->Moduleinfo.AOIPictureFile(0), path.toStdString());
    Load();
    EXPECT_EQ(page->picAOI[0].size(), QSize(40, 30));
}

// The picture's path goes into the configuration's picture line: a name the command lines cannot
// hold (a control character other than Tab) is refused where it is chosen, not at every later
// Apply, save and download.
TEST_F(OutputContentPageTest, APictureNameWithAControlCharacterIsRefusedAtTheDialog) {
    // A valid picture is chosen first so each refused name can be checked to leave that path in
    // place.
    frmOutputContent& p = Load();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString kept = h.Path("red.bmp");
    ASSERT_TRUE(picture.save(kept, "BMP"));
    h.dialogs.AnswerOpen(kept);
    p.cmdOpenPicture[0]->click();
    ASSERT_EQ(p.PictureFile(0), kept);

    // `shown` is the name as the message prints it, with the control character replaced by a
    // space. A null `shown` means the name is accepted without a message.
    const struct {
        const char* name;
        const char* shown; // nothing: the name is taken
    } cases[] = {
        {"esc\x1b.bmp", "esc .bmp"},
        {"dc1\x11.bmp", "dc1 .bmp"},
        {"del\x7f.bmp", "del .bmp"},
        {"tab\t.bmp", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : c.name);
        const QString path = h.Path(c.name);
        ASSERT_TRUE(picture.save(path, "BMP"));
        // The transcript is cleared for each case, and an OK is queued only when a message is
        // expected, so an unexpected message shows up as a mismatch.
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(path);
        if (c.shown)
            h.dialogs.Answer(MsgAnswer::OK);
        p.cmdOpenPicture[0]->click();
        if (c.shown) {
            EXPECT_EQ(
                h.dialogs.Messages(),
                QStringList{
                    "The file name \"" + h.Path(c.shown) +
                    "\" holds a control character, which a configuration file cannot keep.  Rename the file or choose another one."});
            EXPECT_EQ(p.PictureFile(0), kept);
        } else {
            EXPECT_TRUE(h.dialogs.Messages().isEmpty());
            EXPECT_EQ(p.PictureFile(0), path);
        }
    }
    // What the page holds can be written as command lines.
    p.cmdNext->click();
    // After Next, the stored path must be writable by `GenerateCommands` for channel 0; a refused
    // name would have made it throw.
    EXPECT_NO_THROW(GenerateCommands(0, w->Moduleinfo, false));
}

// A stored path that cannot be read (no picture, gone, a directory) never stops the page: it
// opens on the built-in picture and keeps the path for the file.
TEST_F(OutputContentPageTest, AStoredPictureThatCannotBeReadOpensThePageOnTheBuiltInOne) {
    // The three stored paths are undecodable content, a missing file and the temporary directory
    // itself. None of them may produce a message or change the stored path.
    const QString junk = WriteFile("junk.bmp", "not a picture");
    for (const QString& stored : {junk, h.Path("gone.bmp"), h.Path("")}) {
        w->Moduleinfo.AOIPictureFile(0, stored.toStdString());
        frmOutputContent& p = Load();
        EXPECT_EQ(p.picAOI[0], p.picDefault[0]) << stored.toStdString();
        EXPECT_EQ(p.PictureFile(0), stored);
        p.cmdNext->click();
        EXPECT_FALSE(w->Canceled) << "the page opens and is left as usual";
        EXPECT_EQ(w->Moduleinfo.AOIPictureFile(0), stored.toStdString());
    }
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
}

// The page has no default button: Return in any numeric edit takes the value and presses nothing.
TEST_F(OutputContentPageTest, ReturnInAnEditPressesNoButton) {
    // The page is shown so focus and default-button handling behave as in real use.
    frmOutputContent& p = Load();
    p.show();
    for (QPushButton* b : p.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
    }
    PositioningBox* box = p.ScalePositioningBox[0];
    // Covers an edit in an area box, an edit in a scaled box and a colour edit. Each takes the
    // typed 12 on Return without triggering any button.
    for (CWNumEdit* e : {p.AOIPositioningBox[0]->cwnCaptureHOffset, box->cwnCaptureHSize, p.cwnRed[1]}) {
        e->setFocus();
        e->Editor()->setText("12");
        QTest::keyClick(e, Qt::Key_Return);
        EXPECT_EQ(e->Value(), 12);
    }
    // An empty transcript proves no open dialog and no message box came from the key presses.
    EXPECT_TRUE(h.dialogs.Transcript().empty()) << "no picture dialog, no message";
    EXPECT_TRUE(w->Canceled) << "the page is still open";
}

// A half-red, half-blue picture covering the whole raster makes it visible which part and
// orientation of the area the scaled preview copies.
TEST_F(OutputContentPageTest, ScaledPreviewTakesTheAreaFlippedFromScreenOrPicture) {
    clsQYModuleProperties& m = w->Moduleinfo;
    // A picture red on its left half and blue on its right, over the whole raster.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, 320, 480, Qt::red);
    const QString path = h.Path("halves.png");
    ASSERT_TRUE(picture.save(path));
    m.AOIPictureFile(0, path.toStdString());
    m.AOIHSize(0, "640");
    m.AOIVSize(0, "480");
    m.AOIHOffset(0, "0");
    m.AOIVOffset(0, "0");
    frmOutputContent& p = Load();
    // Loading only prepares the preview; nothing is drawn on the surface until the first tick.
    p.Timer1_Timer(); // the first tick draws what the load set up
    QImage* scaled = p.ScalePositioningBox[0]->Picture2->Surface();
    ASSERT_GT(scaled->width(), 4);
    const int last = scaled->width() - 1;
    EXPECT_EQ(Pixel(scaled, 0, 2), QColor(Qt::red)) << "the area as the screen shows it";
    EXPECT_EQ(Pixel(scaled, last, 2), QColor(Qt::blue));
    // Ticking the horizontal flip redraws the scaled preview at once, with the colours swapped end
    // for end.
    p.chkFlipHorizontal[0]->setChecked(true);
    scaled = p.ScalePositioningBox[0]->Picture2->Surface();
    EXPECT_EQ(Pixel(scaled, 0, 2), QColor(Qt::blue));
    EXPECT_EQ(Pixel(scaled, last, 2), QColor(Qt::red));

    // Under 15 % of the raster the example picture itself is the source: the right quarter.
    p.chkFlipHorizontal[0]->setChecked(false);
    // At offset 480, the 160-wide area spans columns 480 to 639, all blue. At offset 240, it spans
    // 240 to 399 and crosses the split at 320, so it runs from red to blue.
    p.AOIPositioningBox[0]->SubWindowHSize(160);
    p.AOIPositioningBox[0]->SubWindowVSize(60);
    p.AOIPositioningBox[0]->SubWindowHOffset(480);
    scaled = p.ScalePositioningBox[0]->Picture2->Surface();
    EXPECT_EQ(Pixel(scaled, 0, 2), QColor(Qt::blue));
    EXPECT_EQ(Pixel(scaled, scaled->width() - 1, 2), QColor(Qt::blue));
    p.AOIPositioningBox[0]->SubWindowHOffset(240);
    scaled = p.ScalePositioningBox[0]->Picture2->Surface();
    EXPECT_EQ(Pixel(scaled, 0, 2), QColor(Qt::red));
    EXPECT_EQ(Pixel(scaled, scaled->width() - 1, 2), QColor(Qt::blue));
}

// Checks the fixed help texts and that a second `Form_Load` reuses the existing tooltip
// registrations rather than adding new ones.
TEST_F(OutputContentPageTest, HelpTextsAreSetAtEveryLoadWithoutSecondRegistrations) {
    frmOutputContent& p = Load();
    clsToolTip* tips = p.ToolTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->MaxTipWidth(), 240);
    EXPECT_EQ(p.fraOutput->toolTip(),
              "Geographicly define a picture-in-picture window and represent the output video content.");
    EXPECT_EQ(p.cwnRed[0]->toolTip(), "Red component of the border layer.");
    EXPECT_EQ(p.cwsBlue[2]->toolTip(), "Blue component of the fill color.");
    EXPECT_EQ(p.ScalePositioningBox[1]->HSizeToolTip(),
              "Horizontal size of the scaled area of interest. (Minimum of 1/2 AOI horizontal size + 1)");
    EXPECT_EQ(p.AOIPositioningBox[0]->WindowToolTip(), "Moves and resizes the area of interest.");
    // The window raster and the Apply button have no help text, and empty tooltips are expected
    // for them.
    EXPECT_EQ(p.WindowPositioningBox->WindowToolTip(), "") << "the window raster has no help text";
    EXPECT_EQ(p.WindowPositioningBox->VSizeToolTip(), "Vertical size of the picture-in-picture window.");
    EXPECT_EQ(p.cmdApply->toolTip(), "");
    EXPECT_EQ(tips->ToolText(p.cmbMainSource),
              "Selects the layer that occupies the main area of the output video:\r\n"
              "Mix:  Mixture of the background and symbology layers as directed by the mixing parameters.\r\n"
              "Symbology:  Video layer that is not selected as background.\r\n"
              "Background:  Video layer that is selected as background.\r\n"
              "Border:  Solid color layer defined by 'Border Color'.");
    EXPECT_EQ(tips->ToolText(p.cmbPIPSource),
              "Selects the content that occupies the picture-in-picture window area of the output video.\r\n"
              "Mix:  Mixture of the background and symbology layers as directed by the mixing parameters.\r\n"
              "Symbology:  Video layer that is not selected as background.\r\n"
              "Background:  Video layer that is selected as background.\r\n"
              "Border:  Solid color layer defined by 'Border Color'.\r\n"
              "None:  A picture-in-picture window is not used.");
    // The tool count is taken after the first load, so an equal count after another `Form_Load`
    // shows no new registrations.
    const long tools = tips->ToolCount();
    EXPECT_GT(tools, 0);
    p.Form_Load();
    EXPECT_EQ(tips->ToolCount(), tools);
}

TEST_F(OutputContentPageTest, TheStepEngineShowsThePageAndNextGoesOn) {
    int shown = 0;
    // The factory builds a page only for the scale-and-position step and counts how often it does.
    // Any other step gets nullptr.
    w->pageFactory = [&](int step) -> std::unique_ptr<QDialog> {
        if (step == frmZR4ModuleWizard::StepScalePos) {
            ++shown;
            return CreateOutputContentPage();
        }
        return nullptr;
    };
    // `WithModals` handles each modal opened during the action in turn. The first must be this
    // page with its preview started: either the timer is running or a surface is already drawn.
    // Previous leaves it, and the second handler closes the modal that follows.
    WithModals({[](QWidget* modal) {
                    auto* p = qobject_cast<frmOutputContent*>(modal);
                    ASSERT_NE(p, nullptr);
                    EXPECT_TRUE(p->Timer1->isActive() || p->ScalePositioningBox[0]->Picture2->HasSurface());
                    p->cmdPrevious->click();
                },
                [](QWidget* modal) { modal->close(); }},
               [&] { w->cwbScalePosOutput()->click(); });
    EXPECT_EQ(shown, 1);
    // The window's step shows that Previous returned to the output page rather than moving
    // forward.
    EXPECT_EQ(w->WizardStep(0), 1) << "Previous went back to the output page";
}

namespace {

// The page on a window connected to a simulated board.
class OutputContentBoardTest : public BoardWindowTest {};

} // namespace

TEST_F(OutputContentBoardTest, ApplyValidatesThenSendsAndMarksThePageSynced) {
    // Starts a simulated board on port A, opens a copy of a stored configuration and connects with
    // the scripted answer No.
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    const QString path = h.Path("board.txt");
    ASSERT_TRUE(QFile::copy(Fixture("board_v6.txt"), path));
    frmZR4ModuleWizard* w = OpenWindow(path);
    Press(w->cwbComm, {MsgAnswer::No});
    ASSERT_TRUE(PortOpen(w));
    w->SyncedWithBox(0, false);
    // The other pages validated, as after a wizard run.
    w->Moduleinfo.ValidateInputSetup(0);
    w->Moduleinfo.ValidateOutputSetup(0);
    w->Moduleinfo.ValidateVideoAction(0);
    w->Moduleinfo.ValidateBrightnessContrast(0);
    // The transcripts are cleared so every later message and command comes from this page.
    sim.ClearTranscript();
    h.dialogs.Clear();

    frmOutputContent p(main.get());
    p.Form_Load();
    EXPECT_TRUE(p.cmdApply->isEnabled());
    EXPECT_FALSE(p.cmdSave->isEnabled());

    // A scaled area narrower than half the area plus one is refused before anything is sent.
    p.AOIPositioningBox[0]->SubWindowHOffset(0);
    p.AOIPositioningBox[0]->SubWindowHSize(400);
    p.ScalePositioningBox[0]->SubWindowHSize(100);
    h.dialogs.Answer(MsgAnswer::OK);
    p.cmdApply->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1);
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The following errors were found:"));
    EXPECT_TRUE(Wire(sim).empty());
    EXPECT_TRUE(p.cmdApply->isEnabled());

    // At 300 the check passes. The message count stays at one, so no new message appeared.
    p.ScalePositioningBox[0]->SubWindowHSize(300);
    p.cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join("|").toStdString();
    ASSERT_FALSE(Wire(sim).empty());
    // The board's table is read before anything goes into it.
    EXPECT_EQ(Wire(sim).front(), "ZR4 Status?");
    EXPECT_EQ(Wire(sim).size() > 1 ? Wire(sim)[1] : std::string(), "ZR4 EXT");
    EXPECT_TRUE(w->SyncedWithBox(0));
    EXPECT_FALSE(p.cmdApply->isEnabled());
    EXPECT_TRUE(p.cmdSave->isEnabled());

    // A one-pixel edit desynchronises the page, enabling Apply again and disabling Save.
    p.ScalePositioningBox[0]->SubWindowHSize(301);
    EXPECT_TRUE(p.cmdApply->isEnabled()) << "an edit makes the page unsynchronised";
    EXPECT_FALSE(p.cmdSave->isEnabled());

    // Restore reloads the page from the settings the board restored, input B forced as at every load.
    w->Moduleinfo.ScaledAOIHSize(1, "77");
    h.dialogs.Answer(MsgAnswer::Yes);
    p.cmdRestore->click();
    EXPECT_EQ(h.dialogs.Messages().back(), "Any changes that have been made will be lost.\r\n\r\nContinue?");
    const clsQYModuleProperties& m = w->Moduleinfo;
    // The master rasters are rebuilt from the restored sizes, and each is at least 1.
    EXPECT_EQ(p.ScalePositioningBox[0]->MasterWindowHSize(), std::max<int>(1, CInt(Val(m.OutputHActive(0)))));
    EXPECT_EQ(p.AOIPositioningBox[0]->MasterWindowVSize(), std::max<int>(1, CInt(Val(m.InputVActive(0)))));
    EXPECT_EQ(m.ScaledAOIHSize(1), "2");
    EXPECT_FALSE(p.DataChangedMark());
    CloseWindows();
}

// Input A's fill is full red and input B's is full blue, so each preview pixel tells which layers
// were combined.
TEST_F(OutputContentPageTest, OutputPreviewMixesTheLayersAndFillsTheWindowFromItsSource) {
    clsQYModuleProperties& m = w->Moduleinfo;
    m.FillRed(0, "255"); // input A's layer red, input B's blue
    m.FillBlue(1, "255");
    frmOutputContent& p = Load();
    ASSERT_EQ(p.cmbMainSource->currentText(), "Mix");
    ASSERT_EQ(p.cmbPIPSource->currentText(), "Background");
    p.Timer1_Timer();

    const QImage& main = p.WindowPositioningBox->Picture1->SurfaceImage();
    ASSERT_FALSE(main.isNull());
    // Mix takes about half of each layer. The expectations allow 127 or 128, give or take two, to
    // absorb rounding.
    const QColor mixed = main.pixelColor(main.width() - 1, main.height() - 1);
    EXPECT_NEAR(mixed.red(), 127, 2) << "half and half";
    EXPECT_NEAR(mixed.blue(), 128, 2);
    EXPECT_EQ(mixed.green(), 0);

    const QImage& pip = p.WindowPositioningBox->Picture2->SurfaceImage();
    ASSERT_FALSE(pip.isNull());
    EXPECT_EQ(pip.pixelColor(pip.width() - 1, pip.height() - 1), QColor(Qt::blue))
        << "input B is the background";
    // Making input A the background redraws the window in red and renames A's label.
    p.optBackground[0]->setChecked(true);
    EXPECT_EQ(p.lblInput[0]->text(), "Camera (Background)");
    EXPECT_EQ(p.WindowPositioningBox->Picture2->SurfaceImage().pixelColor(pip.width() - 1, pip.height() - 1),
              QColor(Qt::red));
    // A Border window takes the border colour, black here because no border value was set.
    p.cmbPIPSource->setCurrentIndex(p.cmbPIPSource->findText("Border"));
    EXPECT_EQ(p.WindowPositioningBox->SubWindowColor(), ValueFromRgb(0, 0, 0));
}

// Each reload must select the stored sources even when the other list had removed them at the
// previous load.
TEST_F(OutputContentPageTest, AReloadSelectsTheModuleSourcesWhateverTheListsHeld) {
    clsQYModuleProperties& m = w->Moduleinfo;
    frmOutputContent& p = Load();
    ASSERT_EQ(p.cmbMainSource->currentText(), "Mix");
    ASSERT_EQ(p.cmbPIPSource->currentText(), "Background");

    // As after a Restore: the module names the sources the other list had taken out.
    struct Case {
        const char *main, *pip, *mainText, *pipText;
    };
    // In BORDER/BORDER, the main list keeps Border, so the window shows no text. NONE as a main
    // source leaves the earlier Mix selected.
    const Case cases[] = {{"BGND", "MIX", "Background", "Mix"},
                          {"SYMB", "BORDER", "Symbology", "Border"},
                          {"BORDER", "BORDER", "Border", ""},
                          {"MIX", "NONE", "Mix", "None"},
                          {"NONE", "BGND", "Mix", "Background"}}; // not a main source: main unchanged
    for (const Case& c : cases) {
        m.MainSource(0, c.main);
        m.PIPSource(0, c.pip);
        p.Form_Load();
        EXPECT_EQ(p.cmbMainSource->currentText(), c.mainText) << c.main << "/" << c.pip;
        EXPECT_EQ(p.cmbPIPSource->currentText(), c.pipText) << c.main << "/" << c.pip;
        EXPECT_EQ(p.cmbMainSource->findText(c.pipText), -1) << "each list lacks the other's choice";
        // The window rectangle is enabled for every window source except None, and a reload never
        // marks the page changed.
        EXPECT_EQ(p.WindowPositioningBox->SubWindowEnabled(), QString(c.pipText) != "None");
        EXPECT_FALSE(p.DataChangedMark());
    }
}

// Drawing the background first puts blue into the window area, so the next check can show that
// Border really replaces that layer.
TEST_F(OutputContentPageTest, ABorderWindowSourceShowsOnlyTheBorderColourOverAnEarlierLayer) {
    clsQYModuleProperties& m = w->Moduleinfo;
    m.FillBlue(1, "255"); // input B, the background, blue
    m.BorderGreen(0, "255");
    frmOutputContent& p = Load();
    p.Timer1_Timer(); // the window shows the background layer first
    PositioningBox* out = p.WindowPositioningBox;
    const QPoint inPip = out->Picture2->geometry().center();
    ASSERT_EQ(out->ClientImage().pixelColor(inPip), QColor(Qt::blue));

    // Selecting Border repaints the window green at once, and the next tick keeps it green rather
    // than restoring the layer.
    p.cmbPIPSource->setCurrentIndex(p.cmbPIPSource->findText("Border"));
    EXPECT_EQ(out->ClientImage().pixelColor(inPip), QColor(Qt::green));
    p.Timer1_Timer();
    EXPECT_EQ(out->ClientImage().pixelColor(inPip), QColor(Qt::green));
}

// Thin green and yellow columns at the picture's two outer edges show which edge columns the copy
// takes in or leaves out when the picture is mirrored.
TEST_F(OutputContentPageTest, AFlippedScreenAreaIsTakenFromTheFrameSideOfTheRectangle) {
    clsQYModuleProperties& m = w->Moduleinfo;
    // Green in the picture's first on-screen column, yellow in its last, red between.
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPainter paint(&picture);
    paint.fillRect(0, 0, 4, 480, Qt::green);
    paint.fillRect(636, 0, 4, 480, Qt::yellow);
    paint.end();
    const QString path = h.Path("edges.png");
    ASSERT_TRUE(picture.save(path));
    m.AOIPictureFile(0, path.toStdString());
    m.AOIHOffset(0, "0");
    m.AOIVOffset(0, "0");
    m.ScaledAOIHOffset(0, "0");
    m.ScaledAOIVOffset(0, "0");
    m.AOIHSize(0, "640");
    m.AOIVSize(0, "480");
    m.ScaledAOIHSize(0, "1024");
    m.ScaledAOIVSize(0, "768");
    frmOutputContent& p = Load();
    // Unflipped and scaled from 640 to 1024, both ends of a row are red, so neither coloured edge
    // column is copied.
    p.Timer1_Timer();
    QImage* scaled = p.ScalePositioningBox[0]->Picture2->Surface();
    const int last = scaled->width() - 1;
    EXPECT_EQ(Pixel(scaled, 0, 20), QColor(Qt::red)) << "the rectangle's one-pixel edge is left out";
    EXPECT_EQ(Pixel(scaled, last, 20), QColor(Qt::red));

    // Mirrored, the copy runs back from x = w: the first column comes in, the last stays out.
    p.chkFlipHorizontal[0]->setChecked(true);
    scaled = p.ScalePositioningBox[0]->Picture2->Surface();
    EXPECT_EQ(Pixel(scaled, last, 20), QColor(Qt::green));
    EXPECT_EQ(Pixel(scaled, 0, 20), QColor(Qt::red));
}

// The swatch and the preview border colour round the same fractional values: 127.6 becomes 128,
// 10.5 becomes 10 and 11.5 becomes 12.
TEST_F(OutputContentPageTest, ThePreviewBorderColourRoundsTheSlidesAsTheColourPreviewDoes) {
    frmOutputContent& p = Load();
    p.cmbMainSource->setCurrentIndex(p.cmbMainSource->findText("Border"));
    p.cwnRed[0]->SetValue(127.6);
    p.cwnGreen[0]->SetValue(10.5); // halves to even
    p.cwnBlue[0]->SetValue(11.5);
    p.Timer1_Timer();
    EXPECT_EQ(p.pctColor[0]->BackColor(), ValueFromRgb(128, 10, 12));
    EXPECT_EQ(p.WindowPositioningBox->MasterWindowColor(), p.pctColor[0]->BackColor());
}

// On channel 1, input values use slots 2 and 3, output values use slot 1, and input B's fill uses
// slot 3. Slot 3 still appears as the page's colour index 2.
TEST_F(OutputContentPageTest, TheSecondChannelUsesItsOwnIndices) {
    clsQYModuleProperties& m = w->Moduleinfo;
    ProgramState().CurrentChannel = 1;
    m.InAName(1, "Left");
    m.InBName(1, "Right");
    m.InputHActive(2, "320");
    m.InputVActive(2, "240");
    m.OutputHActive(1, "800");
    m.OutputVActive(1, "600");
    m.AOIHSize(2, "200");
    m.AOIVSize(2, "100");
    m.ScaledAOIHSize(2, "150");
    m.ScaledAOIVSize(2, "90");
    m.FlipVertical(2, "1");
    m.FillGreen(3, "77");
    m.PIPHOffset(1, "5");
    m.BackGroundSource(1, "A");
    m.MainSource(1, "SYMB");
    m.PIPSource(1, "NONE");
    frmOutputContent& p = Load();
    EXPECT_EQ(p.AOIPositioningBox[0]->MasterWindowHSize(), 320);
    EXPECT_EQ(p.AOIPositioningBox[0]->SubWindowHSize(), 200);
    EXPECT_EQ(p.ScalePositioningBox[0]->MasterWindowHSize(), 800);
    EXPECT_EQ(p.ScalePositioningBox[0]->SubWindowVSize(), 90);
    EXPECT_TRUE(p.chkFlipVertical[0]->isChecked());
    EXPECT_EQ(p.cwnGreen[2]->Value(), 77);
    EXPECT_EQ(p.WindowPositioningBox->SubWindowHOffset(), 5);
    EXPECT_EQ(p.lblInput[0]->text(), "Left (Background)");
    EXPECT_EQ(p.cmbMainSource->currentText(), "Symbology");
    EXPECT_EQ(p.cmbPIPSource->currentText(), "None");

    p.cmdNext->click();
    // `ProgramState` is shared by every test, so the channel is set back to 0 right after Next.
    ProgramState().CurrentChannel = 0;
    EXPECT_EQ(m.AOIHSize(2), "200");
    EXPECT_EQ(m.ScaledAOIVSize(2), "90");
    EXPECT_EQ(m.FlipVertical(2), "1");
    EXPECT_EQ(m.FillGreen(3), "77");
    // Input B's area on channel 1 is forced exactly as on channel 0, with a size of 0 and a scaled
    // size of 2.
    EXPECT_EQ(m.ScaledAOIHSize(3), "2");
    EXPECT_EQ(m.AOIHSize(3), "0");
    EXPECT_EQ(m.PIPSource(1), "NONE");
    EXPECT_EQ(m.MainSource(1), "SYMB");
    EXPECT_EQ(m.BackGroundSource(1), "A");
    // Channel 0's input slots keep their values, showing that the channel-1 page wrote only its
    // own slots.
    EXPECT_EQ(m.AOIHSize(0), "100") << "channel 0 untouched";
    EXPECT_EQ(m.ScaledAOIHSize(1), "400");
}
