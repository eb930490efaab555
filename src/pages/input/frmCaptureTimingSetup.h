#pragma once

#include <QDialog>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zr4 {

class CWNumEdit;
class CWSlide;
class clsToolTip;
class frmZR4ModuleWizard;
class ZrError;

// Wizard step "#1:  Input Setup": the capture settings of one input of one channel (alias,
// source, scan type and timing, analog converter, TMDS receiver and video decoder). It works on
// the active connection window's module at CurrentChannel * 2 + CurrentInput. Loading sets the
// controls, and their change handlers keep the derived timing in step exactly as a user's edits
// would; storing writes them back.
class frmCaptureTimingSetup : public QDialog {
    Q_OBJECT
  public:
    explicit frmCaptureTimingSetup(QWidget* parent = nullptr);
    ~frmCaptureTimingSetup() override;

    void Form_Load();
    // The live video-decoder update: writes the decoder settings and sends them to the board
    // while "Live Update" is ticked and the window is connected.
    void VideoCommand();

    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void cmdPrevious_Click() { LeaveStep(true); }
    void cmdNext_Click() { LeaveStep(false); }
    void cmdInputMeasurement_Click();
    void cmbVesaStandard_Click();

    bool SyncedWithBoxState() const { return m_SyncedWithBox; }
    bool DataChangedState() const { return m_DataChanged; }
    clsToolTip* ToolTips() const { return m_ToolTip.get(); }
    // The controls in page order, as the tool-tip object registers them.
    const std::vector<QWidget*>& Controls() const { return m_Controls; }
    // The one of fraADC, fraDVI and fraVideo that lies in front.
    QGroupBox* FrontSourceFrame() const { return m_Front; }

    // Controls, named as the page's handlers refer to them.
    QLabel* lblAlias;
    QLineEdit* txtAlias;
    QGroupBox* fraInputTiming;
    QGroupBox* fraScanType;
    QRadioButton* optType[3];
    QLabel* lblVesa;
    QComboBox* cmbVesaStandard;
    QGroupBox* fraVertical;
    CWNumEdit* cwnVTotal;
    CWNumEdit* cwnVActive;
    CWNumEdit* cwnVPulseWidth;
    CWNumEdit* cwnVBackPorchOdd;
    CWNumEdit* cwnVBackPorchEven;
    CWNumEdit* cwnVBackPorchOddInt;
    CWNumEdit* cwnVBackPorchEvenInt;
    CWNumEdit* cwnVFrontPorchOdd;
    CWNumEdit* cwnVFrontPorchEven;
    QLabel* lblVBackPorch;
    QLabel* lblVBackPorchOddLabel;
    QLabel* lblVBackPorchEvenLabel;
    QLabel* lblVBackPorchOddUnit;
    QLabel* lblVBackPorchEvenUnit;
    QLabel* lblVFrontPorch;
    QLabel* lblVFrontPorchOddLabel;
    QLabel* lblVFrontPorchEvenLabel;
    QLabel* lblVFrontPorchOddUnit;
    QLabel* lblVFrontPorchEvenUnit;
    QLabel* lblVPolarity;
    QRadioButton* optVPolarity[2];
    QGroupBox* fraHorizontal;
    CWNumEdit* cwnHTotal;
    CWNumEdit* cwnHActive;
    CWNumEdit* cwnHPulseWidth;
    CWNumEdit* cwnHBackPorch;
    CWNumEdit* cwnHFrontPorch;
    QLabel* lblHFrontPorch;
    QLabel* lblHFrontPorchUnit;
    QRadioButton* optHPolarity[2];
    QGroupBox* Frame5;
    QRadioButton* optLineTimeOrPixelClock[2];
    CWNumEdit* cwnLineTime;
    CWNumEdit* cwnPixelClock;
    CWNumEdit* cwnFrameRate;
    QGroupBox* fraSource;
    QRadioButton* optSource[3];
    QGroupBox* fraADC;
    QGroupBox* fraSynchronization;
    QRadioButton* optADCSync[3];
    CWNumEdit* cwnClampPlacement;
    CWNumEdit* cwnClampWidth;
    CWNumEdit* cwnADCRGain;
    CWNumEdit* cwnADCGGain;
    CWNumEdit* cwnADCBGain;
    CWNumEdit* cwnADCROffset;
    CWNumEdit* cwnADCGOffset;
    CWNumEdit* cwnADCBOffset;
    QGroupBox* fraDVI;
    QGroupBox* fraClockEdge;
    QRadioButton* optDVIClockEdge[2];
    QGroupBox* fraDEPolarity;
    QRadioButton* optDEPolarity[2];
    QCheckBox* chkDVIUseDE;
    QGroupBox* fraVideo;
    QCheckBox* chkLiveUpdate;
    QGroupBox* frVidInput;
    QRadioButton* optVidInput[3];
    QGroupBox* frVidStandard;
    QRadioButton* optVidStandard[3];
    CWNumEdit* cwnVidLuminanceBrightness;
    CWSlide* cwsVidLuminanceBrightness;
    CWNumEdit* cwnVidLuminanceContrast;
    CWSlide* cwsVidLuminanceContrast;
    CWNumEdit* cwnVidChrominanceSaturation;
    CWSlide* cwsVidChrominanceSaturation;
    CWNumEdit* cwnVidChrominanceHue;
    CWSlide* cwsVidChrominanceHue;
    CWNumEdit* cwnSharpness;
    CWSlide* cwsSharpness;
    QPushButton* cmdApply;
    QPushButton* cmdSave;
    QPushButton* cmdRestore;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QPushButton* cmdInputMeasurement;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildForm();
    template <class T> T* Add(T* control);
    QButtonGroup* Group(QRadioButton* const* buttons, int count);

