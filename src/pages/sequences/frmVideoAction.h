#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zr4 {

class CWNumEdit;
class CWSlide;
class clsToolTip;

// Step 4 of the setup wizard: the channel's four power sequences, what the board does when video
// is lost and the flat-field colour. Works on channel CurrentChannel of the active connection
// window's module; nothing reaches the module before StoreSettings, and nothing the board before
// Apply.
class frmVideoAction : public QDialog {
    Q_OBJECT
  public:
    explicit frmVideoAction(QWidget* parent = nullptr);
    ~frmVideoAction() override;

    // Fills the page from the module; also the reload after Apply and Restore.
    void Form_Load();
    void StoreSettings();
    void SetSynced(bool Synced);
    void LeaveStep(bool GoBack);

    // Sequence lists (kind 0 to 3).
    void ClearSequence(int kind);
    void EditSequence(int kind);
    void UpdateSameAsBoard();
    void UpdateSameAsPanel();
    void chkSameasBoard_Click();
    void chkSameAsPanel_Click();

    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void cmdOSD_Click();

    // The controls, by their design names.
    QGroupBox* fraSequence[4]; // fraBoardInit, fraPanelPowerDown, fraVideoDetected, fraVideoLostSequence
    QListWidget*
        lstSequence[4]; // lstPanelPowerUp, lstPanelPowerDown, lstBacklightPowerUp, lstBacklightPowerDown
    QPushButton* cmdEdit[4];
    QPushButton* cmdClear[4];
    QCheckBox* chkSameasBoard;
    QCheckBox* chkSameAsPanel;
    QGroupBox* fraVideoLost;
    QLabel* Label5;
    CWNumEdit* cwnDelay;
    QLabel* lblTenths;
    QLabel* lblVLostDescription;
    QRadioButton* optVideoLost[4];
    QGroupBox* fraFieldColor;
    QLabel* pctColor;
    CWSlide* cwsRed;
    CWSlide* cwsGreen;
    CWSlide* cwsBlue;
    CWNumEdit* cwnRed;
    CWNumEdit* cwnGreen;
    CWNumEdit* cwnBlue;
    QLabel* lblRed;
    QLabel* lblGreen;
    QLabel* lblBlue;
    QPushButton* cmdOSD;
    QPushButton* cmdApply;
    QPushButton* cmdSave;
    QPushButton* cmdRestore;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

    // The page state, readable for the tests.
    bool DataChangedMark() const { return m_DataChanged; }
    bool SyncedMark() const { return m_SyncedWithBox; }
    // The swatch colour as the windowing system packs it.
    std::int32_t SwatchColour() const { return m_Swatch; }

    // Shows the on-screen-display dialog; replaceable so the page can be tested without it.
    std::function<void()> showOSDDialog;

  private:
    void BuildForm();
    void CreateToolTips();
    void SetToolTipTexts();
    void FillList(int kind);
    void UpdateSameAs(int source, int target, QCheckBox* box);
    void SameAsClick(int source, int target, QCheckBox* box);
    void ShowSwatch();
    void ColourEditChanged(CWNumEdit* edit, CWSlide* slide);
    void ColourSlideChanged(CWSlide* slide, CWNumEdit* edit);

    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    bool m_Loading = false;
    bool m_InhibitSameAsClick = false;
    std::int16_t m_LoadedBoardStyle = 0;
    std::int32_t m_Swatch = 0;
    std::unique_ptr<clsToolTip> m_ToolTip;
};

} // namespace zr4
