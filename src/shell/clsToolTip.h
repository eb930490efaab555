#pragma once

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QString>
#include <span>
#include <vector>

class QWidget;

namespace zr4 {

// Multi-line help texts for the controls of a form. The pages keep one instance, register
// their controls with AddTool and give texts of several lines (joined by CR LF) through
// ToolText; one-line texts stay in the controls' own tool-tip property. Built on Qt's tool
// tips: the text is shown when the mouse enters a registered control (after DelayTime(0)
// milliseconds, 0 by default), broken at each CR LF and wrapped at MaxTipWidth pixels.
// Every member does nothing, and reports 0, False or "", until Create has been called.
class clsToolTip : public QObject {
    Q_OBJECT
  public:
    // Delay kinds, as DelayTime takes them (the kind is masked with 3).
    enum DelayKind { DelayAutomatic = 0, DelayReshow = 1, DelayAutoPop = 2, DelayInitial = 3 };

    clsToolTip();
    ~clsToolTip() override;

    bool Create(QWidget* frm);
    // How every setup page sets its tips up: created on the page, 240 pixels wide, the automatic
    // delay, a blank header that is not shown, and each of the page's controls registered.
    void SetUpForPage(QWidget* page, std::span<QWidget* const> controls);
    bool AddTool(QWidget* ctrl, const QString& strText = QString());
    bool RemoveTool(QWidget* ctrl);
    bool HasToolTip(QWidget* ctrl) const;
    long ToolCount() const;

    QString ToolText(QWidget* ctrl) const;
    void ToolText(QWidget* ctrl, const QString& strText);

    // Pixels; a value below 1 means no limit and reads back as 65535.
    long MaxTipWidth() const;
    void MaxTipWidth(long lngWidth);

    long DelayTime(long dwType) const;
    void DelayTime(long dwType, long dwMilliSecs);

    QColor BackColor() const;
    void BackColor(const QColor& clr);
    QColor ForeColor() const;
    void ForeColor(const QColor& clr);

    // One side of the margin: 0 left, 1 top, 2 right, 3 bottom; other kinds read 0 and change nothing.
    long Margin(long dwType) const;
    void Margin(long dwType, long cPixels);

    QString ToolTipHeader() const { return m_Header; }
    void ToolTipHeader(const QString& vNewValue);
    bool ToolTipHeaderShow() const { return m_HeaderShow; }
    void ToolTipHeaderShow(bool vNewValue) { m_HeaderShow = vNewValue; }

    // A control that can carry a help window of its own: any widget except plain labels, whose
    // text is a caption rather than something the user points at.
    static bool fIsWindow(const QWidget* ctrl);

    // A non-zero identity once created (the form's tooltip window), 0 before.
    quintptr hWnd() const;
    quintptr ToolTipHandle() const { return hWnd(); }

    // The text as it is shown: CR LF (or a lone CR or LF) breaks the line; lines wider than the
    // maximum width are wrapped. Public for the tests of the wrapping.
    QString DisplayText(const QString& text) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Tool {
        QPointer<QWidget> ctrl;
        QString text;
    };
    Tool* FindTool(const QWidget* ctrl);
    const Tool* FindTool(const QWidget* ctrl) const;
    QString WithHeader(const QString& text) const;
    void ShowTip(const Tool& tool);

    QPointer<QWidget> m_Form;
    bool m_Created = false;
    std::vector<Tool> m_Tools;
    QString m_Header;
    bool m_HeaderShow = false;
    long m_MaxWidth = -1;
    long m_Delay[4] = {0, 0, 0, 0};
    QColor m_Back;
    QColor m_Fore;
    QMargins m_Margins;
    QPointer<QWidget> m_Pending; // control whose tip waits for its initial delay
    int m_TimerId = 0;

  protected:
    void timerEvent(QTimerEvent* event) override;
};

// A control whose help text was cleared shows no tip: Qt would hand the tool-tip event that the
// control does not take on to its parent, which would show its own text over the control.
void EndEmptyToolTipHere(QWidget* control);

} // namespace zr4
