// The checks of CutTexts on small windows built for them: what they must find, and the stacking
// on purpose that they must leave alone.

#include "CutTexts.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace zr4::test {
namespace {

// Each case builds children into a fresh 200 x 200 window and shows it, then expects either no
// line from CutTexts or exactly one line containing the case's text.
TEST(CutTexts, FindsCoveredAndOutOfSightControlsButNotStackingOnPurpose) {
    const struct {
        const char* what;
        std::function<void(QWidget&)> build;
        const char* found; // a part of the one line expected, or nullptr for none
    } cases[] = {
        {"a label under a sibling",
         [](QWidget& w) {
             // Both labels start at the top left, and the second is moved down only 6 pixels, so
             // the two overlap.
             new QLabel("Negative", &w);
             (new QLabel("Positive", &w))->move(0, 6);
         },
         "cover each other"},
        {"a container reaching past the window's edge with its contents",
         [](QWidget& w) {
             auto* panel = new QWidget(&w);
             // 100 + 150 = 250 runs 50 pixels past the right and bottom edges, yet one line is
             // expected, so the label inside is not reported on its own.
             panel->setGeometry(100, 100, 150, 150); // past the 200 x 200 window
             new QLabel("Inside", panel);
         },
         "reaches past the window's visible area"},
        {"frames on one place of which the front one hides the others",
         [](QWidget& w) {
             for (int k = 0; k < 3; ++k)
                 (new QGroupBox(&w))->setGeometry(0, 0, 120, 80);
         },
         nullptr},
        {"a hidden sibling",
         [](QWidget& w) {
             new QLabel("Shown", &w);
             auto* hidden = new QLabel("Hidden", &w);
             hidden->move(0, 6);
             // The label is hidden before the window is shown, so it must not count as covering
             // the shown one.
             hidden->hide();
         },
         nullptr},
        {"a drawing that lets the mouse through, over a picture",
         [](QWidget& w) {
             (new QLabel(&w))->setGeometry(0, 0, 100, 100);
             auto* outline = new QWidget(&w);
             outline->setGeometry(10, 10, 50, 50);
             // The outline overlaps the picture but passes the mouse through, and this overlap is
             // expected to be left alone.
             outline->setAttribute(Qt::WA_TransparentForMouseEvents);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case keeps children of earlier cases out of the check.
        QWidget window;
        window.resize(200, 200);
        c.build(window);
        window.show();
        const QStringList cuts = CutTexts(&window);
        if (!c.found) {
            EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
        } else {
            // A wrong count stops the whole test here, so cuts[0] is never read from an empty
            // list.
            ASSERT_EQ(cuts.size(), 1) << cuts.join('\n').toStdString();
            EXPECT_TRUE(cuts[0].contains(c.found)) << cuts[0].toStdString();
        }
    }
}

} // namespace
} // namespace zr4::test
