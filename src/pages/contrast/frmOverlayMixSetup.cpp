/*
 * Edits one channel's overlay and mix settings: three RGB keying rows plus an else output, the
 * alpha-blend mix share, symbology colour substitution, and black, contrast and brightness
 * adjustments for inputs A and B. BuildForm creates the controls in two columns and routes every
 * signal through Guarded, so a ZrError becomes a page error box. Form_Load copies the active
 * wizard's module data for the current channel into the controls, and StoreSettings writes them
 * back. m_Loading and m_UpdatingTerms keep the load and the rebuilding of term lists from
 * recording a board state or rebuilding rows. Apply, Save, Restore and the step buttons work
 * through the wizard and the shared page helpers.
 */
#include "pages/contrast/frmOverlayMixSetup.h"

#include "pages/PageContract.h"

#include "base/VbCompat.h"
#include "engine/ProgramState.h"
#include "pages/contrast/PageSupport.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace zr4 {

namespace {

// The channel indexes the module data in three ways: keying rows at c * 3 + r, output percentages
// at c * 4 + r, and adjustment inputs at c * 2 + i. For channel 2, row 1 uses term index 7 and
// output percentage index 9, and inputs A and B use 4 and 5.
int Channel() {
    return ProgramState().CurrentChannel;
}

// A level of 0 to 255, a percentage and a contrast factor of 0 to 1.998 in thousandths.
const NumEditSpec kLevel{.maximum = 255};
const NumEditSpec kPercent{.maximum = 100};
const NumEditSpec kFactor{.maximum = 1.998, .step = 0.001, .page = 0.1};

// Stored term letters and the list texts that show them.
QString TermShown(const std::string& stored) {
    // Any stored text other than R, G, B or N gives an empty text, which Form_Load skips, so the
    // list keeps the "None" that ResetTermChoices set.
    if (stored == "R" || stored == "G" || stored == "B")
        return QString::fromStdString(stored);
    return stored == "N" ? QStringLiteral("None") : QString();
}
// The inverse of TermShown: "None" is stored as "N", and any other text, including the empty text
// of an empty list, is stored as "".
std::string TermStored(const QString& shown) {
    if (shown == "R" || shown == "G" || shown == "B")
        return shown.toStdString();
    return shown == "None" ? "N" : "";
}

// "and" is tested first. Each pair sits in its own group box, so Qt's auto-exclusive siblings let
// only one be checked; neither checked stores "".
std::string OpStored(const QRadioButton* andOption, const QRadioButton* orOption) {
    return andOption->isChecked() ? "AND" : orOption->isChecked() ? "OR" : "";
}

// A percentage text: the number before the first "%".
double PercentValue(const std::string& text) {
    // For "75%" the text before the "%" is "75", giving 75. A text with no "%" makes find return
    // npos, so substr takes the whole text.
    return Val(text.substr(0, text.find('%')));
}
std::string PercentText(double value) {
    // Appends "%" to NumText's form of the value, which is the form PercentValue reads back.
    return NumText(value) + "%";
}

} // namespace

frmOverlayMixSetup::frmOverlayMixSetup(QWidget* parent) : QDialog(parent) {
    BuildForm();
    KeepReturnInTheEdits(*this);
    KeepOpenOnEscape(*this);
    // Given m_DataChanged by reference and SetSynced as the callback for a change in the board's
    // state.
    FollowBoardState(*this, m_DataChanged, [this](bool s) { SetSynced(s); });
    // Runs last because it fills controls that BuildForm must already have created and connected.
    Form_Load();
}

