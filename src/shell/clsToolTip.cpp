/*
 * Keeps a list of tools, each a watched control with its text, and shows that text as a rich-text
 * table through QToolTip while the mouse rests on the control. Create must come first: until a
 * form is given, setters do nothing and getters give zero or empty. AddTool installs this object
 * as the control's event filter. eventFilter either shows the tip at once on Enter or starts a
 * timer that timerEvent ends. ShowTip formats the text with DisplayText, using the margins,
 * colours and maximum width set here. EndEmptyToolTipHere is separate and only hides tips for
 * controls whose own tip text is empty.
 */
#include "shell/clsToolTip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace zr4 {

clsToolTip::clsToolTip() = default;

clsToolTip::~clsToolTip() {
    // Takes back the filters that AddTool installed, so controls that outlive this object no
    // longer route events to it. Destroyed controls read as null and are skipped.
    for (const Tool& t : m_Tools)
        if (t.ctrl)
            t.ctrl->removeEventFilter(this);
}

void clsToolTip::SetUpForPage(QWidget* page, std::span<QWidget* const> controls) {
    // Must run before the calls below, which are ignored until the object is created.
    Create(page);
    MaxTipWidth(240);
    // With the automatic delay at 0, Enter shows the tip at once unless an initial delay above 0
    // is set.
    DelayTime(DelayAutomatic, 0);
    ToolTipHeader(" ");
    // ToolTipHeader turns the header on, so the order matters: hiding it afterwards means
    // WithHeader adds nothing.
    ToolTipHeaderShow(false);
    for (QWidget* control : controls)
        AddTool(control);
}

bool clsToolTip::Create(QWidget* frm) {
    // Only the first non-null form is kept. Later calls keep it and still return true.
    if (!m_Created && frm) {
        m_Form = frm;
        m_Created = true;
    }
    return m_Created;
}

quintptr clsToolTip::hWnd() const {
    return m_Created ? reinterpret_cast<quintptr>(this) : 0;
}

bool clsToolTip::fIsWindow(const QWidget* ctrl) {
    return ctrl && !qobject_cast<const QLabel*>(ctrl);
}

clsToolTip::Tool* clsToolTip::FindTool(const QWidget* ctrl) {
    for (Tool& t : m_Tools)
        if (t.ctrl && t.ctrl == ctrl)
            return &t;
    return nullptr;
}

const clsToolTip::Tool* clsToolTip::FindTool(const QWidget* ctrl) const {
    return const_cast<clsToolTip*>(this)->FindTool(ctrl);
}

QString clsToolTip::WithHeader(const QString& text) const {
    // The header joins the text with CR LF, which DisplayText later splits into separate lines.
    if (m_HeaderShow && !m_Header.isEmpty())
        return m_Header + "\r\n" + text;
    return text;
}

bool clsToolTip::AddTool(QWidget* ctrl, const QString& strText) {
    // A control that already has a tool is refused, and its first text stays.
    if (!m_Created || !fIsWindow(ctrl) || FindTool(ctrl))
        return false;
    // Tools whose control has gone are dropped here, so the count stays that of live controls.
    std::erase_if(m_Tools, [](const Tool& t) { return t.ctrl.isNull(); });
    // A tool with empty text is registered but never shown: eventFilter passes its events on, so
    // the control's own tip stands.
    m_Tools.push_back({ctrl, strText.isEmpty() ? QString() : WithHeader(strText)});
    ctrl->installEventFilter(this);
    return true;
}

bool clsToolTip::RemoveTool(QWidget* ctrl) {
    if (!m_Created || !ctrl)
        return false;
    auto it = std::find_if(m_Tools.begin(), m_Tools.end(), [&](const Tool& t) { return t.ctrl == ctrl; });
    if (it == m_Tools.end())
        return false;
    ctrl->removeEventFilter(this);
    m_Tools.erase(it);
    return true;
}

bool clsToolTip::HasToolTip(QWidget* ctrl) const {
    return m_Created && FindTool(ctrl) != nullptr;
}

