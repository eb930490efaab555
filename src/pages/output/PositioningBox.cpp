/*
 * Draws and edits a capture sub window inside a scaled picture of the capture raster. A framed
 * master picture box is fitted to the raster's aspect within a designed rectangle. Over it sits a
 * sub window, shown as a plain box or as an image with an outline, and four edits hold its offset
 * and size in raster units. Edits and mouse drags drive each other: an edit change places the sub
 * window's widgets through TwipPosition, and a drag writes proportional values back to the edits,
 * while m_Moving, m_Sizing and m_Updating keep each path from echoing into the other. UpdateLimits
 * ties each offset's maximum to the raster less the size, and the reverse.
 */
#include "pages/output/PositioningBox.h"

#include "base/VbCompat.h"
#include "pages/output/MCapture.h"
#include "platform/InstrumentControls.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace zr4 {

// Values with the top bit set name a system colour by their low byte, looked up in the application
// palette; any index the switch does not name gives the window colour. Other values hold red in
// the low byte, then green, then blue, so 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
QColor ColorFromValue(std::uint32_t value) {
    if (value & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (value & 0xFF) {
        case 3:
            return pal.color(QPalette::Inactive, QPalette::Highlight);
        case 5:
            return pal.color(QPalette::Base);
        case 8:
            return pal.color(QPalette::Text);
        case 15:
            return pal.color(QPalette::Button);
        default:
            return pal.color(QPalette::Window);
        }
    }
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// This is the inverse of the plain-colour case of ColorFromValue. Each part keeps only its low
// eight bits, so a red of 300 is stored as 44, and no part can spill into the next byte or set the
// system-colour bit.
std::uint32_t ValueFromRgb(int red, int green, int blue) {
    return static_cast<std::uint32_t>(red & 0xFF) | static_cast<std::uint32_t>(green & 0xFF) << 8 |
           static_cast<std::uint32_t>(blue & 0xFF) << 16;
}

namespace positioning {

// The getters give twips from the widget's pixel geometry. The setters take twips, round them to
// the nearest pixel and never size a widget below zero, so a value written and read back comes out
// as a whole number of pixels, in twips.
int Left(const QWidget* w) {
    return w->x() * kTwipsPerPixel;
}
int Top(const QWidget* w) {
    return w->y() * kTwipsPerPixel;
}
int Width(const QWidget* w) {
    return w->width() * kTwipsPerPixel;
}
int Height(const QWidget* w) {
    return w->height() * kTwipsPerPixel;
}
void SetLeft(QWidget* w, double twips) {
    w->move(NearestPx(twips), w->y());
}
void SetTop(QWidget* w, double twips) {
    w->move(w->x(), NearestPx(twips));
}
void SetWidth(QWidget* w, double twips) {
    w->resize(std::max(0, NearestPx(twips)), w->height());
}
void SetHeight(QWidget* w, double twips) {
    w->resize(w->width(), std::max(0, NearestPx(twips)));
}

// With a frame, the box gets a separate client widget over the frame's contents rectangle, so
// children placed on client() count from the inside of the frame. Without a frame, the box is its
// own client. SyncClient keeps the client over the contents rectangle on resize.
PictureBox::PictureBox(int frameWidth, QWidget* parent) : QFrame(parent), client_(this) {
    if (frameWidth > 0) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(frameWidth);
        client_ = new QWidget(this);
        // The client paints no background of its own, so the box's colour, picture and surface
        // painted in paintEvent show through it.
        client_->setAttribute(Qt::WA_NoSystemBackground);
        client_->setGeometry(contentsRect());
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void PictureBox::BackColor(std::uint32_t value) {
    backColor_ = value;
    update();
}

void PictureBox::Picture(const QImage& picture) {
    picture_ = picture;
    update();
}

// The image is made again only when the contents rectangle has changed size; it is at least 1 x 1
// and starts fully transparent. The returned pointer addresses the box's own image, and the update
// queued here repaints whatever the caller draws into it.
QImage* PictureBox::Surface() {
    const QSize size = contentsRect().size();
    if (surface_.size() != size) {
        surface_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        surface_.fill(Qt::transparent);
    }
    update();
    return &surface_;
}

void PictureBox::ClearSurface() {
    surface_ = QImage();
    update();
}

// The layers are painted in this order, all from the contents rectangle's top-left: the background
// colour, then the picture, then the surface. The painter is closed before QFrame paints the frame
// over them.
void PictureBox::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        const QRect inside = contentsRect();
        p.fillRect(inside, ColorFromValue(backColor_));
        if (!picture_.isNull())
            p.drawImage(inside.topLeft(), picture_);
        if (!surface_.isNull())
            p.drawImage(inside.topLeft(), surface_);
    }
    QFrame::paintEvent(event);
}

void PictureBox::SyncClient() {
    // Only a framed box has a separate client to keep in place.
    if (client_ != this)
        client_->setGeometry(contentsRect());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    SyncClient();
    // What was drawn belongs to the old size; the host draws again.
    if (!surface_.isNull() && surface_.size() != contentsRect().size())
        surface_ = QImage();
}

StretchImage::StretchImage(QWidget* parent) : QWidget(parent) {}

// The picture is scaled to fill the whole widget when painted. A null picture paints nothing, so
// whatever lies below stays visible.
void StretchImage::Picture(const QImage& picture) {
    picture_ = picture;
    update();
}

void StretchImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawImage(rect(), picture_);
}

// The outline lets mouse events pass through to the sub window beneath it, which the box's event
// filter watches.
ShapeOutline::ShapeOutline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeOutline::BorderStyle(std::int16_t style) {
    style_ = style;
    update();
}

void ShapeOutline::BorderColor(std::uint32_t color) {
    color_ = color;
    update();
}