void frmOverlayMixSetup::BuildForm() {
    setWindowTitle("Step #4:  Overlay/Mix Setup");
    // Two columns, the keying rules on the left and the rest on the right, so that the page fits
    // a 1280 x 800 screen.
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(right);
    QVBoxLayout* page = left;
    // Adds the head widget and a line stretched to the remaining width to the column `page` points
    // to at the time of the call. `page` is captured by reference, so switching it to `right`
    // sends later headings to the right column.
    auto heading = [this, &page](QWidget* head, QFrame*& line) {
        line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        auto* row = new QHBoxLayout;
        row->addWidget(head);
        row->addWidget(line, 1);
        page->addLayout(row);
    };
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    // RGB keying.
    optColorKey = new QRadioButton("RGB Keying", this);
    optAlphaBlend = new QRadioButton("Alpha Blending", this);
    auto* modes = new QButtonGroup(this);
    modes->addButton(optColorKey, 0);
    modes->addButton(optAlphaBlend, 1);
    optColorKey->setChecked(true);
    heading(optColorKey, Line1);

    // By index: 0 to 4 are the column headings (made bold below), 5 to 7 open rows 0 to 2, and 8
    // to 10, 11 to 13, 14 to 16, 17 to 19 and 20 to 22 hold each row's "where", "then", "output =
    // ", "%" and "of" as [base + r]. 23 to 25 belong to the else row.
    const char* const words[26] = {
        "TERM 1",    "OP 1",      "TERM 2",         "OP 2",  "TERM 3", "IF",   "ELSE IF",
        "ELSE IF",   "where",     "where",          "where", "then",   "then", "then",
        "output = ", "output = ", "output = ",      "%",     "%",      "%",    "of",
        "of",        "of",        "ELSE OUTPUT = ", "%",     "of"};
    for (int i = 0; i < 26; ++i) {
        lblck[i] = label(words[i]);
        if (i < 5) {
            QFont f = lblck[i]->font();
            f.setBold(true);
            lblck[i]->setFont(f);
        }
    }
    // Seven labels: six are placed by the begins and ends tables below, and index 6 ends the else
    // row. Form_Load replaces every one's text with the symbology input's name.
    for (QLabel*& l : lblAliasSymb)
        l = label("ALIAS S");

    auto* keying = new QGridLayout;
    for (int i = 0; i < 5; ++i)
        keying->addWidget(lblck[i], 0, 2 + i);
    // The symbology-name labels of the rows: (2), (3), (0) begin rows 0..2, (1), (4), (5) end them.
    const int begins[kRows] = {2, 3, 0}, ends[kRows] = {1, 4, 5};
    for (int r = 0; r < kRows; ++r) {
        // Each keying row takes four grid rows: the term row at base and the three colour lines
        // below it. Row 1 starts at grid row 5, and its colour lines are 6 to 8.
        const int base = 1 + r * 4;
        keying->addWidget(lblck[5 + r], base, 0);
        keying->addWidget(lblAliasSymb[begins[r]], base, 1);
        cmbTerm1[r] = new QComboBox(this);
        cmbTerm2[r] = new QComboBox(this);
        cmbTerm3[r] = new QComboBox(this);
        fraOp1[r] = new QGroupBox(this);
        fraOp2[r] = new QGroupBox(this);
        // Each and/or pair is parented to its own group box, so the pairs of different operators
        // and rows do not exclude one another.
        optop1and[r] = new QRadioButton("and", fraOp1[r]);
        optop1or[r] = new QRadioButton("or", fraOp1[r]);
        optop2and[r] = new QRadioButton("and", fraOp2[r]);
        optop2or[r] = new QRadioButton("or", fraOp2[r]);
        optop1and[r]->setChecked(true);
        optop2and[r]->setChecked(true);
        for (QGroupBox* f : {fraOp1[r], fraOp2[r]}) {
            auto* l = new QVBoxLayout(f);
            l->setContentsMargins(2, 2, 2, 2);
            // Walks the box's children for its radio buttons; the new layout is also a child, but
            // qobject_cast skips it.
            for (QObject* o : f->children())
                if (auto* b = qobject_cast<QRadioButton*>(o))
                    l->addWidget(b);
        }
        keying->addWidget(cmbTerm1[r], base, 2);
        keying->addWidget(fraOp1[r], base, 3);
        keying->addWidget(cmbTerm2[r], base, 4);
        keying->addWidget(fraOp2[r], base, 5);
        keying->addWidget(cmbTerm3[r], base, 6);
        keying->addWidget(lblck[8 + r], base + 1, 1);

        auto colourLine = [&](int line, const QString& caption, QLabel*& in, QLabel*& greater, QLabel*& equal,
                              CWNumEdit*& limit) {
            in = label(caption);
            // The ">" over a larger "-" reads as greater than or equal.
            greater = label(">");
            equal = label("-");
            // Sized to the line's edit, so that the nine colour lines keep the page within a
            // 1024-pixel high screen.
            QFont g = greater->font();
            g.setPointSizeF(12);
            greater->setFont(g);
            QFont e = equal->font();
            e.setPointSizeF(15);
            equal->setFont(e);
            greater->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            equal->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            limit = NewNumEdit(this, kLevel);
            keying->addWidget(in, base + 1 + line, 2);
            keying->addWidget(equal, base + 1 + line, 3);
            keying->addWidget(greater, base + 1 + line, 3);
            keying->addWidget(limit, base + 1 + line, 4);
            in->setEnabled(false);
            greater->setEnabled(false);
            equal->setEnabled(false);
        };
        colourLine(0, "R (Input Red)", lblInRed[r], lblRedGreater[r], lblRedEqual[r], cwnRedLimit[r]);
        colourLine(1, "G (Input Green)", lblInGreen[r], lblGreenGreater[r], lblGreenEqual[r],
                   cwnGreenLimit[r]);
        colourLine(2, "B (Input Blue)", lblInBlue[r], lblBlueGreater[r], lblBlueEqual[r], cwnBlueLimit[r]);
        cwnOutPercent[r] = NewNumEdit(this, kPercent);
        auto* out = new QHBoxLayout;
        for (QWidget* wdg :
             std::initializer_list<QWidget*>{lblck[11 + r], lblck[14 + r], cwnOutPercent[r], lblck[17 + r],
                                             lblck[20 + r], lblAliasSymb[ends[r]]})
            out->addWidget(wdg);
        out->addStretch();
        // The row's "then … output" sentence spans the three colour lines in columns 5 to 7,
        // beside the limits.
        keying->addLayout(out, base + 1, 5, 3, 3);
    }
    // Output percentage index 3 is the else output. Its row spans the whole grid width on the grid
    // row after the last keying row's four.
    cwnOutPercent[3] = NewNumEdit(this, kPercent);
    auto* elseRow = new QHBoxLayout;
    for (QWidget* wdg :
         std::initializer_list<QWidget*>{lblck[23], cwnOutPercent[3], lblck[24], lblck[25], lblAliasSymb[6]})
        elseRow->addWidget(wdg);
    elseRow->addStretch();
    keying->addLayout(elseRow, 1 + kRows * 4, 0, 1, 8);
    page->addLayout(keying);
    page->addStretch();
    lblck[6]->setEnabled(false);
    // Everything built from here on, including headings, goes into the right column.
    page = right;

    // Alpha blend.
    heading(optAlphaBlend, Line2);
    const char* const abWords[4] = {"Mix", "%", "of", "%"};
    for (int i = 0; i < 4; ++i)
        lblAB[i] = label(abWords[i]);
    lblAliasSymAB = label("ALIAS S");
    cwnMixPercent = NewNumEdit(this, kPercent);
    lblBGPercent = label("100-%");
    lblAliasBG = label("ALIAS BG");
    auto* blend = new QHBoxLayout;
    for (QWidget* wdg : std::initializer_list<QWidget*>{lblAB[0], lblAliasSymAB, cwnMixPercent, lblAB[1],
                                                        lblAB[2], lblBGPercent, lblAB[3], lblAliasBG})
        blend->addWidget(wdg);
    blend->addStretch();
    page->addLayout(blend);
    for (QWidget* wdg : std::initializer_list<QWidget*>{lblAB[0], lblAB[1], lblAB[2], lblAB[3], lblAliasSymAB,
                                                        lblBGPercent, lblAliasBG})
        wdg->setEnabled(false);

    // Substitution.
    chkSubstitute = new QCheckBox("Symbology Color Substitution", this);
    heading(chkSubstitute, Line3);
    const char* const csWords[6] = {"Substitute", "R", "G", "B", "for", "output."};
    for (int i = 0; i < 6; ++i)
        lblCS[i] = label(csWords[i]);
    lblAliasSymCS = label("ALIAS S");
    cwnSubR = NewNumEdit(this, kLevel);
    cwnSubG = NewNumEdit(this, kLevel);
    cwnSubB = NewNumEdit(this, kLevel);
    // The colour letters head columns 1 to 3 in grid row 0 with their edits beneath them, so row 1
    // reads "Substitute <edits> for <symbology> output.". The stretch on column 7 keeps the row
    // packed to the left.
    auto* sub = new QGridLayout;
    sub->addWidget(lblCS[0], 1, 0);
    sub->addWidget(lblCS[1], 0, 1);
    sub->addWidget(lblCS[2], 0, 2);
    sub->addWidget(lblCS[3], 0, 3);
    sub->addWidget(cwnSubR, 1, 1);
    sub->addWidget(cwnSubG, 1, 2);
    sub->addWidget(cwnSubB, 1, 3);
    sub->addWidget(lblCS[4], 1, 4);
    sub->addWidget(lblAliasSymCS, 1, 5);
    sub->addWidget(lblCS[5], 1, 6);
    sub->setColumnStretch(7, 1);
    page->addLayout(sub);
    for (QLabel* l : lblCS)
        l->setEnabled(false);
    lblAliasSymCS->setEnabled(false);

    // Colour adjustment.
    Frame1 = new QGroupBox("Color Adjustment", this);
    SSTab1 = new QTabWidget(Frame1);
    // Tab 0 is input A and tab 1 input B. The nine edits are placed in AdjustEdits order, with the
    // grid row from k / 3 and the column from k % 3; k = 4 (G contrast) lands at row 2, column 2.
    for (int i = 0; i < 2; ++i) {
        auto* tab = new QWidget;
        auto* g = new QGridLayout(tab);
        g->addWidget(new QLabel("R", tab), 0, 1); // Label21
        g->addWidget(new QLabel("G", tab), 0, 2); // Label27
        g->addWidget(new QLabel("B", tab), 0, 3); // Label28
        g->addWidget(new QLabel("Black Level", tab), 1, 0);
        g->addWidget(new QLabel("Contrast", tab), 2, 0);
        g->addWidget(new QLabel("Brightness", tab), 3, 0);
        cwnAdjRBlack[i] = NewNumEdit(tab, kLevel);
        cwnAdjGBlack[i] = NewNumEdit(tab, kLevel);
        cwnAdjBBlack[i] = NewNumEdit(tab, kLevel);
        cwnAdjRContrast[i] = NewNumEdit(tab, kFactor);
        cwnAdjGContrast[i] = NewNumEdit(tab, kFactor);
        cwnAdjBContrast[i] = NewNumEdit(tab, kFactor);
        cwnAdjRBrightness[i] = NewNumEdit(tab, kLevel);
        cwnAdjGBrightness[i] = NewNumEdit(tab, kLevel);
        cwnAdjBBrightness[i] = NewNumEdit(tab, kLevel);
        const auto edits = AdjustEdits(i);
        for (int k = 0; k < 9; ++k)
            g->addWidget(edits[std::size_t(k)], 1 + k / 3, 1 + k % 3);
        SSTab1->addTab(tab, i == 0 ? "Input A" : "Input B");
    }
    auto* f1 = new QVBoxLayout(Frame1);
    f1->addWidget(SSTab1);
    page->addWidget(Frame1);
    page->addStretch();

    cmdApply = new QPushButton("Apply", this);
    cmdSave = new QPushButton("Save", this);
    cmdRestore = new QPushButton("Restore", this);
    cmdPrevious = new QPushButton("< Previous", this);
    cmdNext = new QPushButton("Next >", this);
    // SetSynced later sets Apply and Save through ShowSyncedButtons.
    cmdSave->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdApply);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdRestore);
    buttons->addStretch();
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdNext);
    outer->addLayout(buttons);

    // Events.
    connect(optColorKey, &QRadioButton::clicked, this, [this] { Guarded([this] { optColorKey_Click(); }); });
    connect(optAlphaBlend, &QRadioButton::clicked, this,
            [this] { Guarded([this] { optAlphaBlend_Click(); }); });
    connect(chkSubstitute, &QCheckBox::clicked, this, [this] { Guarded([this] { chkSubstitute_Click(); }); });
    // Any change to an operator option or a number edit marks the page as not matching the board.
    auto changed = [this] { Guarded([this] { SetSynced(false); }); };
    for (int r = 0; r < kRows; ++r) {
        // currentIndexChanged also fires when code clears, refills or selects a list.
        // cmbTerm_Click then skips the rebuild while m_UpdatingTerms is set, but it still marks
        // the data changed.
        for (QComboBox* list : {cmbTerm1[r], cmbTerm2[r], cmbTerm3[r]})
            connect(list, &QComboBox::currentIndexChanged, this,
                    [this, r] { Guarded([this, r] { cmbTerm_Click(r); }); });
        for (QRadioButton* b : {optop1and[r], optop1or[r], optop2and[r], optop2or[r]})
            connect(b, &QRadioButton::clicked, this, changed);
    }
    // cwnOutPercent[3] is listed here because the per-row loop below covers only indices 0 to
    // kRows - 1.
    QList<CWNumEdit*> edits{cwnMixPercent, cwnSubR, cwnSubG, cwnSubB, cwnOutPercent[3]};
    for (int r = 0; r < kRows; ++r)
        edits << cwnRedLimit[r] << cwnGreenLimit[r] << cwnBlueLimit[r] << cwnOutPercent[r];
    for (int i = 0; i < 2; ++i)
        for (CWNumEdit* e : AdjustEdits(i))
            edits << e;
    for (CWNumEdit* e : edits)
        connect(e, &CWNumEdit::ValueChanged, this, changed);
    connect(cmdApply, &QPushButton::clicked, this, &frmOverlayMixSetup::cmdApply_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmOverlayMixSetup::cmdSave_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmOverlayMixSetup::cmdRestore_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &frmOverlayMixSetup::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmOverlayMixSetup::cmdNext_Click);
}

