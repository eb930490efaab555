#pragma once

#include "shell/clsToolTip.h"

#include <QDialog>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zr4 {

class CWNumEdit;

// Step #5 of the wizard: how the panel's contrast and its backlight inverter are controlled on
// the current channel. Loads from and stores to the active connection window's module data;
// the board receives the settings when the window applies the channel.
class frmBrightnessContrast : public QDialog {
    Q_OBJECT
  public:
    explicit frmBrightnessContrast(QWidget* parent = nullptr);

    void Form_Load();

    // Option clicks (also run when the program selects an option).
    void optContrastControl_Click(int Index);
    void optContrastTable_Click(int Index);
    void optContrastDefaultUsed_Click(int Index);
    void optContrastDigital_Click(int Index);
    void optBrightnessControl_Click(int Index);
    void optBrightnessDefaultUsed_Click(int Index);
    void optBrightnessDigital_Click(int Index);
    void optBrightnessDigitalSteps_Click(int Index);

    void cmdApply_Click();
    void cmdSave_Click();
    void cmdRestore_Click();
    void cmdPrevious_Click() { LeaveStep(true); }
    void cmdNext_Click() { LeaveStep(false); }
    void cmdContrastTableEditor_Click();

    bool DataChangedFlag() const { return m_DataChanged; }
    bool SyncedFlag() const { return m_SyncedWithBox; }
    clsToolTip& ToolTips() { return m_ToolTip; }

    QGroupBox* fraContrastSetup;
    QLabel* Label1;
    QRadioButton* optContrastControl[4];
    QGroupBox* fraContrastTable;
    QRadioButton* optContrastTable[3];
    QGroupBox* fraContrastPowerUp;
    QRadioButton* optContrastDefaultUsed[2];
    CWNumEdit* cwnContrastDefaultValue;
    QGroupBox* fraContrastDigital;
    QRadioButton* optContrastDigital[2];
    QGroupBox* fraContrastAccel;
    QLabel* lblContrastIAccel;
    QLabel* lblContrastFAccel;
    CWNumEdit* cwnContrastIAccel;
    CWNumEdit* cwnContrastFAccel;
    QLabel* lblContrastImsec;
    QLabel* lblContrastFmsec;
    QPushButton* cmdContrastTableEditor;

    QGroupBox* fraBrightnessSetup;
    QLabel* Label2;
    QRadioButton* optBrightnessControl[3];
    QGroupBox* fraBrightnessPowerUp;
    QRadioButton* optBrightnessDefaultUsed[2];
    CWNumEdit* cwnBrightnessDefaultValue;
    QGroupBox* fraBrightnessAccel;
    QLabel* lblBrightnessIAccel;
    QLabel* lblBrightnessFAccel;
    CWNumEdit* cwnBrightnessIAccel;
    CWNumEdit* cwnBrightnessFAccel;
    QLabel* lblBrightnessImsec;
    QLabel* lblBrightnessFmsec;
    QGroupBox* fraBrightnessDigital;
    QRadioButton* optBrightnessDigital[2];
    QGroupBox* fraDigitalStep;
    QRadioButton* optBrightnessDigitalSteps[3];

    QFrame* Picture3;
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
    void EnableContrastDigitalControls(bool Enabled);
    void EnableBrightnessPowerUpControls(bool Enabled);
    void EnableBrightnessDigitalControls(bool Enabled);
    void CreateToolTips();
    void SetToolTipTexts();
    // The power-up step's limit: the step count of the chosen table (ContrastTableStepCount).
    void ContrastTableSteps(int steps);
    // Selects an option from code; its click rule runs as for a user's click.
    void Select(QButtonGroup* group, int index);
    // Selects the option whose text equals `value` (the first in order), none when none does.
    void SelectText(QButtonGroup* group, const std::string& value, std::initializer_list<const char*> texts);
    static std::string TextOfSelection(const QButtonGroup* group, std::initializer_list<const char*> texts);

    QButtonGroup* grpContrastControl;
    QButtonGroup* grpContrastTable;
    QButtonGroup* grpContrastDefaultUsed;
    QButtonGroup* grpContrastDigital;
    QButtonGroup* grpBrightnessControl;
    QButtonGroup* grpBrightnessDefaultUsed;
    QButtonGroup* grpBrightnessDigital;
    QButtonGroup* grpBrightnessDigitalSteps;

    bool m_DataChanged = false;
    bool m_SyncedWithBox = false;
    bool m_Loading = false;
    clsToolTip m_ToolTip;
};

} // namespace zr4