void ShapeOutline::paintEvent(QPaintEvent*) {
    static const Qt::PenStyle kStyles[] = {Qt::NoPen,       Qt::SolidLine,      Qt::DashLine, Qt::DotLine,
                                           Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
    // Styles 1 to 6 pick a pen pattern by index, with 6 drawing solid as 1 does. A style of 0, a
    // negative or larger style, or an empty widget draws nothing. The rectangle is shrunk by one
    // so the one-pixel line falls inside the widget on the right and bottom.
    if (style_ <= 0 || style_ > 6 || width() < 1 || height() < 1)
        return;
    QPainter p(this);
    QPen pen(ColorFromValue(color_));
    pen.setStyle(kStyles[style_]);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace positioning

using namespace positioning;

namespace {

// The designed layout, in twips.
struct Design {
    // Offsets from the parent's client area and the extent, all in twips, applied through the
    // positioning setters.
    int left, top, width, height;
};
constexpr Design kPicture1{120, 120, 2400, 1800};
// The sub window and its outline start at kSub, and ReadProperties derives the edits' default
// values from where the sub window stands.
constexpr Design kSub{0, 0, 1215, 975};
constexpr Design kImage1{0, 0, 2340, 1740};

void Place(QWidget* w, const Design& d) {
    SetLeft(w, d.left);
    SetTop(w, d.top);
    SetWidth(w, d.width);
    SetHeight(w, d.height);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const Design& d, bool centred) {
    auto* l = new QLabel(text, parent);
    if (centred)
        l->setAlignment(Qt::AlignCenter);
    Place(l, d);
    return l;
}

// The box's edits hold the exact proportional values that drags and raster changes write, and
// show them shortened to one decimal. Leaving an edit or pressing Return without having typed
// takes nothing from the shortened text: the value stays as it was. Their limits hold the sub
// window inside the raster, so they hold every value, also the ones the program writes.
class ShortEdit : public CWNumEdit {
  public:
    // Values outside the limits are coerced into them. The edit's own editingFinished connections
    // to itself are dropped, so finishing an edit runs only TakeTypedText.
    explicit ShortEdit(QWidget* parent) : CWNumEdit(parent) {
        SetCoercedToLimits(true);
        disconnect(this, &QAbstractSpinBox::editingFinished, this, nullptr);
        connect(this, &QAbstractSpinBox::editingFinished, this, [this] { TakeTypedText(); });
    }

  protected:
    // Focus leaving the edit takes typed text as Return does; the focus-out handling then calls
    // QAbstractSpinBox's handler directly, not CWNumEdit's.
    void focusOutEvent(QFocusEvent* event) override {
        TakeTypedText();
        QAbstractSpinBox::focusOutEvent(event);
    }

  private:
    // Untouched text, equal to the shown one-decimal form, changes nothing, so an exact value such
    // as 341.333 is not cut to 341.3. Numeric text is entered as a value. Any other text, or a
    // value the edit coerced, is replaced by the shown form of the value the edit now holds.
    void TakeTypedText() {
        const QString text = Editor()->text().trimmed();
        if (text == ShownText())
            return;
        if (IsNumeric(text.toStdString()))
            EnterValue(CDbl(text.toStdString()));
        if (Editor()->text() != ShownText())
            Editor()->setText(ShownText());
    }
};

// A ShortEdit that shows at most one decimal, placed in twips on the box.
CWNumEdit* PlacedEdit(QWidget* parent, const Design& d) {
    CWNumEdit* e = NewNumEdit<ShortEdit>(parent, {.format = "0.#"});
    Place(e, d);
    return e;
}

// Round half to even, as the 16-bit conversions of the placement do, kept within 16 bits: the
// placement clamps where CInt would raise an overflow.
int RoundEven16(double n) {
    // Examples: 2.5 rounds to 2 and 3.5 to 4, 40000.0 clamps to 32767, and NaN or an infinity
    // gives 0.
    if (!std::isfinite(n))
        return 0;
    return static_cast<int>(std::clamp(RoundHalfEven(n), -32768.0, 32767.0));
}

std::uint32_t ReadColor(const QVariantMap& bag, const char* key, std::uint32_t def) {
    // A missing key gives the default; a present key is read as an unsigned colour value.
    return bag.contains(key) ? bag.value(key).toUInt() : def;
}

template <typename T> void Write(QVariantMap& bag, const char* key, const T& value, const T& def) {
    // A value equal to its default is removed from the bag instead of written. The bag then holds
    // only what differs, and a stale non-default entry is dropped.
    if (value != def)
        bag.insert(key, QVariant::fromValue(value));
    else
        bag.remove(key);
}

} // namespace

// The layers are built in stacking order on the master window's client: the master image at the
// bottom, then the outline Shape1, the sub image Image2, and the sub picture box Picture2 on top.
// Shape2 sits inside Picture2, so an outline also shows over the sub picture. Later siblings paint
// over earlier ones, so this order decides what is seen.
PositioningBox::PositioningBox(QWidget* parent) : QWidget(parent) {
    resize(Px(4215), Px(2295));
    // The layout is laid out in twips for a small dialog font; keep the captions inside it.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    Picture1 = new PictureBox(2, this);
    // By ColorFromValue, 0x80000003 is the palette's inactive highlight, and 0x80000005 below is
    // its base colour.
    Picture1->BackColor(0x80000003);
    Place(Picture1, kPicture1);
    QWidget* inner = Picture1->client();
    Image1 = new StretchImage(inner);
    Place(Image1, kImage1);
    Shape1 = new ShapeOutline(inner);
    Place(Shape1, kSub);
    Image2 = new StretchImage(inner);
    Place(Image2, kSub);
    Picture2 = new PictureBox(0, inner);
    Picture2->BackColor(0x80000005);
    Place(Picture2, kSub);
    Shape2 = new ShapeOutline(Picture2);
    Place(Shape2, kSub);

    lblOffset = MakeLabel(this, "Offset", {2640, 0, 1575, 255}, true);
    lblOffset->setCursor(Qt::OpenHandCursor);
    cwnCaptureHOffset = PlacedEdit(this, {2640, 240, 735, 255});
    cwnCaptureVOffset = PlacedEdit(this, {3480, 240, 735, 255});
    lblHSubOffset = MakeLabel(this, "H (pixels)", {2640, 480, 735, 255}, true);
    lblVSubOffset = MakeLabel(this, "V (lines)", {3480, 480, 735, 255}, true);
    lblVSize = MakeLabel(this, "768 lines", {2640, 840, 975, 255}, false);
    lblSize = MakeLabel(this, "Size", {2640, 1200, 1575, 255}, true);
    cwnCaptureHSize = PlacedEdit(this, {2640, 1440, 735, 255});
    cwnCaptureVSize = PlacedEdit(this, {3480, 1440, 735, 255});
    lblHSubSize = MakeLabel(this, "H (pixels)", {2640, 1680, 735, 255}, true);
    lblVSubSize = MakeLabel(this, "V (lines)", {3480, 1680, 735, 255}, true);
    lblHSize = MakeLabel(this, "1024 pixels", {120, 2040, 2415, 255}, true);

    // Both forms of the sub window show the open hand until a move grabs them.
    Image2->setMouseTracking(true);
    Picture2->setMouseTracking(true);
    // The filter turns presses, moves and releases on either sub-window form into drags and
    // consumes them; Picture1 is watched only for its resizes.
    Picture2->installEventFilter(this);
    Image2->installEventFilter(this);
    Picture1->installEventFilter(this);
    ApplyPointer(FormPicture);
    ApplyPointer(FormImage);

    // Each edit's change places the sub window's widgets and renews the limits. The handlers hold
    // the guards that keep drags from echoing back.
    connect(cwnCaptureHOffset, &CWNumEdit::ValueChanged, this, [this] { cwnCaptureHOffset_ValueChanged(); });
    connect(cwnCaptureVOffset, &CWNumEdit::ValueChanged, this, [this] { cwnCaptureVOffset_ValueChanged(); });
    connect(cwnCaptureHSize, &CWNumEdit::ValueChanged, this, [this] { cwnCaptureHSize_ValueChanged(); });
    connect(cwnCaptureVSize, &CWNumEdit::ValueChanged, this, [this] { cwnCaptureVSize_ValueChanged(); });

    LayOutEdits();

    // The designed master rectangle is kept in pixels. FitMasterWindow always fits from it, so
    // repeated raster changes never build on an earlier fit.
    m_DesignRect[0] = Px(kPicture1.left);
    m_DesignRect[1] = Px(kPicture1.top);
    m_DesignRect[2] = Px(kPicture1.width);
    m_DesignRect[3] = Px(kPicture1.height);
}

// ---- persistence ------------------------------------------------------------------------------

void PositioningBox::InitProperties() {
    // These are the same defaults ReadProperties falls back on and WriteProperties leaves out of
    // the bag.
    m_WindowName = "0";
    m_MasterWindowHSize = 0;
    m_MasterWindowVSize = 0;
    m_SubWindowEnabled = true;
    m_SubWindowStyle = 0;
    m_FlipSubHorizontal = 0;
    m_FlipSubVertical = 0;
    m_MasterWindowStyle = 0;
    m_SizingEnabled = true;
}

void PositioningBox::ReadProperties(const QVariantMap& bag) {
    // Each value missing from the bag takes its default. The maxima are set before the minima, and
    // each call keeps the other bound as it stands.
    auto number = [&](const char* key, double def) {
        return bag.contains(key) ? bag.value(key).toDouble() : def;
    };
    m_WindowName = bag.value("WindowName", QStringLiteral("0")).toString();
    m_MasterWindowHSize = bag.value("MasterWindowHSize", 0).toInt();
    m_MasterWindowVSize = bag.value("MasterWindowVSize", 0).toInt();
    // The sub-window values are never written: their defaults from the layout always apply,
    // each computed after the previous one has moved the sub window.
    cwnCaptureHSize->SetValue(number("SubWindowHSize", (Width(Picture2) + 45.0) / Width(Picture1) *
                                                           static_cast<double>(m_MasterWindowHSize)));
    cwnCaptureVSize->SetValue(number("SubWindowVSize", (Height(Picture2) + 45.0) / Height(Picture1) *
                                                           static_cast<double>(m_MasterWindowVSize)));
    cwnCaptureHOffset->SetValue(
        number("SubWindowHOffset", double(Left(Picture2)) / Width(Picture1) * double(m_MasterWindowHSize)));
    cwnCaptureVOffset->SetValue(
        number("SubWindowVOffset", double(Top(Picture2)) / Height(Picture1) * double(m_MasterWindowVSize)));
    // With no maximum in the bag, each limit becomes 9999; the minima default to 0.
    cwnCaptureHSize->SetMinMax(cwnCaptureHSize->Minimum(), number("HSizeMaximum", 9999));
    cwnCaptureVSize->SetMinMax(cwnCaptureVSize->Minimum(), number("VSizeMaximum", 9999));
    cwnCaptureVOffset->SetMinMax(cwnCaptureVOffset->Minimum(), number("VOffsetMaximum", 9999));
    cwnCaptureHOffset->SetMinMax(cwnCaptureHOffset->Minimum(), number("HOffsetMaximum", 9999));
    cwnCaptureHSize->SetMinMax(number("HSizeMinimum", 0), cwnCaptureHSize->Maximum());
    cwnCaptureVSize->SetMinMax(number("VSizeMinimum", 0), cwnCaptureVSize->Maximum());
    cwnCaptureHOffset->SetMinMax(number("HOffsetMinimum", 0), cwnCaptureHOffset->Maximum());
    cwnCaptureVOffset->SetMinMax(number("VOffsetMinimum", 0), cwnCaptureVOffset->Maximum());
    // Both colours default to 0x8000000F, which ColorFromValue maps to the palette's button
    // colour.
    Picture2->BackColor(ReadColor(bag, "SubWindowColor", 0x8000000F));
    Picture1->BackColor(ReadColor(bag, "MasterWindowColor", 0x8000000F));
    m_SubWindowEnabled = bag.value("SubWindowEnabled", true).toBool();
    cwnCaptureHOffset->setToolTip(bag.value("HOffsetToolTip").toString());
    cwnCaptureVOffset->setToolTip(bag.value("VOffsetToolTip").toString());
    cwnCaptureHSize->setToolTip(bag.value("HSizeToolTip").toString());
    cwnCaptureVSize->setToolTip(bag.value("VSizeToolTip").toString());
    Picture1->setToolTip(bag.value("WindowToolTip").toString());
    Shape1->BorderStyle(static_cast<std::int16_t>(bag.value("SubWindowBorderStyle", 0).toInt()));
    Shape1->BorderColor(ReadColor(bag, "SubWindowBorderColor", 0x80000008));
    m_SurfacePicture = bag.value("SubWindowPicture").value<QImage>();
    m_SurfacePicture = bag.value("MasterWindowPicture").value<QImage>();
    update();
    m_SubWindowStyle = static_cast<std::int16_t>(bag.value("SubWindowStyle", 0).toInt());
    m_FlipSubHorizontal = static_cast<std::int16_t>(bag.value("FlipSubHorizontal", 0).toInt());
    m_FlipSubVertical = static_cast<std::int16_t>(bag.value("FlipSubVertical", 0).toInt());
    m_MasterWindowStyle = static_cast<std::int16_t>(bag.value("MasterWindowStyle", 0).toInt());
    m_SizingEnabled = bag.value("SizingEnabled", true).toBool();
}

// Entries are written only when they differ from the defaults InitProperties sets. The sub
// window's offset and size are not written, and of the limits only HOffsetMaximum is, so
// ReadProperties falls back on defaults for the rest.
void PositioningBox::WriteProperties(QVariantMap& bag) const {
    Write(bag, "WindowName", m_WindowName, QStringLiteral("0"));
    Write(bag, "MasterWindowHSize", m_MasterWindowHSize, 0);
    Write(bag, "MasterWindowVSize", m_MasterWindowVSize, 0);
    Write(bag, "SubWindowColor", Picture2->BackColor(), 0x8000000Fu);
    Write(bag, "MasterWindowColor", Picture1->BackColor(), 0x8000000Fu);
    Write(bag, "SubWindowEnabled", m_SubWindowEnabled, true);
    Write(bag, "HOffsetToolTip", cwnCaptureHOffset->toolTip(), QString());
    Write(bag, "VOffsetToolTip", cwnCaptureVOffset->toolTip(), QString());
    Write(bag, "HSizeToolTip", cwnCaptureHSize->toolTip(), QString());
    Write(bag, "VSizeToolTip", cwnCaptureVSize->toolTip(), QString());
    Write(bag, "HOffsetMaximum", cwnCaptureHOffset->Maximum(), 9999.0);
    Write(bag, "WindowToolTip", Picture1->toolTip(), QString());
    Write(bag, "SubWindowBorderStyle", Shape1->BorderStyle(), std::int16_t(0));
    Write(bag, "SubWindowBorderColor", Shape1->BorderColor(), 0x80000008u);
    Write(bag, "SubWindowPicture", m_SurfacePicture, QImage());
    Write(bag, "MasterWindowPicture", m_SurfacePicture, QImage());
    Write(bag, "SubWindowStyle", m_SubWindowStyle, std::int16_t(0));
    Write(bag, "FlipSubHorizontal", m_FlipSubHorizontal, std::int16_t(0));
    Write(bag, "FlipSubVertical", m_FlipSubVertical, std::int16_t(0));
    Write(bag, "MasterWindowStyle", m_MasterWindowStyle, std::int16_t(0));
    Write(bag, "SizingEnabled", m_SizingEnabled, true);
}

// ---- properties -------------------------------------------------------------------------------

void PositioningBox::WindowName(const QString& value) {
    m_WindowName = value;
    // The name prefixes both group headings, so "Capture" gives "Capture Offset" and "Capture
    // Size".
    lblOffset->setText(value + " Offset");
    lblSize->setText(value + " Size");
    emit PropertyChanged("WindowName");
}

std::int16_t PositioningBox::MasterWindowHSize() const {
    // The raster sizes are stored as ints. A value read from the bag beyond 16 bits raises the
    // overflow error instead of being cut.
    if (m_MasterWindowHSize > 32767 || m_MasterWindowHSize < -32768)
        RaiseOverflow();
    return static_cast<std::int16_t>(m_MasterWindowHSize);
}

std::int16_t PositioningBox::MasterWindowVSize() const {
    if (m_MasterWindowVSize > 32767 || m_MasterWindowVSize < -32768)
        RaiseOverflow();
    return static_cast<std::int16_t>(m_MasterWindowVSize);
}

double PositioningBox::SubWindowHSize() const {
    // The sub window's values live in the edits themselves. Each setter changes the edit, whose
    // ValueChanged handler moves the widgets, and then reports the property.
    return cwnCaptureHSize->Value();
}
void PositioningBox::SubWindowHSize(double value) {
    cwnCaptureHSize->SetValue(value);
    emit PropertyChanged("SubWindowHSize");
}
double PositioningBox::SubWindowVSize() const {
    return cwnCaptureVSize->Value();
}
void PositioningBox::SubWindowVSize(double value) {
    cwnCaptureVSize->SetValue(value);
    emit PropertyChanged("SubWindowVSize");
}
double PositioningBox::SubWindowHOffset() const {
    return cwnCaptureHOffset->Value();
}
void PositioningBox::SubWindowHOffset(double value) {
    cwnCaptureHOffset->SetValue(value);
    emit PropertyChanged("SubWindowHOffset");
}
double PositioningBox::SubWindowVOffset() const {
    return cwnCaptureVOffset->Value();
}
void PositioningBox::SubWindowVOffset(double value) {
    cwnCaptureVOffset->SetValue(value);
    emit PropertyChanged("SubWindowVOffset");
}

double PositioningBox::HSizeMaximum() const {
    return cwnCaptureHSize->Maximum();
}
void PositioningBox::HSizeMaximum(double value) {
    // Int is applied to the new maximum before it is set; the edit's minimum stays as it is.
    cwnCaptureHSize->SetMinMax(cwnCaptureHSize->Minimum(), Int(value));
    emit PropertyChanged("HSizeMaximum");
}
double PositioningBox::VSizeMaximum() const {
    return cwnCaptureVSize->Maximum();
}
void PositioningBox::VSizeMaximum(double value) {
    cwnCaptureVSize->SetMinMax(cwnCaptureVSize->Minimum(), Int(value));
    emit PropertyChanged("VSizeMaximum");
}
double PositioningBox::VOffsetMaximum() const {
    return cwnCaptureVOffset->Maximum();
}
void PositioningBox::VOffsetMaximum(double value) {
    cwnCaptureVOffset->SetMinMax(cwnCaptureVOffset->Minimum(), Int(value));
    emit PropertyChanged("VOffsetMaximum");
}
double PositioningBox::HOffsetMaximum() const {
    return cwnCaptureHOffset->Maximum();
}
void PositioningBox::HOffsetMaximum(double value) {
    cwnCaptureHOffset->SetMinMax(cwnCaptureHOffset->Minimum(), value);
    emit PropertyChanged("HOffsetMaximum");
}
double PositioningBox::HSizeMinimum() const {
    return cwnCaptureHSize->Minimum();
}
void PositioningBox::HSizeMinimum(double value) {
    // The minimum never exceeds the raster. With a 1024-pixel raster, 1500 gives 1024, while 10.7
    // gives Int(10.7).
    const double raster = static_cast<double>(m_MasterWindowHSize);
    cwnCaptureHSize->SetMinMax(value < raster ? Int(value) : raster, cwnCaptureHSize->Maximum());
    emit PropertyChanged("HSizeMinimum");
}
double PositioningBox::VSizeMinimum() const {
    return cwnCaptureVSize->Minimum();
}
void PositioningBox::VSizeMinimum(double value) {
    const double raster = static_cast<double>(m_MasterWindowVSize);
    cwnCaptureVSize->SetMinMax(value < raster ? Int(value) : raster, cwnCaptureVSize->Maximum());
    emit PropertyChanged("VSizeMinimum");
}
double PositioningBox::HOffsetMinimum() const {
    return cwnCaptureHOffset->Minimum();
}
void PositioningBox::HOffsetMinimum(double value) {
    cwnCaptureHOffset->SetMinMax(Int(value), cwnCaptureHOffset->Maximum());
    emit PropertyChanged("HOffsetMinimum");
}
double PositioningBox::VOffsetMinimum() const {
    return cwnCaptureVOffset->Minimum();
}
void PositioningBox::VOffsetMinimum(double value) {
    cwnCaptureVOffset->SetMinMax(Int(value), cwnCaptureVOffset->Maximum());
    emit PropertyChanged("VOffsetMinimum");
}

std::uint32_t PositioningBox::SubWindowColor() const {
    return Picture2->BackColor();
}
void PositioningBox::SubWindowColor(std::uint32_t value) {
    Picture2->BackColor(value);
    emit PropertyChanged("SubWindowColor");
}
std::uint32_t PositioningBox::MasterWindowColor() const {
    return Picture1->BackColor();
}
void PositioningBox::MasterWindowColor(std::uint32_t value) {
    Picture1->BackColor(value);
    emit PropertyChanged("MasterWindowColor");
}

void PositioningBox::SubWindowEnabled(bool value) {
    m_SubWindowEnabled = value;
    // Both sub-window forms, all four edits and their captions are enabled or disabled together;
    // the master window stays usable.
    for (QWidget* w : std::initializer_list<QWidget*>{Picture2, Image2, cwnCaptureHOffset, cwnCaptureVOffset,
                                                      cwnCaptureHSize, cwnCaptureVSize, lblSize, lblOffset,
                                                      lblHSubOffset, lblVSubOffset, lblHSubSize, lblVSubSize})
        w->setEnabled(value);
    emit PropertyChanged("SubWindowEnabled");
}

QString PositioningBox::HOffsetToolTip() const {
    return cwnCaptureHOffset->toolTip();
}
void PositioningBox::HOffsetToolTip(const QString& value) {
    cwnCaptureHOffset->setToolTip(value);
    emit PropertyChanged("HOffsetToolTip");
}
QString PositioningBox::VOffsetToolTip() const {
    return cwnCaptureVOffset->toolTip();
}
void PositioningBox::VOffsetToolTip(const QString& value) {
    cwnCaptureVOffset->setToolTip(value);
    emit PropertyChanged("VOffsetToolTip");
}
QString PositioningBox::HSizeToolTip() const {
    return cwnCaptureHSize->toolTip();
}
void PositioningBox::HSizeToolTip(const QString& value) {
    cwnCaptureHSize->setToolTip(value);
    emit PropertyChanged("HSizeToolTip");
}
QString PositioningBox::VSizeToolTip() const {
    return cwnCaptureVSize->toolTip();
}
void PositioningBox::VSizeToolTip(const QString& value) {
    cwnCaptureVSize->setToolTip(value);
    emit PropertyChanged("VSizeToolTip");
}
QString PositioningBox::WindowToolTip() const {
    return Picture1->toolTip();
}
void PositioningBox::WindowToolTip(const QString& value) {
    Picture1->setToolTip(value);
    emit PropertyChanged("WindowToolTip");
}

std::int16_t PositioningBox::SubWindowBorderStyle() const {
    return Shape1->BorderStyle();
}
void PositioningBox::SubWindowBorderStyle(std::int16_t value) {
    // Both outlines take the same style and colour: Shape1 beneath the sub window, and Shape2
    // inside the sub picture box.
    Shape1->BorderStyle(value);
    Shape2->BorderStyle(value);
    emit PropertyChanged("SubWindowBorderStyle");
}
std::uint32_t PositioningBox::SubWindowBorderColor() const {
    return Shape1->BorderColor();
}
void PositioningBox::SubWindowBorderColor(std::uint32_t value) {
    Shape1->BorderColor(value);
    Shape2->BorderColor(value);
    emit PropertyChanged("SubWindowBorderColor");
}

void PositioningBox::SubWindowStyle(std::int16_t value) {
    m_SubWindowStyle = value;
    // Style 0 shows the plain sub picture box, and any other value shows the sub image. Both forms
    // keep the same geometry through every move and size, so switching shows the sub window where
    // it was.
    Picture2->setVisible(value == 0);
    Image2->setVisible(value != 0);
    emit PropertyChanged("SubWindowStyle");
}

QImage PositioningBox::SubWindowPicture() const {
    std::int16_t w = 0, h = 0;
    // Captures Picture2 less one pixel on each side; the size the capture works out lands in w and
    // h and is then dropped.
    return CaptureControlImage(Picture2, 1, 0, 0, 0, 0, w, h);
}

void PositioningBox::SubWindowPicture(const QImage& picture) {
    Image2->Picture(picture);
    emit PropertyChanged("SubWindowPicture");
    emit SubPictureChanged();
}

QImage PositioningBox::MasterWindowPicture() const {
    std::int16_t w = 0, h = 0;
    // The two-pixel border matches the frame width Picture1 was built with, so the capture is the
    // frame's contents.
    return CaptureControlImage(Picture1, 2, 0, 0, 0, 0, w, h);
}

void PositioningBox::MasterWindowPicture(const QImage& picture) {
    Image1->Picture(picture);
    emit PropertyChanged("MasterWindowPicture");
}

void PositioningBox::FlipSubHorizontal(std::int16_t value) {
    m_FlipSubHorizontal = value;
    emit PropertyChanged("FlipSubHorizontal");
}

void PositioningBox::FlipSubVertical(std::int16_t value) {
    m_FlipSubVertical = value;
    emit PropertyChanged("FlipSubVertical");
}

void PositioningBox::MasterWindowStyle(std::int16_t value) {
    m_MasterWindowStyle = value;
    emit PropertyChanged("MasterWindowStyle");
    // A nonzero style shows the master image over the background; 0 hides it.
    Image1->setVisible(value != 0);
}

QWidget* PositioningBox::SubWindowHWnd() const {
    return Picture2;
}
QImage* PositioningBox::SubWindowHDC() {
    // Both return the picture box's drawing surface at its current contents size; whatever is
    // drawn into it shows at the next repaint.
    return Picture2->Surface();
}
QImage* PositioningBox::MasterWindowHDC() {
    return Picture1->Surface();
}

void PositioningBox::LockPicture() {
    // The master window's drawing is always retained here; only the repaint is left to do.
    Picture1->update();
}

void PositioningBox::ClearPicture() {
    // The master picture and its drawn surface are dropped, leaving only the background colour.
    Picture1->Picture(QImage());
    Picture1->ClearSurface();
}

// Builds what the master window shows from its stored layers rather than grabbing it. The layers,
// in order: background colour, picture, surface, the visible master image, the visible sub image,
// and the sub picture box with its own colour, picture and surface. The outlines are not drawn.
// Child geometries count from the client's corner, which matches the image's origin.
QImage PositioningBox::ClientImage() const {
    const QSize size = Picture1->contentsRect().size();
    if (size.isEmpty())
        return QImage();
    QImage out(size, QImage::Format_RGB32);
    out.fill(ColorFromValue(Picture1->BackColor()));
    QPainter p(&out);
    if (!Picture1->Picture().isNull())
        p.drawImage(QPoint(0, 0), Picture1->Picture());
    if (Picture1->HasSurface())
        p.drawImage(QPoint(0, 0), Picture1->SurfaceImage());
    if (!Image1->isHidden() && !Image1->Picture().isNull())
        p.drawImage(Image1->geometry(), Image1->Picture());
    if (!Image2->isHidden() && !Image2->Picture().isNull())
        p.drawImage(Image2->geometry(), Image2->Picture());
    if (!Picture2->isHidden() && !Picture2->geometry().isEmpty()) {
        const QRect r = Picture2->geometry();
        p.fillRect(r, ColorFromValue(Picture2->BackColor()));
        if (!Picture2->Picture().isNull())
            p.drawImage(r.topLeft(), Picture2->Picture());
        if (Picture2->HasSurface())
            p.drawImage(r.topLeft(), Picture2->SurfaceImage());
    }
    return out;
}

void PositioningBox::SizingEnabled(bool value) {
    // Sizing also decides, through HoverTest, whether the sub picture box offers size zones; the
    // sub image form offers them either way.
    m_SizingEnabled = value;
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblSize, lblHSubSize, lblVSubSize, cwnCaptureHSize, cwnCaptureVSize})
        w->setEnabled(value);
    emit PropertyChanged("SizingEnabled");
}

