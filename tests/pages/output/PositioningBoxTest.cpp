/*
 * Google Test cases for PositioningBox, a widget that shows a sub window inside a master window
 * scaled to a pixel raster. Each fixture test starts from a 320 x 200 host holding one box that
 * has had InitProperties called. The tests drive the box through its property setters, a property
 * bag (ReadProperties, WriteProperties), ResizeMasterWindow and synthesized mouse events on the
 * sub-window forms. They then check positions in twips, at 15 per pixel, along with edit limits,
 * signal counts and captured images. One plain test exercises CaptureControlImage on its own.
 */
#include "pages/output/PositioningBox.h"
#include "pages/output/MCapture.h"

#include "base/VbCompat.h"
#include "platform/InstrumentControls.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace zr4;
using namespace zr4::positioning;

namespace {

// A box as a host places it: the host's bag read, the raster given, shown offscreen.
class PositioningBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The host owns the box as its Qt child. When the unique_ptr deletes the host at teardown,
        // the box goes with it, so box is only a borrowed pointer.
        host = std::make_unique<QWidget>();
        host->resize(320, 200);
        box = new PositioningBox(host.get());
        box->InitProperties();
        host->show();
    }

    // Load only reads the bag. Unlike Raster1024 it does not call ResizeMasterWindow, so Picture1
    // keeps its designed geometry.
    void Load(const QVariantMap& bag) { box->ReadProperties(bag); }

    // Mouse on a sub-window form at a pixel position inside it.
    void Press(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        // sendEvent delivers at once, so the box's handler has finished when Press returns. The
        // pressed button is both the event's button and its held-buttons state.
        QMouseEvent e(QEvent::MouseButtonPress, p, w->mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
        // Called with Qt::NoButton this is a hover. The box uses it to choose the pointer zone
        // that a following press will move or size from.
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        // On release the held-buttons state is NoButton, because the button is no longer down.
        QMouseEvent e(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Hover to pick the zone, press, drag by a pixel offset in steps, release.
    void Drag(QWidget* w, QPoint at, QPoint by) {
        // The target is computed once in global coordinates. mapFromGlobal then gives it relative
        // to wherever the form has moved during the press.
        Move(w, at, Qt::NoButton);
        Press(w, at);
        const QPoint globalStart = w->mapToGlobal(at);
        const QPoint target = globalStart + by;
        Move(w, w->mapFromGlobal(target));
        Release(w, w->mapFromGlobal(target));
    }
    // ResizeMasterWindow also refits Picture1. For 1024 x 768 that gives the 2460-twip master
    // window that later tests rely on.
    void Raster1024() { box->ResizeMasterWindow(1024, 768); }

    std::unique_ptr<QWidget> host;
    PositioningBox* box = nullptr;
};

} // namespace

TEST_F(PositioningBoxTest, WindowNameSetsBothHeadings) {
    // A new box reports the name "0". The headings become name, a space, then "Offset" or "Size",
    // so an empty name leaves a leading space.
    EXPECT_EQ(box->WindowName(), "0");
    EXPECT_EQ(box->lblOffset->text(), "Offset") << "a new box keeps its designed headings";
    EXPECT_EQ(box->lblSize->text(), "Size");
    box->WindowName("AOI");
    EXPECT_EQ(box->lblOffset->text(), "AOI Offset");
    EXPECT_EQ(box->lblSize->text(), "AOI Size");
    box->WindowName("");
    EXPECT_EQ(box->lblOffset->text(), " Offset");
    EXPECT_EQ(box->lblSize->text(), " Size");
}

TEST_F(PositioningBoxTest, LimitPropertiesRoundDownAndSizeMinimaStopAtTheRaster) {
    Load({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    struct Case {
        double set;
        double want;
    };
    // HSizeMinimum rounds down, not toward zero: 3.7 gives 3 and -0.5 gives -1. It is also capped
    // at the raster width, so 2000 reads back as 1024.
    for (Case c : {Case{3.7, 3}, Case{-0.5, -1}, Case{2000, 1024}, Case{1024, 1024}}) {
        box->HSizeMinimum(c.set);
        EXPECT_EQ(box->HSizeMinimum(), c.want) << c.set;
    }
    box->HSizeMinimum(0);
    box->SubWindowHSize(100); // a maximum below the value would move the value, and the limits with it
    // The two maxima round differently: HOffsetMaximum keeps 511.5, while HSizeMaximum drops to
    // 511.
    box->HOffsetMaximum(511.5);
    EXPECT_EQ(box->HOffsetMaximum(), 511.5);
    box->HSizeMaximum(511.5);
    EXPECT_EQ(box->HSizeMaximum(), 511);
    // Only the raster changed, yet the cap follows it: after 640 x 480 a minimum of 700 reads back
    // as 640.
    box->ResizeMasterWindow(640, 480);
    box->HSizeMinimum(700);
    EXPECT_EQ(box->HSizeMinimum(), 640);
}

TEST_F(PositioningBoxTest, ReadingABagTakesTheLayoutDefaultsThenTheBagLimits) {
    QSignalSpy sizes(box, &PositioningBox::SizeChanged);
    Load({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    EXPECT_DOUBLE_EQ(box->SubWindowHSize(), 537.6);
    EXPECT_DOUBLE_EQ(box->SubWindowVSize(), 435.2);
    EXPECT_EQ(box->SubWindowHOffset(), 0);
    EXPECT_EQ(box->SubWindowVOffset(), 0);
    // After the bag is read, the edits carry the range 0 to 9999 rather than limits taken from the
    // 1024 x 768 raster.
    for (CWNumEdit* e :
         {box->cwnCaptureHOffset, box->cwnCaptureVOffset, box->cwnCaptureHSize, box->cwnCaptureVSize}) {
        EXPECT_EQ(e->Maximum(), 9999);
        EXPECT_EQ(e->Minimum(), 0);
    }
    // Reading the bag raised SizeChanged twice.
    EXPECT_EQ(sizes.count(), 2);
    EXPECT_EQ(box->Picture1->geometry(), QRect(8, 8, 160, 120)) << "reading does not refit the master window";

    PositioningBox fresh(host.get());
    // An empty bag leaves the raster at 0, and so the default sizes as well.
    fresh.ReadProperties({});
    EXPECT_EQ(fresh.SubWindowHSize(), 0) << "a raster of 0 makes every default 0";
    EXPECT_EQ(fresh.SubWindowVSize(), 0);
}

TEST_F(PositioningBoxTest, BagRoundTripWritesOnlyWhatDiffersFromTheDefaults) {
    QVariantMap empty;
    // An empty bag gives only defaults, and WriteProperties writes nothing that equals a default.
    // The design bag below therefore comes back unchanged only because each of its values differs
    // from its default.
    box->ReadProperties(empty);
    QVariantMap written;
    box->WriteProperties(written);
    EXPECT_TRUE(written.isEmpty()) << written.keys().join(",").toStdString();

    const QVariantMap design{{"WindowName", "Scaled AOI"},       {"MasterWindowHSize", 1024},
                             {"MasterWindowVSize", 768},         {"SubWindowColor", 0x80000005u},
                             {"MasterWindowColor", 0x80000003u}, {"HOffsetMaximum", 512.0},
                             {"SubWindowBorderColor", 0xFFu},    {"SubWindowStyle", 1}};
    box->ReadProperties(design);
    EXPECT_EQ(box->lblOffset->text(), "Offset") << "the headings change only when the host sets the name";
    // SubWindowBorderColor is applied to Shape1 alone.
    EXPECT_EQ(box->Shape1->BorderColor(), 0xFFu);
    EXPECT_EQ(box->Shape1->BorderStyle(), 0) << "no stored style reads as transparent";
    EXPECT_NE(box->Shape2->BorderColor(), 0xFFu)
        << "the inner outline keeps its colour until the property is set";
    EXPECT_FALSE(box->Image2->isHidden() && box->Picture2->isHidden());
    written.clear();
    box->WriteProperties(written);
    EXPECT_EQ(written, design);
}

TEST_F(PositioningBoxTest, ResizeFitsTheMasterWindowIntoTheDesignedSpace) {
    struct Case {
        std::int16_t h, v;
        QRect twips; // left, top, width, height of Picture1
    };
    // Expected Picture1 rectangles in twips for each raster. 1024 x 768 and 720 x 576 both reach
    // 1800 twips high; 1920 x 480 is held to 2400 wide. A 0 x 0 raster gives a 75 x 75 box at
    // (1305, 1005).
    const Case cases[] = {{1024, 768, {90, 120, 2460, 1800}},
                          {720, 576, {165, 120, 2310, 1800}},
                          {1920, 480, {120, 690, 2400, 660}},
                          {100, 50, {570, 645, 1560, 810}},
                          {0, 0, {87 * 15, 67 * 15, 75, 75}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "x" + std::to_string(c.v));
        PositioningBox b(host.get());
        b.ResizeMasterWindow(c.h, c.v);
        EXPECT_EQ(QRect(Left(b.Picture1), Top(b.Picture1), Width(b.Picture1), Height(b.Picture1)), c.twips);
        EXPECT_EQ(Top(b.lblHSize), Top(b.Picture1) + Height(b.Picture1) + 60);
        EXPECT_EQ(Left(b.lblVSize), Left(b.Picture1) + Width(b.Picture1) + 105);
        // The raster labels show the raster as given, so 0 x 0 still reads "0 pixels". The stored
        // raster for an empty raster is 1, as checked below.
        EXPECT_EQ(b.lblHSize->text(), QString::number(c.h) + " pixels");
        EXPECT_EQ(b.lblVSize->text(), QString::number(c.v) + " lines");
        EXPECT_EQ(Width(b.Image1), Width(b.Picture1) - 60);
    }
    PositioningBox b(host.get());
    b.ResizeMasterWindow(0, 0);
    EXPECT_EQ(b.MasterWindowHSize(), 1) << "an empty raster is kept as 1 x 1";
}

TEST_F(PositioningBoxTest, ResizePullsTheSubWindowInsideAndReExpressesItsValues) {
    // The 4:3 raster gives a master window 2460 twips wide: an inner width of 2400.
    Raster1024();
    // Width in pixels times 15 gives twips; 2460 minus the 60-twip frame leaves 2400.
    ASSERT_EQ(box->Picture1->width() * 15 - 60, 2400);
    for (QWidget* w : std::initializer_list<QWidget*>{box->Picture2, box->Image2, box->Shape1}) {
        SetLeft(w, 1500);
        SetWidth(w, 1215);
    }
    // The sub window at left 1500 with width 1215 ends at 2715, past 2400. The resize pulls its
    // left back to 2400 - 1215 = 1185 and keeps the width.
    box->ResizeMasterWindow(1024, 768);
    EXPECT_EQ(Left(box->Picture2), 1185);
    EXPECT_EQ(Width(box->Picture2), 1215);
    EXPECT_EQ(Left(box->Image2), 1185);
    // Values are re-expressed from the twips: the offset is 1185 / 2400 x 1024 = 505.6 and the
    // size 1215 / 2400 x 1024 = 518.4. Each maximum is the raster minus the other value on that
    // axis.
    EXPECT_DOUBLE_EQ(box->SubWindowHOffset(), 1185.0 / 2400 * 1024);
    EXPECT_DOUBLE_EQ(box->SubWindowHSize(), 1215.0 / 2400 * 1024);
    EXPECT_DOUBLE_EQ(box->HOffsetMaximum(), 1024 - box->SubWindowHSize());
    EXPECT_DOUBLE_EQ(box->HSizeMaximum(), 1024 - box->SubWindowHOffset());

    for (QWidget* w : std::initializer_list<QWidget*>{box->Picture2, box->Image2, box->Shape1})
        SetWidth(w, 3000);
    // A width of 3000, wider than the whole inside, is clamped to 2400 at left 0, which gives the
    // full 1024 pixels.
    box->ResizeMasterWindow(1024, 768);
    EXPECT_EQ(Left(box->Shape1), 0);
    EXPECT_EQ(Width(box->Image2), 2400);
    EXPECT_DOUBLE_EQ(box->SubWindowHSize(), 1024);
}

TEST_F(PositioningBoxTest, EditsPlaceTheSubWindowOnWholePixelsAndRaiseTheirEvents) {
    // 1024 pixels over a client of 2340 twips: the designed master window.
    box->ReadProperties({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    QSignalSpy moved(box, &PositioningBox::PositionChanged);
    QSignalSpy sized(box, &PositioningBox::SizeChanged);
    // 100 raster pixels over 2340 twips is 228.5 twips. Placing it on whole screen pixels gives 15
    // pixels, which is 225 twips, for all three forms.
    box->SubWindowHOffset(100);
    EXPECT_EQ(moved.count(), 1) << "the event comes before the assignment returns";
    EXPECT_EQ(Left(box->Picture2), 225);
    EXPECT_EQ(Left(box->Image2), 225);
    EXPECT_EQ(Left(box->Shape1), 225);
    box->SubWindowHSize(0);
    EXPECT_EQ(sized.count(), 1);
    EXPECT_EQ(Width(box->Picture2), 0);
    // With the size at 0, the offset maximum returns to the full raster of 1024.
    EXPECT_DOUBLE_EQ(box->HOffsetMaximum(), 1024) << "limits follow the other value of the axis";
}

TEST_F(PositioningBoxTest, HoverZonesFollowTheirOrder) {
    Raster1024();
    // A sub window of 4 x 4 pixels: zones overlap everywhere.
    box->SubWindowHOffset(0);
    box->SubWindowVOffset(0);
    for (QWidget* w : std::initializer_list<QWidget*>{box->Picture2, box->Image2, box->Shape1})
        w->resize(4, 4);
    struct Case {
        QPoint px;
        PositioningBox::Pointer shape;
    };
    using P = PositioningBox::Pointer;
    // In a 4 x 4-pixel sub window every zone overlaps, so the box's zone order decides: (2, 2) is
    // the bottom edge, while the points near the other corners give NESW or NWSE.
    const Case cases[] = {
        {{1, 2}, P::SizeNESW}, {{2, 2}, P::SizeNS}, {{2, 1}, P::SizeNESW}, {{3, 3}, P::SizeNWSE}};
    for (const Case& c : cases) {
        Move(box->Picture2, c.px, Qt::NoButton);
        EXPECT_EQ(box->SubPointer(PositioningBox::FormPicture), c.shape) << c.px.x() << "," << c.px.y();
    }
    // Corner reach: 600 twips wide gives 180, 700 gives 210.
    for (QWidget* w : std::initializer_list<QWidget*>{box->Picture2, box->Image2, box->Shape1})
        w->resize(40, 40);
    // 29 pixels is 435 twips, beyond 600 - 180 = 420, so the corner wins. At 28 pixels (420 twips)
    // the point is not beyond, so only the bottom edge applies.
    Move(box->Picture2, {29, 39}, Qt::NoButton); // X = 435 > 600 - 180
    EXPECT_EQ(box->SubPointer(PositioningBox::FormPicture), P::SizeNWSE);
    Move(box->Picture2, {28, 39}, Qt::NoButton);
    EXPECT_EQ(box->SubPointer(PositioningBox::FormPicture), P::SizeNS);
    Move(box->Picture2, {20, 20}, Qt::NoButton);
    EXPECT_EQ(box->SubPointer(PositioningBox::FormPicture), P::Custom);

    // With sizing off, Picture2 shows the hand everywhere and the size edit is disabled. Image2
    // still reports its sizing zones.
    box->SizingEnabled(false);
    Move(box->Picture2, {39, 39}, Qt::NoButton);
    EXPECT_EQ(box->SubPointer(PositioningBox::FormPicture), P::Custom) << "no sizing: the hand everywhere";
    EXPECT_FALSE(box->cwnCaptureHSize->isEnabled());
    Move(box->Image2, {39, 39}, Qt::NoButton);
    EXPECT_EQ(box->SubPointer(PositioningBox::FormImage), P::SizeNWSE) << "the image keeps its zones";
}

TEST_F(PositioningBoxTest, MoveDragWritesOffsetsAndStopsAtTheEdges) {
    box->ReadProperties({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    box->SubWindowHSize(100);
    box->SubWindowVSize(100);
    QSignalSpy moved(box, &PositioningBox::PositionChanged);
    QWidget* w = box->Picture2;
    // Drag by 20 pixels: Left becomes 300 twips.
    Drag(w, {10, 10}, {20, 0});
    EXPECT_EQ(Left(w), 300);
    // A 20-pixel drag moves the form 300 twips, which is 300 / 2340 x 1024, about 131.28 raster
    // pixels.
    EXPECT_DOUBLE_EQ(box->SubWindowHOffset(), 300.0 / 2340 * 1024);
    EXPECT_EQ(moved.count(), 1) << "no extra event from the edit during the drag";
    EXPECT_FALSE(box->Moving());
    EXPECT_EQ(Left(box->Shape1), 300);

    // Against the right edge: the offset edit gets exactly its maximum.
    Drag(w, {10, 10}, {400, 0});
    // Dragging 400 pixels right stops with the right edge at the 2340-twip client edge. The offset
    // is written as exactly its maximum, not a rounded proportion.
    EXPECT_EQ(Left(w) + Width(w), 2340);
    EXPECT_DOUBLE_EQ(box->SubWindowHOffset(), 1024 - box->SubWindowHSize());

    // Held against the left edge it waits for the pointer to come back to the grab point.
    box->SubWindowHOffset(0);
    Move(w, {10, 10}, Qt::NoButton);
    Press(w, {10, 10});
    const QPoint grab = w->mapToGlobal(QPoint(10, 10));
    for (int back : {-10, -5, 0}) {
        Move(w, w->mapFromGlobal(grab + QPoint(back, 0)));
        EXPECT_EQ(Left(w), 0) << back;
    }
    Move(w, w->mapFromGlobal(grab + QPoint(3, 0)));
    // Moving back up to the grab point leaves Left at 0. Only movement past it counts: 3 pixels is
    // 45 twips.
    EXPECT_EQ(Left(w), 45);
    Release(w, w->mapFromGlobal(grab + QPoint(3, 0)));
}

TEST_F(PositioningBoxTest, SizeDragKeepsTheLeastSizeAndWritesTheMaximumAtTheFarEdge) {
    box->ReadProperties({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    box->SubWindowHSize(200);
    box->SubWindowVSize(200);
    QSignalSpy sized(box, &PositioningBox::SizeChanged);
    QWidget* w = box->Picture2;
    const QPoint corner(w->width() - 1, w->height() - 1);
    Drag(w, corner, {-500, -500});
    // A 500-pixel inward drag on the corner stops at 75 twips, which is 5 pixels, on each axis.
    // Only one SizeChanged is raised.
    EXPECT_EQ(Width(w), 75);
    EXPECT_EQ(Height(w), 75);
    EXPECT_EQ(sized.count(), 1);

    box->HSizeMinimum(100);
    box->SubWindowHSize(200);
    // The right edge is dragged far inward, and the size is written as the minimum of 100 exactly.
    Drag(w, QPoint(w->width() - 1, w->height() / 2), {-500, 0});
    EXPECT_EQ(box->SubWindowHSize(), 100) << "the minimum exactly";

    // Bottom edge only: the horizontal size is written from the width too.
    box->HSizeMinimum(0);
    for (QWidget* x : std::initializer_list<QWidget*>{w, box->Image2, box->Shape1})
        x->resize(15, x->height());
    // A width of 15 pixels is 225 twips. Dragging only the bottom edge still rewrites the
    // horizontal size as 225 / 2340 x 1024, about 98.46.
    Drag(w, QPoint(7, w->height() - 1), {0, 3});
    EXPECT_NEAR(box->SubWindowHSize(), 225.0 / 2340 * 1024, 1e-9);

    // Bottom-right corner of a sub window at the right edge: the size maximum.
    box->SubWindowHOffset(0);
    box->SubWindowHSize(1024);
    box->SubWindowHSize(500);
    // The offset is set last: its maximum is 1024 minus the size, so with the size at 500, 524
    // puts the right edge at the raster edge.
    box->SubWindowHOffset(524);
    Drag(w, QPoint(w->width() - 1, w->height() - 1), {50, 1});
    EXPECT_DOUBLE_EQ(box->SubWindowHSize(), 1024 - box->SubWindowHOffset());

    // Left edge outwards: the size grows with the offset.
    box->SubWindowHOffset(0);
    box->SubWindowHSize(300);
    box->SubWindowHOffset(300);
    const double right = box->SubWindowHOffset() + box->SubWindowHSize();
    Drag(w, QPoint(0, w->height() / 2), {-20, 0});
    // The right edge may drift by at most one client pixel, which is 1024 / 156 raster pixels,
    // since the client is 2340 / 15 = 156 pixels wide.
    EXPECT_NEAR(box->SubWindowHOffset() + box->SubWindowHSize(), right, 1024.0 / 156);
    EXPECT_LT(box->SubWindowHOffset(), 300);
}

TEST_F(PositioningBoxTest, PictureSetsAndCaptures) {
    Raster1024();
    QSignalSpy pictures(box, &PositioningBox::SubPictureChanged);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    box->SubWindowPicture(red);
    box->SubWindowPicture(red);
    // SubPictureChanged is raised for each assignment, even when the same image is set twice.
    EXPECT_EQ(pictures.count(), 2);

    box->SubWindowStyle(2);
    EXPECT_TRUE(box->Picture2->isHidden());
    EXPECT_FALSE(box->Image2->isHidden());
    box->MasterWindowStyle(-1);
    EXPECT_FALSE(box->Image1->isHidden());
    box->MasterWindowStyle(0);
    EXPECT_TRUE(box->Image1->isHidden());

    box->SubWindowStyle(0);
    box->SubWindowColor(ValueFromRgb(0, 0, 255));
    for (QWidget* w : std::initializer_list<QWidget*>{box->Picture2, box->Image2, box->Shape1})
        w->resize(81, 65);
    const QImage shot = box->SubWindowPicture();
    // The captured image is the sub window's inside: 81 x 65 less one pixel on each side gives 79
    // x 63. It holds the SubWindowColor fill rather than the red picture.
    EXPECT_EQ(shot.size(), QSize(79, 63)) << "the inside of the one-pixel frame";
    EXPECT_EQ(shot.pixelColor(40, 30), QColor(0, 0, 255)) << "what the window shows, not the picture set";
    // The master window picture is 160 x 116.
    EXPECT_EQ(box->MasterWindowPicture().size(), QSize(160, 116));
}

TEST(WindowCapture, MirrorsAndKeepsAGivenWidth) {
    QWidget w;
    w.resize(20, 10);
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, Qt::white);
    w.setPalette(pal);
    auto* left = new QWidget(&w);
    left->setGeometry(0, 0, 5, 10);
    left->setAutoFillBackground(true);
    pal.setColor(QPalette::Window, Qt::black);
    left->setPalette(pal);

    std::int16_t width = -1, height = 0;
    // With the width at -1 the call returns a null image and leaves the width alone. It still sets
    // the height to 8, which is the 10-pixel widget less one pixel on each side.
    QImage plain = CaptureControlImage(&w, 1, 0, 0, 0, 0, width, height);
    EXPECT_EQ(width, -1) << "a width of -1 stays";
    EXPECT_EQ(height, 8);
    EXPECT_TRUE(plain.isNull()) << "with a width of -1 there is nothing to copy";

    width = 0;
    QImage straight = CaptureControlImage(&w, 1, 0, 0, 0, 0, width, height);
    // With a width of 0 the capture is 18 x 8, starting one pixel in. Column 0 is therefore inside
    // the black child and column 17 is on the white parent.
    ASSERT_EQ(straight.size(), QSize(18, 8));
    EXPECT_EQ(straight.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(straight.pixelColor(17, 0), QColor(Qt::white));
    // Passing -1 as the third argument mirrors the capture left to right.
    QImage mirrored = CaptureControlImage(&w, 1, -1, 0, 0, 0, width, height);
    EXPECT_EQ(mirrored.pixelColor(17, 0), QColor(Qt::black));
    EXPECT_EQ(mirrored.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(PositioningBoxTest, OtherButtonsAndADisabledSubWindowStartNoDrag) {
    box->ReadProperties({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    box->SubWindowHSize(100);
    QSignalSpy down(box, &PositioningBox::MouseDown);
    QSignalSpy up(box, &PositioningBox::MouseUp);
    QWidget* w = box->Picture2;
    Move(w, {10, 10}, Qt::NoButton);
    // A right-button press raises MouseDown but starts no move, and its release raises MouseUp.
    Press(w, {10, 10}, Qt::RightButton);
    EXPECT_EQ(down.count(), 1);
    EXPECT_FALSE(box->Moving());
    Release(w, {10, 10}, Qt::RightButton);
    EXPECT_EQ(up.count(), 1);

    box->SubWindowEnabled(false);
    for (QWidget* c : std::initializer_list<QWidget*>{box->Picture2, box->Image2, box->cwnCaptureHOffset,
                                                      box->cwnCaptureVSize, box->lblOffset, box->lblVSubSize})
        EXPECT_FALSE(c->isEnabled());
    // Disabling the sub window disables its forms, its edits and the sub-window labels. The raster
    // label lblHSize is unaffected.
    EXPECT_TRUE(box->lblHSize->isEnabled()) << "the raster labels stay";
}

// A drag writes proportional values: the edits show them short and whole, the box keeps them
// exact, and leaving an edit or pressing Return without typing changes nothing.
TEST_F(PositioningBoxTest, EditsShowDraggedValuesShortAndKeepThemExact) {
    // The host is given the box's size hint plus a margin, so that the width checks at the end
    // measure the box's own layout.
    host->resize(box->sizeHint() + QSize(20, 20));
    box->ReadProperties({{"MasterWindowHSize", 1024}, {"MasterWindowVSize", 768}});
    box->SubWindowHSize(100);
    box->SubWindowVSize(100);
    Drag(box->Picture2, {10, 10}, {20, 0});
    const double exact = 300.0 / 2340 * 1024;
    ASSERT_DOUBLE_EQ(box->SubWindowHOffset(), exact);
    // The edit shows the dragged 131.28 rounded to one decimal, while SubWindowHOffset still
    // returns the exact value.
    EXPECT_EQ(box->cwnCaptureHOffset->Editor()->text(), "131.3");
    box->SubWindowVSize(435.2);
    EXPECT_EQ(box->cwnCaptureVSize->Editor()->text(), "435.2");
    box->SubWindowHSize(800);
    EXPECT_EQ(box->cwnCaptureHSize->Editor()->text(), "800");

    QSignalSpy moved(box, &PositioningBox::PositionChanged);
    box->cwnCaptureHOffset->setFocus();
    // Return without typing, and then losing focus, leave the exact value and raise no
    // PositionChanged.
    QTest::keyClick(box->cwnCaptureHOffset, Qt::Key_Return);
    box->cwnCaptureVOffset->setFocus();
    box->cwnCaptureHOffset->clearFocus();
    EXPECT_EQ(box->SubWindowHOffset(), exact);
    EXPECT_EQ(moved.count(), 0);
    // What the user types is taken.
    box->cwnCaptureVOffset->Editor()->setText("12.25");
    QTest::keyClick(box->cwnCaptureVOffset, Qt::Key_Return);
    EXPECT_EQ(box->SubWindowVOffset(), 12.25);
    EXPECT_EQ(moved.count(), 1);

    // Every edit and caption has the room its widest text needs, inside the box.
    for (CWNumEdit* e :
         {box->cwnCaptureHOffset, box->cwnCaptureVOffset, box->cwnCaptureHSize, box->cwnCaptureVSize}) {
        // Each edit must be at least as wide as 9999.9 formatted in its own format.
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(FormatNumber(9999.9, e->Format())));
        EXPECT_TRUE(box->rect().contains(e->geometry()));
    }
    for (QLabel* l : {box->lblHSubOffset, box->lblVSubOffset, box->lblHSubSize, box->lblVSubSize,
                      box->lblOffset, box->lblSize, box->lblVSize, box->lblHSize}) {
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
        EXPECT_TRUE(box->rect().contains(l->geometry())) << l->text().toStdString();
    }
}
