/*
 * Drives the overlay/mix setup page through its fixture: each test prepares the wizard window's
 * module properties, builds a page on the fixture's main window, works its controls and then
 * checks the controls or the properties that Next, Previous or Apply store back. Tests are
 * independent, but within a test the order matters: properties must be set before Page() builds
 * the page, because loading happens at construction.
 */
#include "ContrastFixture.h"

#include "pages/contrast/frmOverlayMixSetup.h"
#include "platform/InstrumentControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

using namespace zr4;
using namespace zr4::test;

namespace {

// The full list a term box offers when no other term in its row has taken a colour.
const QStringList kAll{"R", "G", "B", "None"};

class OverlayMixPage : public ContrastTest {
  protected:
    // Each call builds a fresh page, so it loads whatever the window's properties hold at that
    // moment.
    std::unique_ptr<frmOverlayMixSetup> Page() { return std::make_unique<frmOverlayMixSetup>(main.get()); }

    // If the text is not in the list, findText returns -1 and the box is left with no current
    // item.
    static void Choose(QComboBox* list, const QString& text) { list->setCurrentIndex(list->findText(text)); }
    // The enabled state of row r's three limit edits, in the order red, green, blue, so one vector
    // compares the whole row.
    static std::vector<bool> Limits(const frmOverlayMixSetup& p, int r) {
        return {p.cwnRedLimit[r]->isEnabled(), p.cwnGreenLimit[r]->isEnabled(),
                p.cwnBlueLimit[r]->isEnabled()};
    }
};

TEST_F(OverlayMixPage, ANewModuleLoadsItsDefaults) {
    frmZR4ModuleWizard* w = Unconnected();
    w->Moduleinfo.InAName(0, "Radar");
    w->Moduleinfo.InBName(0, "Camera");
    auto p = Page();
    EXPECT_EQ(p->windowTitle(), "Step #4:  Overlay/Mix Setup");
    // The window counts as cancelled until a page button stores its data.
    EXPECT_TRUE(w->Canceled);
    for (int r = 0; r < 3; ++r) {
        for (QComboBox* l : {p->cmbTerm1[r], p->cmbTerm2[r], p->cmbTerm3[r]}) {
            EXPECT_EQ(l->currentText(), "None");
            EXPECT_EQ(p->TermChoices(l), kAll);
        }
        // The first option of each operator pair is checked as created.
        EXPECT_TRUE(p->optop1or[r]->isChecked());
        EXPECT_TRUE(p->optop2or[r]->isChecked());
        EXPECT_EQ(Limits(*p, r), (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(p->lblInRed[r]->isEnabled());
    }
    EXPECT_TRUE(p->optColorKey->isChecked());
    EXPECT_FALSE(p->cwnMixPercent->isEnabled());
    EXPECT_FALSE(p->chkSubstitute->isChecked());
    EXPECT_FALSE(p->cwnSubR->isEnabled());
    EXPECT_EQ(p->cwnAdjGContrast[1]->Value(), 1);
    EXPECT_EQ(p->lblAliasSymb[3]->text(), "Radar");
    EXPECT_EQ(p->lblAliasBG->text(), "Camera");
    EXPECT_EQ(p->SSTab1->tabText(0), "Radar (Symbology)");
    EXPECT_EQ(p->SSTab1->tabText(1), "Camera (Background)");
    EXPECT_EQ(p->cmdNext->text(), "Next >");
    EXPECT_TRUE(p->lblck[6]->isEnabled()); // the keying click enabled every word
    EXPECT_FALSE(p->DataChangedFlag());

    // Stored without an edit: the same texts, and the data is not marked unsaved.
    const clsQYModuleProperties before = w->Moduleinfo;
    // Next stores the page; with no edit, the window is not marked as having unsaved data.
    p->cmdNext->click();
    EXPECT_FALSE(w->Canceled);
    EXPECT_FALSE(w->UnsavedData);
    // Row 2 is compared against a copy taken before the store, so the check holds whatever the
    // defaults are.
    for (const char* name : {"Term1", "Op2", "RedLimit"})
        EXPECT_EQ(w->Moduleinfo.Get(name, 2), before.Get(name, 2)) << name;
    EXPECT_EQ(w->Moduleinfo.OutPercent(3), "0%");
    EXPECT_EQ(w->Moduleinfo.ColorKeyingOrAlphaBlending(0), "COLORKEY");
    EXPECT_EQ(w->Moduleinfo.AdjRContrast(1), "1");
}

// A colour chosen in one term disappears from the other two terms of that row but stays in its own
// list, and it enables the matching limit.
TEST_F(OverlayMixPage, TermListsOfferOnlyColoursTheRowsOtherTermsLeave) {
    Unconnected();
    auto p = Page();
    Choose(p->cmbTerm1[1], "R");
    EXPECT_EQ(p->TermChoices(p->cmbTerm1[1]), kAll);
    EXPECT_EQ(p->TermChoices(p->cmbTerm2[1]), (QStringList{"G", "B", "None"}));
    EXPECT_EQ(p->TermChoices(p->cmbTerm3[1]), (QStringList{"G", "B", "None"}));
    EXPECT_EQ(Limits(*p, 1), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(p->lblRedEqual[1]->isEnabled());
    EXPECT_EQ(Limits(*p, 0), (std::vector<bool>{false, false, false})); // other rows untouched
    EXPECT_EQ(p->TermChoices(p->cmbTerm2[0]), kAll);

    // With G in term 1 and B in term 3, term 2 keeps only R and None, because both other colours
    // are taken.
    Choose(p->cmbTerm1[1], "G");
    Choose(p->cmbTerm3[1], "B");
    EXPECT_EQ(p->TermChoices(p->cmbTerm1[1]), (QStringList{"R", "G", "None"}));
    EXPECT_EQ(p->TermChoices(p->cmbTerm2[1]), (QStringList{"R", "None"}));
    EXPECT_EQ(p->TermChoices(p->cmbTerm3[1]), (QStringList{"R", "B", "None"}));
    EXPECT_EQ(Limits(*p, 1), (std::vector<bool>{false, true, true}));

    // Clearing term 1 frees G again, while B stays taken by term 3; the limits then follow the
    // remaining choice.
    Choose(p->cmbTerm1[1], "None");
    EXPECT_EQ(p->TermChoices(p->cmbTerm2[1]), (QStringList{"R", "G", "None"}));
    EXPECT_EQ(Limits(*p, 1), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(p->DataChangedFlag());
}

TEST_F(OverlayMixPage, ModesAndSubstitutionSwitchTheirSections) {
    Unconnected();
    auto p = Page();
    Choose(p->cmbTerm2[0], "G");
    // Alpha blending enables the mix percent and disables the colour-keying rows; the green choice
    // made in row 0 is kept for later.
    p->optAlphaBlend->click();
    EXPECT_TRUE(p->cwnMixPercent->isEnabled());
    EXPECT_TRUE(p->lblAliasBG->isEnabled());
    EXPECT_FALSE(p->cwnOutPercent[3]->isEnabled());
    EXPECT_FALSE(p->cmbTerm1[2]->isEnabled());
    EXPECT_FALSE(p->cwnGreenLimit[0]->isEnabled());
    // Returning to colour keying re-enables the rows, and the green limit of row 0 comes back from
    // the earlier choice.
    p->optColorKey->click();
    EXPECT_FALSE(p->cwnMixPercent->isEnabled());
    EXPECT_TRUE(p->cwnOutPercent[3]->isEnabled());
    EXPECT_TRUE(p->optop2and[2]->isEnabled());
    EXPECT_EQ(Limits(*p, 0), (std::vector<bool>{false, true, false}));

    // Substitution has its own switch; the mode buttons leave its controls as they are.
    p->chkSubstitute->click();
    EXPECT_TRUE(p->cwnSubB->isEnabled());
    EXPECT_TRUE(p->lblCS[5]->isEnabled());
    p->optAlphaBlend->click(); // the mode leaves the substitution alone
    EXPECT_TRUE(p->cwnSubB->isEnabled());
    p->chkSubstitute->click();
    EXPECT_FALSE(p->cwnSubB->isEnabled());
    EXPECT_FALSE(p->lblAliasSymCS->isEnabled());
}

TEST_F(OverlayMixPage, StoredSettingsOfChannelOneLoadBack) {
    frmZR4ModuleWizard* w = Unconnected();
    // With channel 1 current, row r of the terms reads stored index 3 + r (row 1 is index 4), and
    // the two adjustment columns read indices 2 and 3.
    ProgramState().CurrentChannel = 1;
    clsQYModuleProperties& m = w->Moduleinfo;
    m.BackGroundSource(1, "A");
    m.InAName(1, "Map");
    // An empty input name leaves only the suffix in the symbology tab's text.
    m.InBName(1, "");
    m.Term1(4, "B");
    m.Term2(4, "X"); // not a term: shows None, stored back as N
    m.Op1(4, "AND");
    m.Op2(4, "XOR"); // leaves the pair as created
    m.OutPercent(7, "");
    m.ColorKeyingOrAlphaBlending(1, "ALPHABLEND");
    m.MixPercent(1, "40%");
    m.Substitute(1, "1");
    m.SubG(1, "200");
    m.AdjBContrast(3, "1.5");
    m.AdjustmentsValid(2, true);
    m.AdjustmentsValid(3, true);
    auto p = Page();
    EXPECT_EQ(p->lblAliasSymb[0]->text(), "");
    EXPECT_EQ(p->lblAliasBG->text(), "Map");
    EXPECT_EQ(p->SSTab1->tabText(0), "Map (Background)");
    EXPECT_EQ(p->SSTab1->tabText(1), " (Symbology)");
    // The button reads Finish rather than Next in this setup.
    EXPECT_EQ(p->cmdNext->text(), "Finish");
    EXPECT_EQ(p->cmbTerm1[1]->currentText(), "B");
    EXPECT_EQ(p->cmbTerm2[1]->currentText(), "None");
    EXPECT_TRUE(p->optop1and[1]->isChecked());
    EXPECT_TRUE(p->optop2and[1]->isChecked());
    EXPECT_TRUE(p->optAlphaBlend->isChecked());
    EXPECT_EQ(p->cwnMixPercent->Value(), 40);
    EXPECT_TRUE(p->cwnSubG->isEnabled());
    EXPECT_EQ(p->cwnAdjBContrast[1]->Value(), 1.5);
    p->cwnRedLimit[2]->SetValue(17);
    p->cwnAdjRBlack[0]->SetValue(3);
    // Previous also stores, and the limit and adjustment edits mark the window as having unsaved
    // data.
    p->cmdPrevious->click();
    EXPECT_TRUE(w->GoBack);
    EXPECT_TRUE(w->UnsavedData);
    // The unknown term was shown as None and so is stored back as N.
    EXPECT_EQ(m.Term2(4), "N");
    EXPECT_EQ(m.Op2(4), "AND");
    EXPECT_EQ(m.OutPercent(7), "0%");
    EXPECT_EQ(m.RedLimit(5), "17");
    EXPECT_EQ(m.AdjRBlack(2), "3");
    EXPECT_EQ(m.MixPercent(1), "40%");
    EXPECT_EQ(m.Substitute(1), "1");
    EXPECT_EQ(m.AdjBContrast(3), "1.5");
    EXPECT_EQ(m.RedLimit(2), "0"); // channel 0 untouched
    EXPECT_EQ(m.Term1(1), "N");
}

// The main picture shows only the symbology and no picture-in-picture is selected, so the page
// disables the mixing controls.
TEST_F(OverlayMixPage, NeitherPictureShowingTheMixDisablesTheMixing) {
    frmZR4ModuleWizard* w = Unconnected();
    w->Moduleinfo.MainSource(0, "SYMB");
    w->Moduleinfo.PIPSource(0, "NONE");
    auto p = Page();
    EXPECT_FALSE(p->optColorKey->isEnabled());
    EXPECT_FALSE(p->chkSubstitute->isEnabled());
    EXPECT_FALSE(p->cmbTerm1[0]->isEnabled());
    EXPECT_FALSE(p->cwnMixPercent->isEnabled());
    EXPECT_TRUE(p->cwnAdjRBlack[0]->isEnabled()); // the colour adjustment stays usable
}

TEST_F(OverlayMixPage, SynchronisationFollowsTheBoard) {
    frmZR4ModuleWizard* w = Unconnected();
    {
        auto p = Page();
        p->cwnSubR->SetValue(9);
        EXPECT_TRUE(p->DataChangedFlag());
        EXPECT_TRUE(p->cmdApply->isEnabled());
        EXPECT_FALSE(p->cmdSave->isEnabled());
        // Queues the OK that dismisses the connection error shown by Apply.
        h.dialogs.Answer(MsgAnswer::OK);
        p->cmdApply->click();
        EXPECT_EQ(h.dialogs.Messages(),
                  QStringList{"The ZR4 board is not connected.\r\n\r\nError Number:  0x80040002"});
        EXPECT_TRUE(w->SyncedWithBox(0)); // written by the store before the apply
        EXPECT_FALSE(p->SyncedFlag());
    }

    // Messages from the unconnected part are cleared so the connected part expects an empty list.
    h.dialogs.Clear();
    zr4sim::Simulator& sim = StartBoard(kPortA, {6, 13});
    frmZR4ModuleWizard* board = Connected(sim);
    auto p = Page();
    p->cwnAdjRBlack[0]->SetValue(5);
    EXPECT_TRUE(p->cmdApply->isEnabled());
    EXPECT_FALSE(p->cmdSave->isEnabled());
    p->cmdApply->click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{});
    // A successful Apply makes the page match the board: Apply is withdrawn and Save is offered.
    EXPECT_FALSE(p->cmdApply->isEnabled());
    EXPECT_TRUE(p->cmdSave->isEnabled());
    EXPECT_TRUE(board->SyncedWithBox(0));
    // The board's table is read before anything goes into it.
    ASSERT_GE(Wire(sim).size(), 2u);
    EXPECT_EQ(Wire(sim)[1], "ZR4 EXT");
    EXPECT_EQ(Wire(sim).front(), "ZR4 Status?");
    // Declines the restore confirmation, so the edited value must survive.
    h.dialogs.Answer(MsgAnswer::No);
    p->cmdRestore->click();
    EXPECT_EQ(p->cwnAdjRBlack[0]->Value(), 5);
}

} // namespace