void PositioningBox::ShowSizeFields(bool visible) {
    // Only the size group is hidden or shown; its values and limits stay and still apply.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblSize, lblHSubSize, lblVSubSize, cwnCaptureHSize, cwnCaptureVSize})
        w->setVisible(visible);
}

void PositioningBox::paintEvent(QPaintEvent*) {
    // The stored surface picture is drawn at the box's top-left, beneath all child widgets;
    // nothing is drawn when none is set.
    if (m_SurfacePicture.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_SurfacePicture);
}

// ---- raster fitting and limits ----------------------------------------------------------------

int PositioningBox::ClientWidth() const {
    // The client extent is the master window's extent less 60 twips. The master image and every
    // proportional value treat it as the full raster extent.
    return Width(Picture1) - 60;
}
int PositioningBox::ClientHeight() const {
    return Height(Picture1) - 60;
}

void PositioningBox::ResizeMasterWindow(std::int16_t H, std::int16_t V) {
    // A zero raster size becomes 1, so the aspect ratio and the proportions below never divide by
    // zero. After the master window is fitted, the sub window's three layers are pulled back
    // inside the new client. They are shifted left or up when they reach past the far edge, and
    // pinned to 0 and cut to the client extent when that shift takes them below 0.
    m_MasterWindowHSize = H == 0 ? 1 : H;
    m_MasterWindowVSize = V == 0 ? 1 : V;
    FitMasterWindow(m_MasterWindowVSize, m_MasterWindowHSize);

    QWidget* layers[] = {Picture2, Image2, Shape1};
    int W1 = ClientWidth();
    if (W1 - Left(Picture2) < Width(Picture2))
        for (QWidget* w : layers)
            SetLeft(w, W1 - Width(Picture2));
    if (Left(Picture2) < 0)
        for (QWidget* w : layers) {
            SetLeft(w, 0);
            SetWidth(w, W1);
        }
    int H1 = ClientHeight();
    if (H1 - Top(Picture2) < Height(Picture2))
        for (QWidget* w : layers)
            SetTop(w, H1 - Height(Picture2));
    if (Top(Picture2) < 0)
        for (QWidget* w : layers) {
            SetTop(w, 0);
            SetHeight(w, H1);
        }

    Shape2->resize(Picture2->size());
    // m_Updating holds off UpdateLimits while the four values are written one by one. Limits
    // worked from a mix of new and old values could cut the values still to come, so the limits
    // are renewed once at the end.
    m_Updating = true;
    const double rw = m_MasterWindowHSize, rh = m_MasterWindowVSize;
    const double L = Left(Picture2), T = Top(Picture2), W = Width(Picture2), Hh = Height(Picture2);
    // The edits keep their values within their limits; the new values lie within the new raster,
    // so the old raster's maxima must not cut them before the limits are renewed.
    for (CWNumEdit* e : {cwnCaptureHSize, cwnCaptureHOffset})
        e->SetMinMax(e->Minimum(), std::max(e->Maximum(), rw));
    for (CWNumEdit* e : {cwnCaptureVSize, cwnCaptureVOffset})
        e->SetMinMax(e->Minimum(), std::max(e->Maximum(), rh));
    // Example: a sub window 585 twips wide, in a 2340-twip client of a 1024-pixel raster, gets a
    // size of 585 / 2340 * 1024 = 256.
    cwnCaptureHSize->SetValue(W / W1 * rw);
    cwnCaptureHOffset->SetValue(L / W1 * rw);
    cwnCaptureVSize->SetValue(Hh / H1 * rh);
    cwnCaptureVOffset->SetValue(T / H1 * rh);
    m_Updating = false;
    UpdateLimits();

    // Only MasterWindowHSize is reported, once, for a change of both axes.
    lblHSize->setText(QString::number(H) + " pixels");
    lblVSize->setText(QString::number(V) + " lines");
    emit PropertyChanged("MasterWindowHSize");
}

