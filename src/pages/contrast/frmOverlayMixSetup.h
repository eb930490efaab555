#pragma once

#include "pages/PageContract.h"

#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace zr4 {

class CWNumEdit;

// The overlay/mix page: how the board keys or blends the symbology input onto the background
// input, the symbology colour substitution and both inputs' colour adjustments, for the
// current channel. It follows the step pages' contract, but no window opens it: the step
// engine has no step for it, so its mixing settings keep their defaults.
class frmOverlayMixSetup : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kRows = 3;

    explicit frmOverlayMixSetup(QWidget* parent = nullptr);

    void Form_Load();

    void optColorKey_Click();
    void optAlphaBlend_Click();
    void chkSubstitute_Click();
    void cmbTerm_Click(int Index); // any of the three term lists of rule row Index
    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void cmdPrevious_Click() { LeaveStep(true); }
    void cmdNext_Click() { LeaveStep(false); }

    bool DataChangedFlag() const { return m_DataChanged; }
    bool SyncedFlag() const { return m_SyncedWithBox; }
    QStringList TermChoices(const QComboBox* list) const;

    // Mode sections.
    QRadioButton* optColorKey;
    QRadioButton* optAlphaBlend;
    QFrame* Line1;
    QFrame* Line2;
    QFrame* Line3;
    // Keying rule rows.
    QComboBox* cmbTerm1[kRows];
    QComboBox* cmbTerm2[kRows];
    QComboBox* cmbTerm3[kRows];
    QGroupBox* fraOp1[kRows]; // Frame7, Frame3, Frame5
    QGroupBox* fraOp2[kRows]; // Frame2, Frame4, Frame6
    QRadioButton* optop1and[kRows];
    QRadioButton* optop1or[kRows];
    QRadioButton* optop2and[kRows];
    QRadioButton* optop2or[kRows];
    QLabel* lblInRed[kRows];
    QLabel* lblInGreen[kRows];
    QLabel* lblInBlue[kRows];
    QLabel* lblRedGreater[kRows];
    QLabel* lblGreenGreater[kRows];
    QLabel* lblBlueGreater[kRows];
    QLabel* lblRedEqual[kRows];
    QLabel* lblGreenEqual[kRows];
    QLabel* lblBlueEqual[kRows];
    CWNumEdit* cwnRedLimit[kRows];
    CWNumEdit* cwnGreenLimit[kRows];
    CWNumEdit* cwnBlueLimit[kRows];
    CWNumEdit* cwnOutPercent[kRows + 1]; // member 3: the ELSE output
    QLabel* lblck[26];
    QLabel* lblAliasSymb[7];
    // Alpha blend line.
    QLabel* lblAB[4];
    QLabel* lblAliasSymAB;
    CWNumEdit* cwnMixPercent;
    QLabel* lblBGPercent;
    QLabel* lblAliasBG;
    // Substitution line.
    QCheckBox* chkSubstitute;
    QLabel* lblCS[6];
    QLabel* lblAliasSymCS;
    CWNumEdit* cwnSubR;
    CWNumEdit* cwnSubG;
    CWNumEdit* cwnSubB;
    // Colour adjustment, one tab per input.
    QGroupBox* Frame1;
    QTabWidget* SSTab1;
    CWNumEdit* cwnAdjRBlack[2];
    CWNumEdit* cwnAdjGBlack[2];
    CWNumEdit* cwnAdjBBlack[2];
    CWNumEdit* cwnAdjRContrast[2];
    CWNumEdit* cwnAdjGContrast[2];
    CWNumEdit* cwnAdjBContrast[2];
    CWNumEdit* cwnAdjRBrightness[2];
    CWNumEdit* cwnAdjGBrightness[2];
    CWNumEdit* cwnAdjBBrightness[2];

    QPushButton* cmdApply;
    QPushButton* cmdSave;
    QPushButton* cmdRestore;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

  private:
    void BuildForm();
    void StoreSettings();
    void SetSynced(bool Synced);
    void LeaveStep(bool GoBack);
    void UpdateTermChoices(int row);
    void ResetTermChoices();
    void FillTermList(QComboBox* list);
    void EnableLimits(int row, QChar colour, bool enabled);
    void DisableColorKeyControls();
    void DisableAlphaBlendControls();
    void DisableSubstituteControls();
    void DisableMixControls();
    // Runs a handler, reporting any error it raises in the page error box (or as onError does).
    void Guarded(const std::function<void()>& body);
    void Guarded(const std::function<void()>& body, const PageErrorHandler& onError);
    // The nine adjustment edits of one input, in the order the model lists them.
    std::array<CWNumEdit*, 9> AdjustEdits(int input) const;

    bool m_Loading = false;
    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    bool m_UpdatingTerms = false;
};

} // namespace zr4
