#pragma once

// The positioning box: places a rectangle (the sub window) inside a video raster (the master
// window), shown at a reduced scale, with four numeric edits holding the rectangle's offset and
// size in raster units. Used by the output content page and the on-screen-display dialog.
//
// Lengths of the constituent controls are in twips, 15 to a screen pixel; the widgets keep them
// in whole pixels, so a length reads back as a multiple of 15, as it always did.

#include "pages/Twips.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace zr4 {

class CWNumEdit;

// A 32-bit colour value: with the top bit set the low byte names a system colour
// (3 inactive caption, 5 window background, 8 window text, 15 button face), otherwise
// red + 256 x green + 65536 x blue.
QColor ColorFromValue(std::uint32_t value);
std::uint32_t ValueFromRgb(int red, int green, int blue);

namespace positioning {

using zr4::kTwipsPerPixel;

// A picture box: a background colour, an optional picture of its own and a retained drawing
// surface that hosts paint into; optionally framed (the frame's children then live in client()).
class PictureBox : public QFrame {
    Q_OBJECT
  public:
    PictureBox(int frameWidth, QWidget* parent);
    QWidget* client() const { return client_; }
    // The client area follows the box's size also while the box is not shown (a hidden widget
    // gets its resize events only when it is shown).
    void SyncClient();
    std::uint32_t BackColor() const { return backColor_; }
    void BackColor(std::uint32_t value);
    const QImage& Picture() const { return picture_; }
    void Picture(const QImage& picture);
    // The drawing surface, the size of the client area; drawing into it shows at the next paint.
    QImage* Surface();
    void ClearSurface();
    bool HasSurface() const { return !surface_.isNull(); }
    const QImage& SurfaceImage() const { return surface_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* client_;
    std::uint32_t backColor_ = 0x8000000F;
    QImage picture_;
    QImage surface_;
};

// An image that stretches its picture to its size; without a picture it shows what lies below.
class StretchImage : public QWidget {
    Q_OBJECT
  public:
    explicit StretchImage(QWidget* parent);
    const QImage& Picture() const { return picture_; }
    void Picture(const QImage& picture);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
};

// A rectangle outline; it takes no mouse input.
class ShapeOutline : public QWidget {
    Q_OBJECT
  public:
    explicit ShapeOutline(QWidget* parent);
    std::int16_t BorderStyle() const { return style_; }
    void BorderStyle(std::int16_t style);
    std::uint32_t BorderColor() const { return color_; }
    void BorderColor(std::uint32_t color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::int16_t style_ = 1;
    std::uint32_t color_ = 0x80000008;
};

// Twip geometry of a widget.
int Left(const QWidget* w);
int Top(const QWidget* w);
int Width(const QWidget* w);
int Height(const QWidget* w);
void SetLeft(QWidget* w, double twips);
void SetTop(QWidget* w, double twips);
void SetWidth(QWidget* w, double twips);
void SetHeight(QWidget* w, double twips);

} // namespace positioning

class PositioningBox : public QWidget {
    Q_OBJECT
  public:
    // Pointer shapes of the sub window, as the hover test sets them.
    enum class Pointer { Default, SizeNWSE, SizeNESW, SizeNS, SizeWE, Custom };
    // The two forms of the sub window: the picture box and the image.
    enum Form { FormPicture = 0, FormImage = 1 };

    explicit PositioningBox(QWidget* parent = nullptr);

    // The size the box was laid out to: its designed size, widened so that the edits and their
    // captions show whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Settings kept by the host (property bag): defaults for a newly placed box, then reading
    // and writing them under their names.
    void InitProperties();
    void ReadProperties(const QVariantMap& bag);
    void WriteProperties(QVariantMap& bag) const;

    QString WindowName() const { return m_WindowName; }
    void WindowName(const QString& value);
    // The raster size; a stored size beyond 16 bits raises the overflow error.
    std::int16_t MasterWindowHSize() const;
    std::int16_t MasterWindowVSize() const;
    void ResizeMasterWindow(std::int16_t H, std::int16_t V);

    double SubWindowHSize() const;
    void SubWindowHSize(double value);
    double SubWindowVSize() const;
    void SubWindowVSize(double value);
    double SubWindowHOffset() const;
    void SubWindowHOffset(double value);
    double SubWindowVOffset() const;
    void SubWindowVOffset(double value);

    double HSizeMaximum() const;
    void HSizeMaximum(double value);
    double VSizeMaximum() const;
    void VSizeMaximum(double value);
    double VOffsetMaximum() const;
    void VOffsetMaximum(double value);
    double HOffsetMaximum() const;
    void HOffsetMaximum(double value);
    double HSizeMinimum() const;
    void HSizeMinimum(double value);
    double VSizeMinimum() const;
    void VSizeMinimum(double value);
    double HOffsetMinimum() const;
    void HOffsetMinimum(double value);
    double VOffsetMinimum() const;
    void VOffsetMinimum(double value);

    std::uint32_t SubWindowColor() const;
    void SubWindowColor(std::uint32_t value);
    std::uint32_t MasterWindowColor() const;
    void MasterWindowColor(std::uint32_t value);
    bool SubWindowEnabled() const { return m_SubWindowEnabled; }
    void SubWindowEnabled(bool value);