// The edits and their captions, right of the master window, get the room their texts need at
// the box's font (the designed twips were measured for a smaller one): two columns as wide as
// the widest edit or caption, one heading over both. The master window keeps its designed place.
void PositioningBox::LayOutEdits() {
    const QFontMetrics metrics(font());
    CWNumEdit* const edits[4] = {cwnCaptureHOffset, cwnCaptureVOffset, cwnCaptureHSize, cwnCaptureVSize};
    int column = 0;
    int editHeight = 0;
    for (CWNumEdit* e : edits) {
        column = std::max(column, e->sizeHint().width());
        editHeight = std::max(editHeight, e->sizeHint().height());
    }
    for (QLabel* l : {lblHSubOffset, lblVSubOffset, lblHSubSize, lblVSubSize})
        column = std::max(column, metrics.horizontalAdvance(l->text()) + 4);
    const int line = metrics.height() + 2;
    const int gap = 4;
    const int x1 = Px(2640);
    const int x2 = x1 + column + gap;
    const int right = x2 + column;
    int y = 0;
    auto group = [&](QLabel* heading, CWNumEdit* h, CWNumEdit* v, QLabel* hCaption, QLabel* vCaption) {
        heading->setGeometry(x1, y, right - x1, line);
        y += line;
        h->setGeometry(x1, y, column, editHeight);
        v->setGeometry(x2, y, column, editHeight);
        y += editHeight;
        hCaption->setGeometry(x1, y, column, line);
        vCaption->setGeometry(x2, y, column, line);
        y += line;
    };
    group(lblOffset, cwnCaptureHOffset, cwnCaptureVOffset, lblHSubOffset, lblVSubOffset);
    // The raster height stands between the two groups, beside the master window.
    y += gap;
    // Room is kept for the widest height a 16-bit raster size can show, whatever the current text
    // says.
    lblVSize->setGeometry(lblVSize->x(), y,
                          std::max(lblVSize->width(), metrics.horizontalAdvance("32767 lines") + 4), line);
    y += line + gap;
    group(lblSize, cwnCaptureHSize, cwnCaptureVSize, lblHSubSize, lblVSubSize);
    lblHSize->setGeometry(lblHSize->x(), lblHSize->y(),
                          std::max(lblHSize->width(), metrics.horizontalAdvance("32767 pixels") + 4),
                          std::max(lblHSize->height(), line));
    // The width reaches the right column plus a gap. The height is the largest of the box's
    // height, the stacked groups and the bottom of the width caption.
    m_LaidOutSize = QSize(right + gap, std::max({height(), y, lblHSize->geometry().bottom() + 1}));
    resize(m_LaidOutSize);
}

