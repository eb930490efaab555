#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zr4 {

class CWNumEdit;
struct NumEditSpec;
class clsToolTip;
class clsQYModuleProperties;
class frmZR4ModuleWizard;

// Wizard step 2: the output timing, the output sync and the electrical output format of the
// current channel. The page edits its controls only; the module is written when the page
// stores itself (Apply, Previous, Next), and the board is reached only through the active
// connection window.
//
// The controls raise their handlers also when the page itself changes them. Writes made by
// the page go through Put / Select / SetCheck, which change the control without its Qt signal
// and then run the handler directly, so that errors travel through plain C++ calls; the Qt
// signals carry only the user's own changes.
class frmOutputSetup : public QDialog {
    Q_OBJECT
  public:
    explicit frmOutputSetup(QWidget* parent = nullptr);
    ~frmOutputSetup() override;

    // Life cycle.
    void Form_Load();
    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void LeaveStep(bool GoBack);
    void StoreSettings();
    void SetSynced(bool Synced);

    // Timing editor.
    void FillVesaCombo();
    void SelectMatchingVesaStandard();
    void UpdateTimeUnitSteps();
    void CalcFrameRate();
    // The output pixel clock that keeps Out Frames output frames for In Frames input frames.
    // (output totals given: the load takes them from the module, the handlers from the edits)
    double FrameRatioPixelClock(double outputVTotal, double outputHTotal) const;

    // Sync and electrical format.
    void ShowTimingPanel(bool progressive, bool separateSync);
    void optSync_Click(int Index);

    // Help texts (creates the tool tips first).
    void SetToolTipTexts();
    void CreateToolTips();

    bool DataChangedMark() const { return m_DataChanged; }
    bool SyncedMark() const { return m_SyncedWithBox; }
    clsToolTip* ToolTip() const { return m_ToolTip.get(); }

    // Buttons.
    QPushButton* cmdApply;
    QPushButton* cmdSave;
    QPushButton* cmdRestore;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

    // Sync source.
    QGroupBox* fraMasterSync;
    QRadioButton* optSync[4];
    QGroupBox* fraClock;
    QRadioButton* optLineTimeOrPixelClock[2];
    CWNumEdit* cwnPixelClock;
    CWNumEdit* cwnLineTime;
    QGroupBox* fraFrameRatio;
    CWNumEdit* cwnInFrames;
    CWNumEdit* cwnOutFrames;

    // Sync type, scan type, composite format.
    QGroupBox* fraOutputSyncType;
    QRadioButton* optOutputSyncType[2];
    QGroupBox* fraOutputScanType;
    QRadioButton* optOutputScanType[2];
    QGroupBox* fraCompSyncFormat;
    QRadioButton* optSyncFormat[5];

    // Electrical format.
    QGroupBox* fraOutputElectrical;
    QRadioButton* optVideo[2];
    QCheckBox* chkDualPixel;
    QCheckBox* chkDacUsed;
    QGroupBox* fraClockEdge;
    QRadioButton* optClockEdge[2];
    CWNumEdit* cwnClockSkew;
    QLabel* lblSkew;
    QGroupBox* fraLVDSMapping;
    QRadioButton* optLVDSMapping[4];
    QCheckBox* chkGreenToGray;
    QCheckBox* chk6BitDither;

    // Progressive, separate-sync timing panel.
    QGroupBox* fraProgressive;
    QComboBox* cmbVesaStandard;
    QGroupBox* fraHorizontal;
    QRadioButton* optHSync[2];
    CWNumEdit* cwnHTotal;
    CWNumEdit* cwnHActive;
    CWNumEdit* cwnHPulseWidth;
    CWNumEdit* cwnHBackPorch;
    CWNumEdit* cwnHFrontPorch;
    QGroupBox* fraVertical;
    QRadioButton* optVSync[2];
    CWNumEdit* cwnVTotal;
    CWNumEdit* cwnVActive;
    CWNumEdit* cwnVPulseWidth;
    CWNumEdit* cwnVBackPorch;
    CWNumEdit* cwnVFrontPorch;
    CWNumEdit* cwnFrameRate;