// The order is black, contrast, brightness, each as R, G, B. BuildForm's grid placement,
// Form_Load's values[] and StoreSettings' e[0..8] all rely on this order.
std::array<CWNumEdit*, 9> frmOverlayMixSetup::AdjustEdits(int i) const {
    return {cwnAdjRBlack[i],      cwnAdjGBlack[i],      cwnAdjBBlack[i],
            cwnAdjRContrast[i],   cwnAdjGContrast[i],   cwnAdjBContrast[i],
            cwnAdjRBrightness[i], cwnAdjGBrightness[i], cwnAdjBBrightness[i]};
}

QStringList frmOverlayMixSetup::TermChoices(const QComboBox* list) const {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

void frmOverlayMixSetup::Guarded(const std::function<void()>& body) {
    Guarded(body, ShowPageError);
}

// The handler receives only ZrError; other exceptions pass through.
void frmOverlayMixSetup::Guarded(const std::function<void()>& body, const PageErrorHandler& onError) {
    try {
        body();
    } catch (const ZrError& e) {
        onError(e);
    }
}

void frmOverlayMixSetup::Form_Load() {
    frmZR4ModuleWizard& w = ActiveWizard();
    const clsQYModuleProperties& m = w.Moduleinfo;
    const int c = Channel();
    // Called before m_Loading is set, so with a mixer found it shows the wizard's recorded state
    // for the channel on the buttons.
    SetSynced(w.SyncedWithBox(c));
    m_Loading = true;
    w.Canceled = true;
    // Set before the lists are reset so that their index signals mark data only and do not start
    // row rebuilds.
    m_UpdatingTerms = true;
    // Restore reloads through here, so every list first goes back to R, G, B, None with "None"
    // selected and every limit disabled. This clears choices left by the earlier load.
    ResetTermChoices();
    // "Finish" appears only when both of the channel's inputs, c * 2 and c * 2 + 1, hold valid
    // adjustments.
    if (m.AdjustmentsValid(c * 2) && m.AdjustmentsValid(c * 2 + 1))
        cmdNext->setText("Finish");

    // The input that is not the background is the symbology. Any source text other than "A" makes
    // A the symbology; with "A", the symbology labels show input B's name.
    const bool aIsBackground = m.BackGroundSource(c) == "A";
    const QString aName = QString::fromStdString(m.InAName(c));
    const QString bName = QString::fromStdString(m.InBName(c));
    const QString symbology = aIsBackground ? bName : aName;
    const QString background = aIsBackground ? aName : bName;
    for (QLabel* l : lblAliasSymb)
        l->setText(symbology);
    lblAliasSymAB->setText(symbology);
    lblAliasSymCS->setText(symbology);
    lblAliasBG->setText(background);

    for (int r = 0; r < kRows; ++r) {
        const int t = c * 3 + r;
        const std::string stored[3] = {m.Term1(t), m.Term2(t), m.Term3(t)};
        QComboBox* lists[3] = {cmbTerm1[r], cmbTerm2[r], cmbTerm3[r]};
        for (int k = 0; k < 3; ++k) {
            // A text that an earlier list of the row has taken out of this one shows "None".
            if (const int at = lists[k]->findText(TermShown(stored[k]));
                at >= 0 && !TermShown(stored[k]).isEmpty())
                lists[k]->setCurrentIndex(at);
        }
        // Rebuilds the row from the three selections just made, so that each list loses the
        // colours the others took and the chosen colours' limits are enabled.
        UpdateTermChoices(r);
        // An operator text other than AND or OR leaves the pair as it stands.
        if (m.Op1(t) == "AND")
            optop1and[r]->setChecked(true);
        else if (m.Op1(t) == "OR")
            optop1or[r]->setChecked(true);
        if (m.Op2(t) == "AND")
            optop2and[r]->setChecked(true);
        else if (m.Op2(t) == "OR")
            optop2or[r]->setChecked(true);
        cwnRedLimit[r]->SetValue(Val(m.RedLimit(t)));
        cwnGreenLimit[r]->SetValue(Val(m.GreenLimit(t)));
        cwnBlueLimit[r]->SetValue(Val(m.BlueLimit(t)));
        // An empty stored percentage leaves the edit's current value.
        if (!m.OutPercent(c * 4 + r).empty())
            cwnOutPercent[r]->SetValue(PercentValue(m.OutPercent(c * 4 + r)));
    }
    if (!m.OutPercent(c * 4 + 3).empty())
        cwnOutPercent[3]->SetValue(PercentValue(m.OutPercent(c * 4 + 3)));

    // setChecked emits no clicked signal, so the click rule is run directly. A mode text other
    // than these two runs neither rule.
    if (m.ColorKeyingOrAlphaBlending(c) == "COLORKEY") {
        optColorKey->setChecked(true);
        optColorKey_Click();
    } else if (m.ColorKeyingOrAlphaBlending(c) == "ALPHABLEND") {
        optAlphaBlend->setChecked(true);
        optAlphaBlend_Click();
    }
    if (!m.MixPercent(c).empty())
        cwnMixPercent->SetValue(PercentValue(m.MixPercent(c)));
    // 1 checked, 2 the grey state, anything else clear.
    const double substitute = RoundHalfEven(Val(m.Substitute(c)));
    chkSubstitute->setCheckState(substitute == 1   ? Qt::Checked
                                 : substitute == 2 ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
    // Only the fully checked state enables the substitution fields; the grey state disables them
    // just as clear does.
    chkSubstitute_Click();
    // Comes after the mode and substitution rules, so when neither the main nor the PIP source is
    // MIX, its disabling overrides what they enabled.
    if (m.MainSource(c) != "MIX" && m.PIPSource(c) != "MIX")
        DisableMixControls();
    for (int i = 0; i < 2; ++i) {
        const int n = c * 2 + i;
        const std::string values[9] = {m.AdjRBlack(n),      m.AdjGBlack(n),      m.AdjBBlack(n),
                                       m.AdjRContrast(n),   m.AdjGContrast(n),   m.AdjBContrast(n),
                                       m.AdjRBrightness(n), m.AdjGBrightness(n), m.AdjBBrightness(n)};
        const auto edits = AdjustEdits(i);
        for (int k = 0; k < 9; ++k)
            edits[std::size_t(k)]->SetValue(Val(values[k]));
    }
    cwnSubR->SetValue(Val(m.SubR(c)));
    cwnSubG->SetValue(Val(m.SubG(c)));
    cwnSubB->SetValue(Val(m.SubB(c)));
    SSTab1->setTabText(0, QString::fromStdString(m.InAName(c)) +
                              (aIsBackground ? " (Background)" : " (Symbology)"));
    SSTab1->setTabText(1, QString::fromStdString(m.InBName(c)) +
                              (aIsBackground ? " (Symbology)" : " (Background)"));
    // Cleared last: the loaded values fired change signals that set m_DataChanged through
    // SetSynced, and the load itself is no change.
    m_UpdatingTerms = false;
    m_Loading = false;
    m_DataChanged = false;
}

void frmOverlayMixSetup::StoreSettings() {
    frmZR4ModuleWizard& w = ActiveWizard();
    clsQYModuleProperties& m = w.Moduleinfo;
    const int c = Channel();
    for (int r = 0; r < kRows; ++r) {
        const int t = c * 3 + r;
        m.Term1(t, TermStored(cmbTerm1[r]->currentText()));
        m.Term2(t, TermStored(cmbTerm2[r]->currentText()));
        m.Term3(t, TermStored(cmbTerm3[r]->currentText()));
        m.Op1(t, OpStored(optop1and[r], optop1or[r]));
        m.Op2(t, OpStored(optop2and[r], optop2or[r]));
        m.RedLimit(t, NumText(cwnRedLimit[r]->Value()));
        m.GreenLimit(t, NumText(cwnGreenLimit[r]->Value()));
        m.BlueLimit(t, NumText(cwnBlueLimit[r]->Value()));
        m.OutPercent(c * 4 + r, PercentText(cwnOutPercent[r]->Value()));
    }
    // Stores "" when neither mode option is checked.
    m.ColorKeyingOrAlphaBlending(c, optColorKey->isChecked()     ? "COLORKEY"
                                    : optAlphaBlend->isChecked() ? "ALPHABLEND"
                                                                 : "");
    m.OutPercent(c * 4 + 3, PercentText(cwnOutPercent[3]->Value()));
    m.MixPercent(c, PercentText(cwnMixPercent->Value()));
    m.Substitute(c, chkSubstitute->checkState() == Qt::Checked            ? "1"
                    : chkSubstitute->checkState() == Qt::PartiallyChecked ? "2"
                                                                          : "0");
    for (int i = 0; i < 2; ++i) {
        const int n = c * 2 + i;
        const auto e = AdjustEdits(i);
        m.AdjRBlack(n, NumText(e[0]->Value()));
        m.AdjGBlack(n, NumText(e[1]->Value()));
        m.AdjBBlack(n, NumText(e[2]->Value()));
        m.AdjRContrast(n, NumText(e[3]->Value()));
        m.AdjGContrast(n, NumText(e[4]->Value()));
        m.AdjBContrast(n, NumText(e[5]->Value()));
        m.AdjRBrightness(n, NumText(e[6]->Value()));
        m.AdjGBrightness(n, NumText(e[7]->Value()));
        m.AdjBBrightness(n, NumText(e[8]->Value()));
    }
    m.SubR(c, NumText(cwnSubR->Value()));
    m.SubG(c, NumText(cwnSubG->Value()));
    m.SubB(c, NumText(cwnSubB->Value()));
    // Hands the page's synced flag to the wizard on every store, whether or not anything changed.
    w.SyncedWithBox(c, m_SyncedWithBox);
    if (m_DataChanged)
        w.DataChanged();
}

// Clearing the state always marks data changed, even during a load or without a mixer. Only with a
// mixer found and no load running do the flag and the Apply, Save and Restore buttons change.
void frmOverlayMixSetup::SetSynced(bool Synced) {
    if (!Synced)
        m_DataChanged = true;
    // This page records the state only while a board answers, so RecordSynced does not fit it.
    if (m_Loading || !ActiveWizard().MixerFound(Channel()))
        return;
    m_SyncedWithBox = Synced;
    ShowSyncedButtons(cmdApply, cmdSave, Synced);
    cmdRestore->setEnabled(true);
}

void frmOverlayMixSetup::FillTermList(QComboBox* list) {
    list->clear();
    list->addItems({"R", "G", "B", "None"});
}

// Any colour other than 'R' or 'G' is treated as 'B'.
void frmOverlayMixSetup::EnableLimits(int row, QChar colour, bool enabled) {
    const int k = colour == 'R' ? 0 : colour == 'G' ? 1 : 2;
    CWNumEdit* limit[3] = {cwnRedLimit[row], cwnGreenLimit[row], cwnBlueLimit[row]};
    QLabel* in[3] = {lblInRed[row], lblInGreen[row], lblInBlue[row]};
    QLabel* greater[3] = {lblRedGreater[row], lblGreenGreater[row], lblBlueGreater[row]};
    QLabel* equal[3] = {lblRedEqual[row], lblGreenEqual[row], lblBlueEqual[row]};
    limit[k]->setEnabled(enabled);
    in[k]->setEnabled(enabled);
    greater[k]->setEnabled(enabled);
    equal[k]->setEnabled(enabled);
}

void frmOverlayMixSetup::UpdateTermChoices(int row) {
    m_UpdatingTerms = true;
    QComboBox* lists[3] = {cmbTerm1[row], cmbTerm2[row], cmbTerm3[row]};
    // The selections are read before FillTermList clears the lists, which would lose them.
    const QString choice[3] = {lists[0]->currentText(), lists[1]->currentText(), lists[2]->currentText()};
    for (QComboBox* l : lists)
        FillTermList(l);
    // Every list first shows "None", so a list whose own choice cannot be reselected below ends at
    // "None".
    for (QComboBox* l : lists)
        l->setCurrentIndex(l->findText("None"));
    for (QChar colour : {QChar('R'), QChar('G'), QChar('B')})
        EnableLimits(row, colour, false);
    // A colour chosen in one term is offered by neither of the row's other two. A colour that
    // is not in a list (two terms holding the same one, from data the page did not write) is
    // left alone rather than failing the rebuild.
    for (int k = 0; k < 3; ++k) {
        if (choice[k] == "None")
            continue;
        // Example: for choices R, None, G, list 1 loses G, list 2 loses R and G, and list 3 loses
        // R.
        for (int other = 0; other < 3; ++other)
            if (other != k)
                if (const int at = lists[other]->findText(choice[k]); at >= 0)
                    lists[other]->removeItem(at);
    }
    // Each list reselects its own earlier choice. If terms 1 and 2 both held R, each removed R
    // from the other's list, so both stay at "None".
    for (int k = 0; k < 3; ++k)
        if (const int at = lists[k]->findText(choice[k]); at >= 0)
            lists[k]->setCurrentIndex(at);
    for (const QString& c : choice)
        if (c == "R" || c == "G" || c == "B")
            EnableLimits(row, c[0], true);
    m_UpdatingTerms = false;
}

void frmOverlayMixSetup::ResetTermChoices() {
    for (int r = 0; r < kRows; ++r) {
        for (QComboBox* l : {cmbTerm1[r], cmbTerm2[r], cmbTerm3[r]}) {
            FillTermList(l);
            l->setCurrentIndex(l->findText("None"));
        }
        for (QChar colour : {QChar('R'), QChar('G'), QChar('B')})
            EnableLimits(r, colour, false);
    }
}

// Index is the keying row whose list changed.
void frmOverlayMixSetup::cmbTerm_Click(int Index) {
    if (!m_UpdatingTerms)
        UpdateTermChoices(Index);
    SetSynced(false);
}

void frmOverlayMixSetup::optColorKey_Click() {
    for (QLabel* l : lblAliasSymb)
        l->setEnabled(true);
    for (QLabel* l : lblck)
        l->setEnabled(true);
    // The colour limits are left to UpdateTermChoices, which enables only the colours this row's
    // terms have chosen.
    for (int r = 0; r < kRows; ++r) {
        for (QWidget* wdg : std::initializer_list<QWidget*>{
                 cmbTerm1[r], cmbTerm2[r], cmbTerm3[r], optop1and[r], optop1or[r], optop2and[r], optop2or[r]})
            wdg->setEnabled(true);
        UpdateTermChoices(r);
    }
    for (CWNumEdit* e : cwnOutPercent)
        e->setEnabled(true);
    DisableAlphaBlendControls();
    SetSynced(false);
}

void frmOverlayMixSetup::optAlphaBlend_Click() {
    for (QWidget* wdg :
         std::initializer_list<QWidget*>{lblAliasSymAB, lblAliasBG, cwnMixPercent, lblBGPercent})
        wdg->setEnabled(true);
    for (QLabel* l : lblAB)
        l->setEnabled(true);
    // The substitution controls are not touched; they follow the checkbox alone.
    DisableColorKeyControls();
    SetSynced(false);
}

void frmOverlayMixSetup::chkSubstitute_Click() {
    if (chkSubstitute->checkState() == Qt::Checked) {
        for (QLabel* l : lblCS)
            l->setEnabled(true);
        for (QWidget* wdg : std::initializer_list<QWidget*>{lblAliasSymCS, cwnSubR, cwnSubG, cwnSubB})
            wdg->setEnabled(true);
    } else {
        DisableSubstituteControls();
    }
    SetSynced(false);
}

void frmOverlayMixSetup::DisableColorKeyControls() {
    for (QLabel* l : lblAliasSymb)
        l->setEnabled(false);
    for (QLabel* l : lblck)
        l->setEnabled(false);
    for (int r = 0; r < kRows; ++r)
        for (QWidget* wdg : std::initializer_list<QWidget*>{
                 cmbTerm1[r], cmbTerm2[r], cmbTerm3[r], optop1and[r], optop1or[r], optop2and[r], optop2or[r],
                 cwnRedLimit[r], lblInRed[r], lblRedGreater[r], lblRedEqual[r], cwnGreenLimit[r],
                 lblInGreen[r], lblGreenGreater[r], lblGreenEqual[r], cwnBlueLimit[r], lblInBlue[r],
                 lblBlueGreater[r], lblBlueEqual[r]})
            wdg->setEnabled(false);
    for (CWNumEdit* e : cwnOutPercent)
        e->setEnabled(false);
}

void frmOverlayMixSetup::DisableAlphaBlendControls() {
    for (QLabel* l : lblAB)
        l->setEnabled(false);
    for (QWidget* wdg :
         std::initializer_list<QWidget*>{lblAliasSymAB, lblAliasBG, cwnMixPercent, lblBGPercent})
        wdg->setEnabled(false);
}

void frmOverlayMixSetup::DisableSubstituteControls() {
    for (QLabel* l : lblCS)
        l->setEnabled(false);
    for (QWidget* wdg : std::initializer_list<QWidget*>{lblAliasSymCS, cwnSubR, cwnSubG, cwnSubB})
        wdg->setEnabled(false);
}

void frmOverlayMixSetup::DisableMixControls() {
    optColorKey->setEnabled(false);
    optAlphaBlend->setEnabled(false);
    chkSubstitute->setEnabled(false);
    const QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    // A line frame is drawn in WindowText, Dark or Light depending on its shadow, so all three
    // roles are greyed to make the heading lines look disabled.
    for (QFrame* line : {Line1, Line2, Line3}) {
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, grey);
        p.setColor(QPalette::Dark, grey);
        p.setColor(QPalette::Light, grey);
        line->setPalette(p);
    }
    DisableColorKeyControls();
    DisableAlphaBlendControls();
    DisableSubstituteControls();
}

void frmOverlayMixSetup::cmdApply_Click() {
    Guarded(
        [this] {
            frmZR4ModuleWizard& w = ActiveWizard();
            // The flag is set to true before StoreSettings because StoreSettings passes it to the
            // wizard, which then records the channel as synced for the attempt.
            const bool before = m_SyncedWithBox;
            m_SyncedWithBox = true;
            StoreSettings();
            // On success the wizard's state is set directly as well, because SetSynced records
            // nothing when no mixer is found on the channel.
            if (w.ApplyCommands(Channel())) {
                SetSynced(true);
                w.SyncedWithBox(Channel(), true);
            } else {
                // Without a board SetSynced records nothing: the page must not go on
                // claiming the True it stored for the attempt.
                m_SyncedWithBox = before;
                SetSynced(before);
            }
        },
        EndWithPageError);
}

void frmOverlayMixSetup::cmdSave_Click() {
    SavePage(ActiveWizard(), Channel(), EndWithPageError);
}

void frmOverlayMixSetup::cmdRestore_Click() {
    // The Form_Load callback lets RestorePage reload the page from the restored module data.
    RestorePage(
        ActiveWizard(), Channel(), [this] { Form_Load(); }, EndWithPageError);
}

void frmOverlayMixSetup::LeaveStep(bool GoBack) {
    // The callback stores the page before validating, so ValidateOverlayMixSetup checks the values
    // just entered rather than older module data.
    LeavePageStep(
        *this, ActiveWizard(), GoBack,
        [this] {
            StoreSettings();
            return ActiveWizard().Moduleinfo.ValidateOverlayMixSetup(Channel());
        },
        ShowPageError);
}

} // namespace zr4