QSize PositioningBox::sizeHint() const {
    // Both hints give the laid-out size, so a layout keeps the box at the room LayOutEdits worked
    // out.
    return m_LaidOutSize;
}

QSize PositioningBox::minimumSizeHint() const {
    return m_LaidOutSize;
}

// The arguments come vertical first, and the design rectangle is in pixels. The 1:1 cases give one
// screen pixel per raster unit plus the 60-twip frame, centred in the design. If the raster is
// relatively taller than the design (d <= r) and taller in pixels, the height is pinned to the
// design and the width follows the aspect. If it is relatively wider and wider than the design,
// the width is pinned instead. Example: 1024 x 1024 gives r = 1, taking the height branch.
void PositioningBox::FitMasterWindow(double V, double H) {
    const double DL = m_DesignRect[0], DT = m_DesignRect[1], DW = m_DesignRect[2], DH = m_DesignRect[3];
    const double r = V / H;
    const double d = DH / DW;
    const double tp = kTwipsPerPixel;
    auto oneToOne = [&] {
        SetWidth(Picture1, H * tp + 60);
        SetLeft(Picture1, (DL + Int((DW - H) / 2)) * tp);
        SetHeight(Picture1, V * tp + 60);
        SetTop(Picture1, (DT + Int((DH - V) / 2)) * tp);
    };
    if (d <= r) {
        if (V > DH) {
            SetHeight(Picture1, DH * tp);
            SetTop(Picture1, DT * tp);
            // The width comes from the pinned height through the aspect, plus the frame. It is
            // turned back into pixels to centre it across the design width.
            SetWidth(Picture1, Int(Height(Picture1) / r) + 60);
            const double w = Width(Picture1) / tp;
            SetLeft(Picture1, (DL + Int((DW - w) / 2)) * tp);
        } else {
            SetHeight(Picture1, V * tp + 60);
            SetTop(Picture1, (DT + Int((DH - V) / 2)) * tp);
            SetWidth(Picture1, H * tp + 60);
            SetLeft(Picture1, (DL + Int((DW - H) / 2)) * tp);
        }
    } else if (H > DW) {
        SetWidth(Picture1, DW * tp);
        SetLeft(Picture1, DL * tp);
        SetHeight(Picture1, Int(Width(Picture1) * r) + 60);
        const double h = Height(Picture1) / tp;
        SetTop(Picture1, (DT + Int((DH - h) / 2)) * tp);
    } else {
        oneToOne();
    }
    // The master picture always fills the client area.
    SetWidth(Image1, ClientWidth());
    SetHeight(Image1, ClientHeight());
    // The raster-size captions follow the master window: the width caption sits 60 twips below it
    // and the height caption 105 twips to its right.
    SetTop(lblHSize, Top(Picture1) + Height(Picture1) + 60);
    SetLeft(lblVSize, Left(Picture1) + Width(Picture1) + 105);
}