    // Interlaced or composite-sync timing panel.
    QGroupBox* fraInterlaced;
    QComboBox* cmbVesaStandardInt;
    QGroupBox* fraHorizontalInt;
    QRadioButton* optHSyncInt[2];
    CWNumEdit* cwnHTotalInt;
    CWNumEdit* cwnHActiveInt;
    CWNumEdit* cwnHFrontPorchInt;
    CWNumEdit* cwnHFrontPorchIntPixel;
    CWNumEdit* cwnHSPulseWidth;
    CWNumEdit* cwnHSPulseWidthPixel;
    CWNumEdit* cwnEQPulseWidth;
    CWNumEdit* cwnEQPulseWidthPixel;
    CWNumEdit* cwnFSPulseWidth;
    CWNumEdit* cwnFSPulseWidthPixel;
    QLabel* lblEQPulseWidth;
    QLabel* lblFSPulseWidth;
    QGroupBox* fraVerticalInt;
    QGroupBox* fraVerticalFrame;
    QGroupBox* fraFirstField;
    QRadioButton* optVSyncInt[2];
    CWNumEdit* cwnVTotalInt;
    CWNumEdit* cwnVActiveInt;
    CWNumEdit* cwnFrontPorchInt;
    CWNumEdit* cwnVSPulseWidth;
    CWNumEdit* cwnEqPulseBefore;
    CWNumEdit* cwnEqPulseAfter;
    QLabel* lblEQPulseBefore;
    QLabel* lblEQPulsesAfter;
    CWNumEdit* cwnFrameRateInt;

  private:
    void BuildForm();
    void ConnectHandlers();
    // A new edit on the page, listed among its controls.
    CWNumEdit* AddEdit(const NumEditSpec& shape);

    // The active connection window and its module; error 91 when there is none.
    frmZR4ModuleWizard& Window() const;
    clsQYModuleProperties& Module() const;
    int Channel() const;

    // Program writes that raise the control's handler as a user change would.
    void Put(CWNumEdit* edit, double value);
    void Select(QRadioButton* const* group, int count, int index);
    void SetCheck(QCheckBox* box, int state);
    void SetListIndex(QComboBox* list, int index);
    // Runs a handler of a user event; an error that nothing caught on the way shows the error box.
    void Guard(const std::function<void()>& body);
    // Handlers that catch their errors run their body through this.
    void Trap(const std::function<void()>& body);

    void EditChanged(CWNumEdit* edit, double value);
    void OptionClicked(QRadioButton* const* group, int index);
    void CheckClicked(QCheckBox* box);
    void ListClicked(QComboBox* list);

    // Timing handlers.
    void cwnHTotal_ValueChanged(double Value);
    void cwnLineTime_ValueChanged(double Value);
    void cwnPixelClock_ValueChanged(double Value);
    void cmbVesaStandard_Click();
    void CopyStandardRow(int row);
    double HorizontalFrontPorch() const;
    void ShowHorizontalFrontPorch();
    void VerticalPorchByScanType();
    void MarkChanged() { SetSynced(false); }

    // Sync and electrical handlers.
    void chkDacUsed_Click();
    void optHSync_Click(int Index);
    void optVSync_Click(int Index);

    // Load and store helpers.
    void LoadControls();
    void ExternalSyncGate();
    void ClipScaledArea(bool vertical, double active);

    std::vector<QWidget*> m_Controls; // every control in the page's order, for the tool tips
    std::unique_ptr<clsToolTip> m_ToolTip;
    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    bool m_Loading = false;
    bool m_Converting = false;
    bool m_InhibitVesaClick = false;
    bool m_VesaUpdating = false;
    // Set while a porch derived from the back porch is mirrored to the interlaced panel, whose
    // own porch edits would otherwise derive the back porch again from rounded values.
    bool m_MirroringPorch = false;
};

} // namespace zr4