    // Life cycle.
    void SetSynced(bool Synced);
    void StoreSettings();
    void LeaveStep(bool GoBack);
    void CreateToolTips();
    void SetToolTipTexts();
    // Runs a handler body, showing any error in the page's error box.
    template <class F> void Guarded(F&& body);

    // Layouts.
    void optSource_Click(int Index);
    void optType_Click(int Index);
    void SourceLayout(int Index);
    void ScanTypeLayout(int Index);
    void FirmwareRule();
    void AliasError();

    // The timing editor.
    void FillVesaCombo();
    void SelectMatchingVesaStandard();
    void HorizontalFrontPorch();
    void VerticalFrontPorch(bool odd);
    void FieldBackPorchFromFrame(bool odd);
    void FrameBackPorchFromField(bool odd, double fieldValue);
    void FrameRate();
    void cwnLineTime_ValueChanged(double Value);
    void cwnPixelClock_ValueChanged(double Value);
    void cwnHTotal_ValueChanged();
    // Puts a line time and a pixel clock on the page together, neither worked out from the other.
    void PutClockPair(double lineTime, double pixelClock);
    void Match();

    // The video decoder.
    void VideoEditChanged(CWSlide* slide, double Value);
    void VideoSlideChanged(CWNumEdit* edit, double Value);

    // Takes the timing that a measurement wrote into the module.
    void TakeMeasuredTiming();
    void AreaOfInterestCheck(bool vertical, double active);

    frmZR4ModuleWizard& Window() const;
    int InputIndex() const;
    int Channel() const;

    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    bool m_Loading = false;
    bool m_VesaUpdating = false;
    bool m_InhibitVesaClick = false;
    bool m_ClockUpdating = false;
    // True while a set of timing values goes onto the page at once (the load, a standard row, a
    // measured timing): the clock handlers then leave the line time and the pixel clock to
    // whoever puts the set, which gives both (PutClockPair).
    bool m_PuttingTiming = false;
    bool m_FieldUpdating = false;
    bool m_AliasComplaining = false;
    int m_VerticalTop = 0; // how far the vertical group's rows sit below their design places
    std::unique_ptr<clsToolTip> m_ToolTip;
    std::vector<QWidget*> m_Controls;
    QGroupBox* m_Front = nullptr;
    QButtonGroup* grpType;
    QButtonGroup* grpVPolarity;
    QButtonGroup* grpHPolarity;
    QButtonGroup* grpClock;
    QButtonGroup* grpSource;
    QButtonGroup* grpADCSync;
    QButtonGroup* grpClockEdge;
    QButtonGroup* grpDEPolarity;
    QButtonGroup* grpVidInput;
    QButtonGroup* grpVidStandard;
};

// The page as the step engine shows it: created on the main window and loaded.
std::unique_ptr<QDialog> LoadInputSetupPage();
// Makes the step engine show this page for step 0; the other steps keep what was registered.
void RegisterInputSetupPage();

} // namespace zr4