// Each offset may reach only the raster less its size, and each size only the raster less its
// offset. Example: raster 1024, size 640 and offset 100 give an offset maximum of 384 and a size
// maximum of 924. The minima are kept.
void PositioningBox::UpdateLimits() {
    const double rw = m_MasterWindowHSize, rh = m_MasterWindowVSize;
    cwnCaptureHOffset->SetMinMax(cwnCaptureHOffset->Minimum(), rw - cwnCaptureHSize->Value());
    cwnCaptureHSize->SetMinMax(cwnCaptureHSize->Minimum(), rw - cwnCaptureHOffset->Value());
    cwnCaptureVOffset->SetMinMax(cwnCaptureVOffset->Minimum(), rh - cwnCaptureVSize->Value());
    cwnCaptureVSize->SetMinMax(cwnCaptureVSize->Minimum(), rh - cwnCaptureVOffset->Value());
}

// ---- edits ------------------------------------------------------------------------------------

int PositioningBox::TwipPosition(double v, double R, int C) {
    // Whole screen pixels, within what a 16-bit twip length can hold.
    const int n = RoundEven16(v / R * C / kTwipsPerPixel);
    // Maps v of a raster R across C twips. With R = 1024, v = 512 lands at the pixel nearest C /
    // 2, rounded half to even. The clamp keeps the pixel count times kTwipsPerPixel within 16
    // bits.
    return std::clamp(n, -32768 / kTwipsPerPixel, 32767 / kTwipsPerPixel) * kTwipsPerPixel;
}

void PositioningBox::cwnCaptureHOffset_ValueChanged() {
    // During a move drag the drag has already placed the widgets, so the value it writes only
    // renews the limits. A zero raster skips placement to avoid dividing by zero. PositionChanged
    // is sent only for changes made outside a drag, since the drags send their own.
    if (!m_Moving && m_MasterWindowHSize != 0) {
        const int L = TwipPosition(cwnCaptureHOffset->Value(), m_MasterWindowHSize, ClientWidth());
        for (QWidget* w : std::initializer_list<QWidget*>{Picture2, Image2, Shape1})
            SetLeft(w, L);
    }
    if (!m_Updating)
        UpdateLimits();
    if (!m_Moving && !m_Sizing)
        emit PositionChanged();
}

void PositioningBox::cwnCaptureVOffset_ValueChanged() {
    // Works as the horizontal offset does, for the top edge and the raster height.
    if (!m_Moving && m_MasterWindowVSize != 0) {
        const int T = TwipPosition(cwnCaptureVOffset->Value(), m_MasterWindowVSize, ClientHeight());
        for (QWidget* w : std::initializer_list<QWidget*>{Picture2, Image2, Shape1})
            SetTop(w, T);
    }
    if (!m_Updating)
        UpdateLimits();
    if (!m_Moving && !m_Sizing)
        emit PositionChanged();
}

