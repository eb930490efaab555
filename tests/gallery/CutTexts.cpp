/*
 * Collects readable findings for one window about what does not fit: a caption wider than its
 * title bar, a window larger than the desktop, and sibling controls that cover each other. It also
 * reports controls reaching past the window or their holder, edits lower than their text, and
 * control texts or header and cell texts wider than their space. CutTexts runs these checks in
 * that order and returns every finding in one list, which is empty when nothing is found. Needed
 * sizes come from font metrics or size hints plus fixed paddings.
 */
#include "CutTexts.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace zr4::test {

namespace {

// A title bar shows the window's icon and its buttons beside the caption.
constexpr int kTitleBarExtra = 130;

// Strips mnemonic markers but keeps a doubled one as a literal. "Save && &Quit" becomes "Save &
// Quit": && is parked as \x01 while the single & are removed.
QString Plain(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace('\x01', '&');
    return text;
}

// The large box keeps the text unclipped, and multi-line text gives the height of all its lines.
// TextShowMnemonic keeps & markers out of the width.
QSize TextSize(const QFontMetrics& fm, const QString& text) {
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextShowMnemonic, text).size();
}

// Uses the object name, or the class name when there is none, plus the text with its whitespace
// collapsed. A text over 60 characters becomes its first 57 plus "...", so a 75-character text
// shows as 60.
QString Name(const QWidget* w, const QString& text) {
    QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    QString shown = text.simplified();
    if (shown.size() > 60)
        shown = shown.left(57) + "...";
    return QStringLiteral("%1 \"%2\"").arg(name, shown);
}

// Reads as "80x20, needs 95x20".
QString Sizes(QSize has, QSize needs) {
    return QStringLiteral("%1x%2, needs %3x%4")
        .arg(has.width())
        .arg(has.height())
        .arg(needs.width())
        .arg(needs.height());
}

// Walks every ancestor, so a control nested at any depth inside a scroll area's viewport counts.
// Such content is left out of the edge checks.
bool InsideScrolledContent(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            if (area->viewport() && area->viewport()->isAncestorOf(w))
                return true;
    }
    return false;
}

// Equal sizes pass; if either dimension is short, one finding is added.
void Check(QSize has, QSize needs, const QWidget* w, const QString& text, QStringList& out) {
    if (has.width() < needs.width() || has.height() < needs.height())
        out << Name(w, text) + ": " + Sizes(has, needs);
}

// Only top-level rows of the model are read, and cells outside the viewport are skipped. The width
// needed is the text plus 8, plus 20 each for a check state and a decoration: text 50 wide with
// both needs 98. The height needed is one font line.
void CheckItemView(QAbstractItemView* view, QStringList& out) {
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QFontMetrics fm(view->font());
    const QRect port = view->viewport()->rect();
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c) {
            const QModelIndex index = model->index(r, c);
            const QRect cell = view->visualRect(index);
            if (!cell.isValid() || !port.intersects(cell))
                continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            int extra = 8;
            if (index.data(Qt::CheckStateRole).isValid())
                extra += 20;
            if (!index.data(Qt::DecorationRole).isNull())
                extra += 20;
            const QSize needs(fm.horizontalAdvance(text) + extra, fm.height());
            if (cell.width() < needs.width() || cell.height() < needs.height())
                out << QStringLiteral("%1 cell (%2, %3) \"%4\": %5")
                           .arg(view->objectName().isEmpty() ? view->metaObject()->className()
                                                             : view->objectName())
                           .arg(r)
                           .arg(c)
                           .arg(text, Sizes(cell.size(), needs));
        }
    }
}

// Skipped when the header is hidden. A horizontal section needs its text plus 10 within the
// section width and the header's height. A vertical one needs its text plus 8 within the header's
// width and the section height.
void CheckHeader(QHeaderView* header, QStringList& out) {
    QAbstractItemModel* model = header->model();
    if (!model || !header->isVisible())
        return;
    const QFontMetrics fm(header->font());
    const int sections = header->count();
    for (int i = 0; i < sections; ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QSize textSize = TextSize(fm, text);
        if (header->orientation() == Qt::Horizontal) {
            const int pos = header->sectionViewportPosition(i);
            if (pos < 0 || pos >= header->viewport()->width())
                continue; // scrolled out of sight
            const QSize has(header->sectionSize(i), header->height());
            Check(has, QSize(textSize.width() + 10, textSize.height()), header, "heading " + text, out);
        } else {
            const QSize has(header->width(), header->sectionSize(i));
            Check(has, QSize(textSize.width() + 8, textSize.height()), header, "heading " + text, out);
        }
    }
}

