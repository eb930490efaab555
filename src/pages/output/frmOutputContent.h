#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace zr4 {

class CWNumEdit;
class CWSlide;
class PositioningBox;
class ZrError;
class clsToolTip;
class frmZR4ModuleWizard;
namespace positioning {
class PictureBox;
}

// Module keyword of a source list text ("Mix" -> "MIX" ...), empty for any other text; and back.
std::string SourceKeyword(const QString& listText);
QString SourceListText(const std::string& keyword);

// Wizard step 3, "Scale and Position": for the current channel, each input's area of interest in
// its raster, where and how large it is shown on the output, its flips and fill colour; and the
// channel's window rectangle, sources, border colour and background input, which are kept on
// controls the user never sees. Element 0 of each control pair is input A, element 1 input B.
class frmOutputContent : public QDialog {
    Q_OBJECT
  public:
    explicit frmOutputContent(QWidget* parent = nullptr);
    ~frmOutputContent() override;

    // Loads every control from the active connection window's module data.
    void Form_Load();

    // Event handlers, named after their controls.
    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdOpenPicture_Click(int Index);
    void AOIPositioningBox_PositionChanged(int Index);
    void AOIPositioningBox_SizeChanged(int Index);
    void ScalePositioningBox_PositionChanged(int Index);
    void ScalePositioningBox_SizeChanged(int Index);
    void WindowPositioningBox_MouseUp();
    void WindowPositioningBox_PositionChanged();
    void WindowPositioningBox_SizeChanged();
    void chkFullScreen_Click(int Index);
    void chkWindow_Click(int Index);
    void chkFlipHorizontal_Click(int Index);
    void chkFlipVertical_Click(int Index);
    void cmbMainSource_Click();
    void cmbPIPSource_Click();
    void optBackground_Click(int Index);
    // A colour component edited (element 0 border, 1 and 2 the fills of inputs A and B).
    void ColourEdit_ValueChanged(int Index, int component);
    void ColourSlide_ValueChanged(int Index, int component);
    void Timer1_Timer();

    bool DataChangedMark() const { return m_DataChanged; }
    bool SyncedMark() const { return m_SyncedWithBox; }
    QString PictureFile(int Index) const { return m_PictureFile[Index & 1]; }
    clsToolTip* ToolTips() const { return m_ToolTip.get(); }

    // Controls.
    QGroupBox* fraAOI[2];
    PositioningBox* AOIPositioningBox[2];
    QCheckBox* chkFullScreen[2];
    QPushButton* cmdOpenPicture[2];
    QGroupBox* fraScale[2];
    PositioningBox* ScalePositioningBox[2];
    QCheckBox* chkWindow[2];
    QCheckBox* chkFlipHorizontal[2];
    QCheckBox* chkFlipVertical[2];
    QGroupBox* fraBorderColor;
    QGroupBox* fraFillColor[2];
    CWNumEdit* cwnRed[3];
    CWNumEdit* cwnGreen[3];
    CWNumEdit* cwnBlue[3];
    CWSlide* cwsRed[3];
    CWSlide* cwsGreen[3];
    CWSlide* cwsBlue[3];
    positioning::PictureBox* pctColor[3];
    QGroupBox* fraOutput;
    PositioningBox* WindowPositioningBox;
    QLabel* lblMainSource;
    QComboBox* cmbMainSource;
    QLabel* lblPIPSource;
    QComboBox* cmbPIPSource;
    QGroupBox* fraBGndSource;
    QRadioButton* optBackground[2];
    QLabel* lblInput[2];
    QLabel* lblOutputContent;
    QPushButton* cmdApply;
    QPushButton* cmdSave;
    QPushButton* cmdRestore;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;
    QTimer* Timer1;
    // Each input's example picture at full size, and the built-in ones.
    QImage picAOI[2];
    QImage picDefault[2];

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildForm();
    QGroupBox* BuildColourFrame(int k, const QString& caption, QWidget* parent);
    frmZR4ModuleWizard& Window() const;
    void SetSynced(bool Synced);
    void StoreSettings();
    void LeaveStep(bool GoBack);
    void SetToolTipTexts();
    void CreateToolTips();
    void RebuildSourceLists();
    void RedrawOutputPreview();
    void DrawPIPWindow(int Index, bool Blend);
    void DrawOutputMaster(int Index, bool Blend);
    void StretchAOIPreview(int Index, bool FlipH, bool FlipV, int Border);
    void StretchAOIFromPicture(int Index, bool FlipH, bool FlipV, int Border);
    void RedrawScaled(int Index);
    void UpdateWindowMark(int Index);
    bool RectanglesEqual(int Index) const;
    void ColourChanged(int Index);
    void ShowError(const ZrError& e);
    static QImage LoadPicture(const QString& path);

    bool m_Loading = false;
    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    QString m_PictureFile[2];
    bool m_SourcesUpdating = false;
    bool m_InhibitWindowClick = false;
    std::unique_ptr<clsToolTip> m_ToolTip;
};

// The page of wizard step 3, loaded; errors of the load reach the caller.
std::unique_ptr<QDialog> CreateOutputContentPage();

} // namespace zr4