void PositioningBox::cwnCaptureHSize_ValueChanged() {
    // During a size drag the widgets stay as the drag set them. Otherwise the three layers take
    // the new width, never below 0, and the outline inside the sub picture box follows its size.
    if (!m_Sizing && m_MasterWindowHSize != 0) {
        const int W = std::max(0, TwipPosition(cwnCaptureHSize->Value(), m_MasterWindowHSize, ClientWidth()));
        for (QWidget* w : std::initializer_list<QWidget*>{Picture2, Shape1, Image2})
            SetWidth(w, W);
        Shape2->resize(Picture2->size());
    }
    if (!m_Updating)
        UpdateLimits();
    if (!m_Moving && !m_Sizing)
        emit SizeChanged();
}

void PositioningBox::cwnCaptureVSize_ValueChanged() {
    if (!m_Sizing && m_MasterWindowVSize != 0) {
        const int H =
            std::max(0, TwipPosition(cwnCaptureVSize->Value(), m_MasterWindowVSize, ClientHeight()));
        for (QWidget* w : std::initializer_list<QWidget*>{Picture2, Shape1, Image2})
            SetHeight(w, H);
        Shape2->resize(Picture2->size());
    }
    if (!m_Updating)
        UpdateLimits();
    if (!m_Moving && !m_Sizing)
        emit SizeChanged();
}

// ---- mouse ------------------------------------------------------------------------------------

QWidget* PositioningBox::FormWidget(Form form) const {
    // FormPicture is the plain sub picture box; any other form is the sub image.
    return form == FormPicture ? static_cast<QWidget*>(Picture2) : static_cast<QWidget*>(Image2);
}