// Two shown siblings that cover each other: a text under another control. Windows in a
// multiple-document area may overlap, and so may what a control builds inside itself (the
// parts of an edit, a list or a scroll area). Stacking on purpose is no fault: siblings placed
// on exactly the same rectangle (frames of which the one in front hides the others whole, or
// signs composed of two texts), and a drawing that lets the mouse through to what lies below
// (an outline over a picture).
bool Overlaps(const QWidget* a, const QWidget* b) {
    // QRect::intersects is false for rectangles that only touch, so controls placed edge to edge
    // pass.
    if (!a->geometry().intersects(b->geometry()) || a->geometry() == b->geometry())
        return false;
    return !a->testAttribute(Qt::WA_TransparentForMouseEvents) &&
           !b->testAttribute(Qt::WA_TransparentForMouseEvents);
}

// Returns true for spin boxes, combo boxes, scroll areas and MDI subwindows, and for any widget
// sitting directly in a scroll area, such as its viewport.
bool OwnParts(const QWidget* parent) {
    return qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
           qobject_cast<const QAbstractScrollArea*>(parent) || qobject_cast<const QMdiSubWindow*>(parent) ||
           (parent->parentWidget() && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()));
}

// The window and every descendant are taken as holders. Within each, only direct, visible,
// non-window children with a non-empty geometry are compared. Each pair is compared once (j > i),
// and the covered rectangle is given in the holder's coordinates.
void CheckSiblings(QWidget* window, QStringList& out) {
    QList<QWidget*> holders{window};
    holders += window->findChildren<QWidget*>();
    for (QWidget* holder : holders) {
        if (!holder->isVisibleTo(window) || (holder->isWindow() && holder != window) || OwnParts(holder))
            continue;
        QList<QWidget*> shown;
        for (QObject* o : holder->children())
            if (auto* w = qobject_cast<QWidget*>(o);
                w && !w->isWindow() && w->isVisibleTo(window) && !w->geometry().isEmpty())
                shown << w;
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (Overlaps(shown[i], shown[j])) {
                    const QRect common = shown[i]->geometry().intersected(shown[j]->geometry());
                    out << Name(shown[i], shown[i]->property("text").toString()) + " and " +
                               Name(shown[j], shown[j]->property("text").toString()) +
                               QStringLiteral(": cover each other (%1x%2 at %3,%4 in %5)")
                                   .arg(common.width())
                                   .arg(common.height())
                                   .arg(common.x())
                                   .arg(common.y())
                                   .arg(holder->objectName().isEmpty() ? holder->metaObject()->className()
                                                                       : holder->objectName());
                }
    }
}

// Shown controls that reach past the window's edge, however deep they sit: a container that
// its holder lets reach out takes its contents with it. Each is named at the outermost one.
void CheckVisibleArea(QWidget* window, QStringList& out) {
    const QRect area = window->rect();
    // Maps the widget's top-left corner into window coordinates; the whole rectangle must then lie
    // within the window's rect.
    auto inside = [&](const QWidget* w) {
        return w == window || area.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || InsideScrolledContent(w) || inside(w))
            continue;
        // When the parent is also outside, the parent is the one reported: a group box at x = -10
        // is named, but its label inside is not. A direct child of the window is always reported,
        // since the window itself counts as inside.
        if (w->parentWidget() && !inside(w->parentWidget()))
            continue; // named at its holder
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        out << Name(w, w->property("text").toString()) +
                   QStringLiteral(": reaches past the window's visible area (%1,%2 %3x%4 in %5x%6)")
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(area.width())
                       .arg(area.height());
    }
}

} // namespace