long clsToolTip::ToolCount() const {
    if (!m_Created)
        return 0;
    // Only live controls are counted, because dead entries stay in the list until the next
    // AddTool.
    return static_cast<long>(
        std::count_if(m_Tools.begin(), m_Tools.end(), [](const Tool& t) { return !t.ctrl.isNull(); }));
}

QString clsToolTip::ToolText(QWidget* ctrl) const {
    const Tool* t = m_Created ? FindTool(ctrl) : nullptr;
    return t ? t->text : QString();
}

void clsToolTip::ToolText(QWidget* ctrl, const QString& strText) {
    if (!m_Created)
        return;
    // Unlike AddTool, an empty text here removes the tool entirely.
    if (strText.isEmpty()) {
        RemoveTool(ctrl);
        return;
    }
    if (Tool* t = FindTool(ctrl))
        t->text = WithHeader(strText);
}

long clsToolTip::MaxTipWidth() const {
    if (!m_Created)
        return 0;
    // "No limit" is stored as -1, which reads back as 65535 after the mask.
    return m_MaxWidth & 0xFFFF;
}

void clsToolTip::MaxTipWidth(long lngWidth) {
    // A width below 1 means no limit, and DisplayText then sets no table width.
    if (m_Created)
        m_MaxWidth = lngWidth < 1 ? -1 : lngWidth;
}

long clsToolTip::DelayTime(long dwType) const {
    // The type is masked to 0..3, so type 5 reads slot 1.
    return m_Created ? m_Delay[dwType & 3] : 0;
}

void clsToolTip::DelayTime(long dwType, long dwMilliSecs) {
    // A negative delay is stored as 0, which eventFilter treats as "not set".
    if (m_Created)
        m_Delay[dwType & 3] = std::max(0L, dwMilliSecs);
}

QColor clsToolTip::BackColor() const {
    return m_Created ? m_Back : QColor();
}
void clsToolTip::BackColor(const QColor& clr) {
    if (m_Created)
        m_Back = clr;
}
QColor clsToolTip::ForeColor() const {
    return m_Created ? m_Fore : QColor();
}
void clsToolTip::ForeColor(const QColor& clr) {
    if (m_Created)
        m_Fore = clr;
}

long clsToolTip::Margin(long dwType) const {
    if (!m_Created)
        return 0;
    switch (dwType) {
    // Types 0 to 3 are left, top, right and bottom; any other type reads 0 and sets nothing.
    case 0:
        return m_Margins.left();
    case 1:
        return m_Margins.top();
    case 2:
        return m_Margins.right();
    case 3:
        return m_Margins.bottom();
    default:
        return 0;
    }
}

void clsToolTip::Margin(long dwType, long cPixels) {
    if (!m_Created)
        return;
    const int v = static_cast<int>(cPixels);
    switch (dwType) {
    case 0:
        m_Margins.setLeft(v);
        break;
    case 1:
        m_Margins.setTop(v);
        break;
    case 2:
        m_Margins.setRight(v);
        break;
    case 3:
        m_Margins.setBottom(v);
        break;
    default:
        break;
    }
}

void clsToolTip::ToolTipHeader(const QString& vNewValue) {
    m_Header = vNewValue;
    // Texts already stored keep the header they were given when they were set; only texts set
    // later get this one.
    m_HeaderShow = true;
}