void PositioningBox::ApplyPointer(Form form) {
    QWidget* w = FormWidget(form);
    // Custom shows the hand, closed while that form is being moved and open otherwise; each sizing
    // shape shows the arrow for its zone.
    switch (m_Pointer[form]) {
    case Pointer::Default:
        w->unsetCursor();
        break;
    case Pointer::SizeNWSE:
        w->setCursor(Qt::SizeFDiagCursor);
        break;
    case Pointer::SizeNESW:
        w->setCursor(Qt::SizeBDiagCursor);
        break;
    case Pointer::SizeNS:
        w->setCursor(Qt::SizeVerCursor);
        break;
    case Pointer::SizeWE:
        w->setCursor(Qt::SizeHorCursor);
        break;
    case Pointer::Custom:
        w->setCursor(m_ClosedHand[form] ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    }
}

bool PositioningBox::eventFilter(QObject* watched, QEvent* event) {
    // Shape2 follows the sub picture box and the master image follows Picture1's client on every
    // resize. Mouse presses, moves and releases on either sub-window form are turned into twips
    // within that form and consumed, so the widgets themselves never receive them.
    if (watched == Picture2 && event->type() == QEvent::Resize)
        Shape2->resize(Picture2->size());
    if (watched == Picture1 && event->type() == QEvent::Resize) {
        SetWidth(Image1, ClientWidth());
        SetHeight(Image1, ClientHeight());
    }
    if (watched != Picture2 && watched != Image2)
        return QWidget::eventFilter(watched, event);
    const Form form = watched == Picture2 ? FormPicture : FormImage;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint p = m->position().toPoint();
        SubMouseDown(form, m->button(), p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        const QPoint p = m->position().toPoint();
        SubMouseMove(form, m->buttons(), p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        SubMouseUp(form, m->button());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// A left press on the hand starts a move, and a left press in a size zone starts sizing with the
// edges HoverTest chose. Either way the anchor records the pointer in the client's twips, as the
// form's corner plus the local position, and later moves measure their steps from it.
void PositioningBox::SubMouseDown(Form form, Qt::MouseButton button, int X, int Y) {
    QWidget* w = FormWidget(form);
    const Pointer ptr = m_Pointer[form];
    if (ptr == Pointer::Custom && button == Qt::LeftButton) {
        m_ClosedHand[form] = true;
        m_Pointer[form] = Pointer::Custom;
        ApplyPointer(form);
        m_Moving = true;
    } else if (ptr != Pointer::Default && ptr != Pointer::Custom && button == Qt::LeftButton) {
        m_Sizing = true;
    }
    m_DragX = static_cast<std::int32_t>(RoundHalfEven(Left(w) + X));
    m_DragY = static_cast<std::int32_t>(RoundHalfEven(Top(w) + Y));
    emit MouseDown();
}

void PositioningBox::SubMouseMove(Form form, Qt::MouseButtons buttons, int X, int Y) {
    // The pointer shape is judged on every move, also while buttons are held. Only a held left
    // button drags, in the way the pointer shape HoverTest left decides.
    HoverTest(form, X, Y);
    if (!(buttons & Qt::LeftButton))
        return;
    const Pointer ptr = m_Pointer[form];
    if (ptr == Pointer::Custom)
        MoveDrag(form, X, Y);
    else if (ptr != Pointer::Default)
        SizeDrag(form, X, Y);
}

void PositioningBox::SubMouseUp(Form form, Qt::MouseButton button) {
    // A release ends a move only for the hand and the left button, but it ends sizing for any
    // button.
    if (m_Pointer[form] == Pointer::Custom && button == Qt::LeftButton) {
        m_ClosedHand[form] = false;
        m_Pointer[form] = Pointer::Custom;
        ApplyPointer(form);
        m_Moving = false;
    }
    m_Sizing = false;
    emit MouseUp();
}

void PositioningBox::HoverTest(Form form, int X, int Y) {
    QWidget* w = FormWidget(form);
    const int W = Width(w), H = Height(w);
    // Zones lie along the edges: 30 twips at the bottom and right, 15 at the top and left. Corners
    // reach along the edges for 30% of the side, capped at 210 twips, so a 600-twip width gives
    // 180 and a 1000-twip width gives 210. The twelve rules are tried in order, corners before
    // edges, and the first match wins. No zones are offered during a move or size, or on the sub
    // picture box while sizing is disabled.
    const int reach = 0.3 * W > 210 ? 210 : static_cast<int>(RoundHalfEven(0.3 * W));
    const int vreach = 0.3 * H > 210 ? 210 : static_cast<int>(RoundHalfEven(0.3 * H));
    const bool zones = !m_Moving && !m_Sizing && (form == FormImage || m_SizingEnabled);
    // left edge, top edge: 1 yes, 0 no, -1 unchanged; axes: 3 both, 1 width, 2 height.
    struct Zone {
        Pointer shape;
        int left, top, axes;
    };
    const Zone* hit = nullptr;
    static const Zone kZones[] = {
        {Pointer::SizeNWSE, 0, 0, 3}, {Pointer::SizeNWSE, 0, 0, 3}, {Pointer::SizeNESW, 0, 1, 3},
        {Pointer::SizeNESW, 0, 1, 3}, {Pointer::SizeNESW, 1, 0, 3}, {Pointer::SizeNESW, 1, 0, 3},
        {Pointer::SizeNWSE, 1, 1, 3}, {Pointer::SizeNWSE, 1, 1, 3}, {Pointer::SizeNS, -1, 0, 2},
        {Pointer::SizeWE, 0, -1, 1},  {Pointer::SizeNS, -1, 1, 2},  {Pointer::SizeWE, 1, -1, 1}};
    if (zones) {
        const bool rules[12] = {X > W - reach && Y >= H - 30,
                                X >= W - 30 && Y > H - vreach,
                                X > W - reach && Y <= 15,
                                X >= W - 30 && Y < vreach,
                                X < reach && Y >= H - 30,
                                X <= 15 && Y > H - vreach,
                                X < reach && Y <= 15,
                                X <= 15 && Y < vreach,
                                Y >= H - 30,
                                X >= W - 30,
                                Y <= 15,
                                X <= 15};
        for (int k = 0; k < 12 && !hit; ++k)
            if (rules[k])
                hit = &kZones[k];
    }
    if (hit) {
        m_Pointer[form] = hit->shape;
        // A hit fixes which edge a drag moves: a value of 1 drags the left or top edge (stored as
        // -1), and 0 drags the right or bottom edge. A value of -1 keeps what an earlier hit set.
        if (hit->left >= 0)
            m_SizeLeftEdge = hit->left ? -1 : 0;
        if (hit->top >= 0)
            m_SizeTopEdge = hit->top ? -1 : 0;
        // m_SizeAxes holds two flags per form, width first, then height.
        m_SizeAxes[form * 2] = (hit->axes & 1) != 0;
        m_SizeAxes[form * 2 + 1] = (hit->axes & 2) != 0;
    } else if (!m_Sizing) {
        // Outside every zone the hand returns, except during sizing, when the size shape stays.
        m_Pointer[form] = Pointer::Custom;
    }
    ApplyPointer(form);
}

void PositioningBox::MoveDrag(Form form, int X, int Y) {
    QWidget* w = FormWidget(form);
    const int Wc = ClientWidth(), Hc = ClientHeight();
    const int L = Left(w), T = Top(w), W = Width(w), H = Height(w);
    // The step is the pointer's movement since the anchor, clamped so the form stays inside the
    // client. With L = 300 and W = 600 in a 2340-twip client, a step of +2000 becomes +1440. The
    // anchor advances only by the applied step, so after an overshoot the form waits at the edge
    // until the pointer comes back to it.
    int dx = L + X - m_DragX;
    if (dx < -L)
        dx = -L;
    else if (dx > Wc - (W + L))
        dx = Wc - (W + L);
    int dy = T + Y - m_DragY;
    if (dy < -T)
        dy = -T;
    else if (dy > Hc - (H + T))
        dy = Hc - (H + T);
    m_DragX += dx;
    m_DragY += dy;
    if (dy != 0)
        SetTop(w, T + dy);
    if (dx != 0)
        SetLeft(w, L + dx);
    const int nl = Left(w), nt = Top(w);
    // The edits are rewritten only when the form's new position differs from where their current
    // value maps, so a typed fraction is kept while the pixel place stays the same. A form
    // touching the far edge writes the offset's exact maximum, which a proportion and rounding
    // could miss.
    if (nl != TwipPosition(cwnCaptureHOffset->Value(), m_MasterWindowHSize, Wc))
        cwnCaptureHOffset->SetValue(W + nl == Wc ? cwnCaptureHOffset->Maximum()
                                                 : double(nl) / Wc * m_MasterWindowHSize);
    if (nt != TwipPosition(cwnCaptureVOffset->Value(), m_MasterWindowVSize, Hc))
        cwnCaptureVOffset->SetValue(H + nt == Hc ? cwnCaptureVOffset->Maximum()
                                                 : double(nt) / Hc * m_MasterWindowVSize);
    // The other form and Shape1 follow by pixel position; Shape2 lives inside Picture2 and moves
    // with it.
    for (QWidget* other :
         {FormWidget(form == FormPicture ? FormImage : FormPicture), static_cast<QWidget*>(Shape1)})
        other->move(w->pos());
    if (dx != 0 || dy != 0)
        emit PositionChanged();
}

// Each axis is clamped by which edge moves. A dragged left edge may travel from the client's edge
// to where the least width is left; a right edge may travel from the least width to the client's
// far edge. The least width is the size minimum mapped to twips, but never under 75 twips, and
// heights work the same way.
void PositioningBox::SizeDrag(Form form, int X, int Y) {
    QWidget* w = FormWidget(form);
    const int Wc = ClientWidth(), Hc = ClientHeight();
    const int L = Left(w), T = Top(w), W = Width(w), H = Height(w);
    const bool sizeW = m_SizeAxes[form * 2], sizeH = m_SizeAxes[form * 2 + 1];
    const int posMinW = TwipPosition(HSizeMinimum(), m_MasterWindowHSize, Wc);
    const int leastW = posMinW > 75 ? posMinW : 75;
    const int posMinH = TwipPosition(VSizeMinimum(), m_MasterWindowVSize, Hc);
    const int leastH = posMinH > 75 ? posMinH : 75;

    int dx = L + X - m_DragX;
    if (m_SizeLeftEdge && sizeW) {
        if (dx < -L)
            dx = -L;
        else if (dx > W - leastW)
            dx = W - leastW;
    } else {
        if (dx < leastW - W)
            dx = leastW - W;
        else if (dx > Wc - (W + L))
            dx = Wc - (W + L);
    }
    int dy = T + Y - m_DragY;
    if (m_SizeTopEdge && sizeH) {
        if (dy < -T)
            dy = -T;
        else if (dy > H - leastH)
            dy = H - leastH;
    } else {
        if (dy < leastH - H)
            dy = leastH - H;
        else if (dy > Hc - (H + T))
            dy = Hc - (H + T);
    }
    m_DragX += dx;
    m_DragY += dy;
    // A dragged left or top edge moves the form and shrinks it by the same step, so its far edge
    // stays put; dragging the other edges only changes the extent.
    if (dy != 0 && sizeH) {
        if (m_SizeTopEdge) {
            SetHeight(w, H - dy);
            SetTop(w, T + dy);
        } else {
            SetHeight(w, H + dy);
        }
    }
    if (dx != 0 && sizeW) {
        if (m_SizeLeftEdge) {
            SetWidth(w, W - dx);
            SetLeft(w, L + dx);
        } else {
            SetWidth(w, W + dx);
        }
    }
    const int nl = Left(w), nt = Top(w), nw = Width(w), nh = Height(w);
    // A form at its least extent reports the exact minimum when Int(minimum) is nonzero. One whose
    // right or bottom edge reaches the client reports the exact maximum, and any other reports a
    // proportion, so the extremes come out as the edit's own limits.
    auto sizeValue = [](int length, int least, double minimum, bool atFarEdge, double maximum, int client,
                        double raster) {
        if (length == least && Int(minimum) != 0)
            return minimum;
        if (atFarEdge)
            return maximum;
        return double(length) / client * raster;
    };
    const double wantW = sizeValue(nw, leastW, HSizeMinimum(), nl + nw == Wc && !m_SizeLeftEdge,
                                   cwnCaptureHSize->Maximum(), Wc, m_MasterWindowHSize);
    const double wantH = sizeValue(nh, leastH, VSizeMinimum(), nt + nh == Hc && !m_SizeTopEdge,
                                   cwnCaptureVSize->Maximum(), Hc, m_MasterWindowVSize);
    // Sizes are written before offsets. m_Sizing keeps the size handlers from resizing the widgets
    // again, while the offset handlers still place them at the mapped position.
    cwnCaptureHSize->SetValue(wantW);
    cwnCaptureVSize->SetValue(wantH);
    if (nl != TwipPosition(cwnCaptureHOffset->Value(), m_MasterWindowHSize, Wc))
        cwnCaptureHOffset->SetValue(double(nl) / Wc * m_MasterWindowHSize);
    if (nt != TwipPosition(cwnCaptureVOffset->Value(), m_MasterWindowVSize, Hc))
        cwnCaptureVOffset->SetValue(double(nt) / Hc * m_MasterWindowVSize);
    // A left or top edge dragged outwards grows the size before the offset has made room for
    // it; the edit held it at the old limit, so it takes the value again now.
    if (cwnCaptureHSize->Value() != wantW)
        cwnCaptureHSize->SetValue(wantW);
    if (cwnCaptureVSize->Value() != wantH)
        cwnCaptureVSize->SetValue(wantH);
    // Shape1 and the other form take the dragged form's whole geometry.
    for (QWidget* other :
         {static_cast<QWidget*>(Shape1), FormWidget(form == FormPicture ? FormImage : FormPicture)})
        other->setGeometry(w->geometry());
    // A drag reports both signals once per applied step, since the edits' own handlers stay silent
    // while m_Sizing is set.
    if (dx != 0 || dy != 0) {
        emit PositionChanged();
        emit SizeChanged();
    }
}

} // namespace zr4