    QString HOffsetToolTip() const;
    void HOffsetToolTip(const QString& value);
    QString VOffsetToolTip() const;
    void VOffsetToolTip(const QString& value);
    QString HSizeToolTip() const;
    void HSizeToolTip(const QString& value);
    QString VSizeToolTip() const;
    void VSizeToolTip(const QString& value);
    QString WindowToolTip() const;
    void WindowToolTip(const QString& value);

    std::int16_t SubWindowBorderStyle() const;
    void SubWindowBorderStyle(std::int16_t value);
    std::uint32_t SubWindowBorderColor() const;
    void SubWindowBorderColor(std::uint32_t value);
    std::int16_t SubWindowStyle() const { return m_SubWindowStyle; }
    void SubWindowStyle(std::int16_t value);

    // The gets capture what the windows show now; the sets put a picture into an image layer.
    QImage SubWindowPicture() const;
    void SubWindowPicture(const QImage& picture);
    QImage MasterWindowPicture() const;
    void MasterWindowPicture(const QImage& picture);

    std::int16_t FlipSubHorizontal() const { return m_FlipSubHorizontal; }
    void FlipSubHorizontal(std::int16_t value);
    std::int16_t FlipSubVertical() const { return m_FlipSubVertical; }
    void FlipSubVertical(std::int16_t value);
    std::int16_t MasterWindowStyle() const { return m_MasterWindowStyle; }
    void MasterWindowStyle(std::int16_t value);

    // The windows and their drawing surfaces, for hosts that paint into them.
    QWidget* SubWindowHWnd() const;
    QImage* SubWindowHDC();
    QImage* MasterWindowHDC();
    void LockPicture();
    void ClearPicture();
    // What the master window's client area shows: its colour and drawing, the master picture,
    // and the sub window in its current form. Composed off screen, so that it is the same
    // whether or not the box is on the screen.
    QImage ClientImage() const;

    bool SizingEnabled() const { return m_SizingEnabled; }
    void SizingEnabled(bool value);
    // Shows or hides the size fields and their captions, for a host that shows the size itself.
    void ShowSizeFields(bool visible);

    // The pointer shape of a sub-window form (the state the hover test keeps).
    Pointer SubPointer(Form form) const { return m_Pointer[form]; }
    bool Moving() const { return m_Moving; }

    // Constituent controls.
    positioning::PictureBox* Picture1;
    positioning::PictureBox* Picture2;
    positioning::ShapeOutline* Shape2;
    positioning::ShapeOutline* Shape1;
    positioning::StretchImage* Image2;
    positioning::StretchImage* Image1;
    QLabel* lblOffset;
    CWNumEdit* cwnCaptureHOffset;
    CWNumEdit* cwnCaptureVOffset;
    QLabel* lblHSubOffset;
    QLabel* lblVSubOffset;
    QLabel* lblVSize;
    QLabel* lblSize;
    CWNumEdit* cwnCaptureHSize;
    CWNumEdit* cwnCaptureVSize;
    QLabel* lblHSubSize;
    QLabel* lblVSubSize;
    QLabel* lblHSize;

  signals:
    void SizeChanged();
    void PositionChanged();
    void MouseDown();
    void MouseUp();
    void SubPictureChanged();
    // A setting changed that a host being designed would save.
    void PropertyChanged(const QString& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void cwnCaptureHOffset_ValueChanged();
    void cwnCaptureVOffset_ValueChanged();
    void cwnCaptureHSize_ValueChanged();
    void cwnCaptureVSize_ValueChanged();
    void FitMasterWindow(double V, double H);
    void LayOutEdits();
    void UpdateLimits();
    // The twip position of a raster value on an axis of raster size R and client length C.
    static int TwipPosition(double v, double R, int C);
    int ClientWidth() const;
    int ClientHeight() const;
    QWidget* FormWidget(Form form) const;
    void ApplyPointer(Form form);
    void SubMouseDown(Form form, Qt::MouseButton button, int X, int Y);
    void SubMouseMove(Form form, Qt::MouseButtons buttons, int X, int Y);
    void SubMouseUp(Form form, Qt::MouseButton button);
    void HoverTest(Form form, int X, int Y);
    void MoveDrag(Form form, int X, int Y);
    void SizeDrag(Form form, int X, int Y);

    QString m_WindowName = "0";
    std::int32_t m_MasterWindowHSize = 0;
    std::int32_t m_MasterWindowVSize = 0;
    bool m_SubWindowEnabled = true;
    std::int16_t m_SubWindowStyle = 0;
    std::int16_t m_FlipSubHorizontal = 0;
    std::int16_t m_FlipSubVertical = 0;
    std::int16_t m_MasterWindowStyle = 0;
    bool m_SizingEnabled = true;
    int m_DesignRect[4] = {0, 0, 0, 0}; // left, top, width, height in pixels
    bool m_Updating = false;
    QImage m_SurfacePicture;
    QSize m_LaidOutSize;

    bool m_Moving = false;
    bool m_Sizing = false;
    std::int32_t m_DragX = 0;
    std::int32_t m_DragY = 0;
    std::int32_t m_SizeLeftEdge = 0;
    std::int32_t m_SizeTopEdge = 0;
    bool m_SizeAxes[4] = {false, false, false, false};
    Pointer m_Pointer[2] = {Pointer::Default, Pointer::Default};
    bool m_ClosedHand[2] = {false, false};
};

} // namespace zr4