QStringList CutTexts(QWidget* window) {
    QStringList out;
    // The caption in the title bar, beside the icon and the buttons.
    if (window->isWindow() || qobject_cast<QMdiSubWindow*>(window)) {
        const QString title = window->windowTitle();
        const int needs = QFontMetrics(window->font()).horizontalAdvance(title) + kTitleBarExtra;
        if (!title.isEmpty() && window->width() < needs)
            out << QStringLiteral("caption \"%1\": window %2 wide, needs %3")
                       .arg(title)
                       .arg(window->width())
                       .arg(needs);
    }
    // A window larger than the desktop: its edge and what is there are out of reach.
    if (window->isWindow() && window->screen()) {
        const QSize desk = window->screen()->availableGeometry().size();
        const QSize frame = window->frameGeometry().size();
        if (frame.width() > desk.width() || frame.height() > desk.height())
            out << QStringLiteral("window %1x%2 (with its frame) is larger than the %3x%4 desktop")
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(desk.width())
                       .arg(desk.height());
    }
    // The overlap and window-edge checks run once for the whole window, before the per-control
    // checks below.
    CheckSiblings(window, out);
    CheckVisibleArea(window, out);
    // Hidden controls and nested top-level windows are skipped.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || (w->isWindow() && w != window))
            continue;
        const QFontMetrics fm(w->font());
        // Controls cut by the edge of what holds them (scrolled content excepted).
        if (QWidget* parent = w->parentWidget();
            parent && !InsideScrolledContent(w) && !qobject_cast<QAbstractScrollArea*>(parent) &&
            !parent->rect().contains(w->geometry()) &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
             qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
             qobject_cast<QLineEdit*>(w) || qobject_cast<QGroupBox*>(w))) {
            const QRect g = w->geometry();
            out << Name(w, w->property("text").toString()) +
                       QStringLiteral(": reaches past the edge of its holder (%1,%2 %3x%4 in %5x%6)")
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(parent->width())
                           .arg(parent->height());
        }
        // Edits and lists lower than their text line: the text is cut at the top and bottom.
        if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
            (qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
             !qobject_cast<QComboBox*>(w->parentWidget()))) {
            const int needs = w->minimumSizeHint().height();
            if (w->height() < needs)
                out << Name(w, w->property("text").toString().isEmpty()
                                   ? w->property("currentText").toString()
                                   : w->property("text").toString()) +
                           QStringLiteral(": %1 high, its text needs %2").arg(w->height()).arg(needs);
        }
        // Labels with a pixmap or no text are skipped. A wrapping label needs the height its text
        // takes at its current width; other labels must reach their size hint in both directions.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            if (label->wordWrap()) {
                const int h = label->heightForWidth(label->width());
                if (h > label->height())
                    out << Name(w, label->text()) + ": " + Sizes(label->size(), QSize(label->width(), h));
            } else {
                Check(label->size(), label->sizeHint(), w, label->text(), out);
            }
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // Their size hint includes the check indicator, so the whole hint is what they need.
            const auto* b = static_cast<QAbstractButton*>(w);
            if (!b->text().isEmpty())
                Check(b->size(), b->sizeHint(), w, b->text(), out);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty())
                continue;
            // The text size plus 8 across, plus the icon width and 4 when there is an icon, and
            // plus 2 down. For example, text 60x16 with a 16-pixel icon needs 88x18.
            QSize needs = TextSize(fm, button->text());
            needs.rwidth() += 8 + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            needs.rheight() += 2;
            // Plain keeps mnemonic & markers out of the reported name.
            Check(button->size(), needs, w, Plain(button->text()), out);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (box->title().isEmpty())
                continue;
            // The title plus 16, and 20 more for a checkable box's check mark.
            const int needs = fm.horizontalAdvance(Plain(box->title())) + 16 + (box->isCheckable() ? 20 : 0);
            if (box->width() < needs)
                out << Name(w, box->title()) +
                           QStringLiteral(": title in %1 wide, needs %2").arg(box->width()).arg(needs);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QString text = combo->currentText();
            if (text.isEmpty())
                continue;
            int field = 0;
            // An editable combo box measures its line edit less 6. Otherwise the style gives the
            // edit field's width for the current text.
            if (combo->lineEdit()) {
                field = combo->lineEdit()->width() - 6;
            } else {
                QStyleOptionComboBox opt;
                opt.initFrom(combo);
                opt.editable = false;
                opt.frame = combo->hasFrame();
                opt.subControls = QStyle::SC_All;
                opt.currentText = text;
                field = combo->style()
                            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                            .width();
            }
            const int needs = fm.horizontalAdvance(text);
            if (field < needs)
                out << Name(w, text) + QStringLiteral(": text in %1 wide, needs %2").arg(field).arg(needs);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // At most one finding per spin box: the value is measured against the inner edit less
            // 4; only if it fits is the whole box measured against its minimum size hint.
            const QLineEdit* edit = spin->findChild<QLineEdit*>();
            const QString text = spin->text();
            if (edit && !text.isEmpty() && edit->width() - 4 < fm.horizontalAdvance(text))
                out << Name(w, text) + QStringLiteral(": value in %1 wide, needs %2")
                                           .arg(edit->width() - 4)
                                           .arg(fm.horizontalAdvance(text));
            else if (spin->width() < spin->minimumSizeHint().width())
                out << Name(w, text) + QStringLiteral(": %1 wide, its widest value needs %2")
                                           .arg(spin->width())
                                           .arg(spin->minimumSizeHint().width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Edits inside combo or spin boxes are left to those checks, and empty or scrolled
            // edits are skipped.
            if (qobject_cast<QComboBox*>(w->parentWidget()) ||
                qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || edit->text().isEmpty() ||
                InsideScrolledContent(w))
                continue;
            // The text plus 8 for the edit's margins and frame.
            const int needs = fm.horizontalAdvance(edit->text()) + 8;
            if (edit->width() < needs)
                out << Name(w, edit->text()) +
                           QStringLiteral(": text in %1 wide, needs %2").arg(edit->width()).arg(needs);
        } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
            // QHeaderView is a QAbstractItemView, so this branch must stay ahead of the item-view
            // one, or headers would be checked as model cells.
            CheckHeader(header, out);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            CheckItemView(view, out);
        }
    }
    return out;
}

} // namespace zr4::test
