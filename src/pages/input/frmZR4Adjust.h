#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zr4 {

class ButtonGesture;
class CWGraph;
class CWNumEdit;
class clsToolTip;
class frmZR4ModuleWizard;

// The input capture adjustments page: live shift, boundary detection and converter phase
// sweep of one input, its colour adjustments and chroma kill, and the saved phase sweep.
class frmZR4Adjust : public QDialog {
    Q_OBJECT
  public:
    // What the page keeps from one visit to the next; the controls are made anew each visit.
    struct Fields {
        bool m_Loading = false;
        bool m_DataChanged = false;
        bool m_SyncedWithBox = false;
        std::vector<std::int32_t> m_SumDiff;
        std::int16_t m_SumDiffCount = 0;
        bool m_Sweeping = false;
    };

    // Builds the page on the active connection window and loads it. `fields` carries the
    // page's state between visits; without it the page starts as a new page object does.
    explicit frmZR4Adjust(std::shared_ptr<Fields> fields = nullptr, QWidget* parent = nullptr);
    ~frmZR4Adjust() override;

    void Form_Load();
    void StoreSettings();
    void StoreTimingAdjustments();
    void SetSynced(bool Synced);
    void EnableAdjustControls();
    void DisableAdjustControls();
    void EnablePageControls(bool Enabled);
    void LeaveStep(bool GoBack);

    // Live board commands (the page's own exchange).
    bool WriteAdjustments(std::int16_t H, std::int16_t V, std::int16_t VA, std::int16_t P);
    std::int32_t ReadSumDiff();

    // Button handlers.
    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void cmdAdjLeft_Click();
    void cmdAdjRight_Click();
    void cmdAdjUp_Click();
    void cmdAdjDown_Click();
    void cmdReset_Click();
    void cmdSet_Click();
    void cmdIBD_Click();
    void cmdSweepADCPhase_Click();
    void cwgSumDiff_CursorChange(double x);

    const Fields& State() const { return *f_; }
    clsToolTip* ToolTip() const { return m_ToolTip.get(); }

    // Controls.
    QGroupBox* Frame2; // "Color Adjustments"
    QGroupBox* Frame3; // "Timing Adjustments"
    CWNumEdit* cwnAdjRBlack;
    CWNumEdit* cwnAdjGBlack;
    CWNumEdit* cwnAdjBBlack;
    CWNumEdit* cwnAdjRContrast;
    CWNumEdit* cwnAdjGContrast;
    CWNumEdit* cwnAdjBContrast;
    CWNumEdit* cwnAdjRBrightness;
    CWNumEdit* cwnAdjGBrightness;
    CWNumEdit* cwnAdjBBrightness;
    QCheckBox* chkNVM[4];
    QLabel* lblApplyFirst;
    QPushButton* cmdApply;
    QPushButton* cmdSave;
    QPushButton* cmdRestore;
    CWNumEdit* cwnHAdjust;
    CWNumEdit* cwnVAdjust;
    CWNumEdit* cwnVAAdjust;
    QLabel* lblVAAdjust;
    CWNumEdit* cwnHSPhaseDelay;
    QPushButton* cmdAdjLeft;
    QPushButton* cmdAdjRight;
    QPushButton* cmdAdjUp;
    QPushButton* cmdAdjDown;
    QPushButton* cmdReset;
    QPushButton* cmdSet;
    QPushButton* cmdIBD;
    QPushButton* cmdSweepADCPhase;
    QLabel* lblSweepNote;
    QLabel* lblIBDNote;
    CWGraph* cwgSumDiff;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

  protected:
    void done(int r) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildForm();
    void ConnectHandlers();
    void LoadControls(); // the load's steps that run under m_Loading
    void SetToolTipTexts();
    void CreateToolTips();
    int InputIndex() const;
    std::string Letter() const;
    void RequireConnected() const;
    void LiveChange(int dH, int dV, bool reset);
    // Judges and drops what is pending, selects the table, then writes the line and waits for its
    // answer; false when the table selection or the answer failed (its box has been shown).
    bool AskBoard(const std::string& line, std::string& reply);
    void PlotSumDiff(int maxIndex);

    std::shared_ptr<Fields> f_;
    QPointer<frmZR4ModuleWizard> win_;
    std::unique_ptr<clsToolTip> m_ToolTip;
    bool sweepRunning_ = false;             // the sweep loop is on the stack (also while it is stopping)
    ButtonGesture* sweepPresses_ = nullptr; // owned by the sweep button
};

// The page's fields of `window`: made at the window's first visit of the page, kept for its
// later visits, dropped with the window.
std::shared_ptr<frmZR4Adjust::Fields> AdjustPageFieldsOf(frmZR4ModuleWizard& window);

// The page of the wizard's last step on the active connection window, with that window's fields.
std::unique_ptr<QDialog> CreateAdjustPage();

} // namespace zr4