QString clsToolTip::DisplayText(const QString& text) const {
    QString plain = text;
    // Line ends of every kind become LF, so the header's CR LF breaks the line like any other.
    plain.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList lines = plain.split('\n');
    const QFontMetrics fm(QToolTip::font());
    int widest = 0;
    QStringList escaped;
    for (const QString& line : lines) {
        // The widest line, measured in the tooltip font, decides whether the width limit applies.
        widest = std::max(widest, fm.horizontalAdvance(line));
        escaped << line.toHtmlEscaped();
    }
    // Rich text keeps the line breaks; a fixed table width makes Qt wrap lines at the limit.
    QString cell = QStringLiteral("<td style=\"padding: %1px %2px %3px %4px;\">%5</td>")
                       .arg(m_Margins.top())
                       .arg(m_Margins.right())
                       .arg(m_Margins.bottom())
                       .arg(m_Margins.left())
                       .arg(escaped.join("<br>"));
    if (m_Fore.isValid())
        cell = QStringLiteral("<font color=\"%1\">%2</font>").arg(m_Fore.name(), cell);
    QString table = QStringLiteral("<table cellspacing=\"0\"");
    if (m_MaxWidth > 0 && widest > m_MaxWidth)
        table += QStringLiteral(" width=\"%1\"").arg(m_MaxWidth);
    if (m_Back.isValid())
        table += QStringLiteral(" bgcolor=\"%1\"").arg(m_Back.name());
    return table + "><tr>" + cell + "</tr></table>";
}

void clsToolTip::ShowTip(const Tool& tool) {
    if (!tool.ctrl || tool.text.isEmpty() || !tool.ctrl->isVisible())
        return;
    // The tip is anchored at the control's bottom centre, in screen coordinates.
    const QPoint at = tool.ctrl->mapToGlobal(QPoint(tool.ctrl->width() / 2, tool.ctrl->height()));
    // An auto-pop delay above 0 sets how long the tip stays; -1 leaves the duration to Qt.
    QToolTip::showText(at, DisplayText(tool.text), tool.ctrl, QRect(),
                       m_Delay[DelayAutoPop] > 0 ? int(m_Delay[DelayAutoPop]) : -1);
}

bool clsToolTip::eventFilter(QObject* watched, QEvent* event) {
    auto* ctrl = qobject_cast<QWidget*>(watched);
    const Tool* tool = ctrl ? FindTool(ctrl) : nullptr;
    if (!tool || tool->text.isEmpty())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: {
        // The initial delay wins when it is above 0; otherwise the automatic delay is used.
        const long delay = m_Delay[DelayInitial] > 0 ? m_Delay[DelayInitial] : m_Delay[DelayAutomatic];
        if (delay <= 0) {
            ShowTip(*tool);
        } else {
            // Only one tip is ever pending, so entering another control restarts the timer for
            // that control.
            m_Pending = ctrl;
            if (m_TimerId)
                killTimer(m_TimerId);
            m_TimerId = startTimer(int(delay));
        }
        break;
    }
    case QEvent::ToolTip:
        // The registered text replaces the control's own one-line tip.
        ShowTip(*tool);
        return true;
    case QEvent::Leave:
    case QEvent::MouseButtonPress:
        // A pending tip is cancelled only when it belongs to this control, while any tip already
        // shown is hidden.
        if (m_Pending == ctrl)
            m_Pending = nullptr;
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// Takes the tool-tip events of its control while the control's own text is empty.
class EmptyToolTipEnd : public QObject {
  public:
    // The name lets EndEmptyToolTipHere find an existing filter, so only one is installed per
    // control.
    static constexpr const char* kObjectName = "empty tool tip end";
    // The control becomes the parent and deletes the filter with itself.
    explicit EmptyToolTipEnd(QWidget* control) : QObject(control) { setObjectName(kObjectName); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && static_cast<QWidget*>(watched)->toolTip().isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void EndEmptyToolTipHere(QWidget* control) {
    // Only direct children are checked, matching where the constructor places the filter.
    if (control && !control->findChild<QObject*>(EmptyToolTipEnd::kObjectName, Qt::FindDirectChildrenOnly))
        control->installEventFilter(new EmptyToolTipEnd(control));
}

void clsToolTip::timerEvent(QTimerEvent*) {
    // The timer fires once: it is killed before the tip is shown.
    killTimer(m_TimerId);
    m_TimerId = 0;
    // The tool is looked up again because it may have been removed during the delay.
    if (const Tool* t = m_Pending ? FindTool(m_Pending) : nullptr)
        ShowTip(*t);
    m_Pending = nullptr;
}

} // namespace zr4
