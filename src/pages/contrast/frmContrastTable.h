#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace zr4 {

class ctlContrastTableAdjust;

// The "Contrast Table Editor": the three contrast gain tables of the current channel of the
// active connection window. It keeps them in the module data while the program runs (stored
// at every close), writes them into the board row by row and keeps them in .cts files.
class frmContrastTable : public QDialog {
    Q_OBJECT
  public:
    explicit frmContrastTable(QWidget* parent = nullptr);

    void Form_Load();
    void cmdQ3Write_Click();
    void cmdRestoreDefaults_Click() { SetDefaultTables(); }
    void cmdClose_Click() { reject(); }
    void cmdLoadFile_Click();
    void cmdSave_Click();

    ctlContrastTableAdjust* Column(int table) const { return columns_[table - 1]; }

    QTabWidget* SSTab2;
    ctlContrastTableAdjust* ctlContrastTableAdjust1;
    ctlContrastTableAdjust* ctlContrastTableAdjust2;
    ctlContrastTableAdjust* ctlContrastTableAdjust3;
    QPushButton* cmdLoadFile;
    QPushButton* cmdSave;
    QPushButton* cmdQ3Write;
    QPushButton* cmdRestoreDefaults;
    QPushButton* cmdClose;

    void done(int result) override; // the unload: the columns go into the module data

  private:
    void SetDefaultTables();
    void LoadSettings();
    void StoreSettings();
    ctlContrastTableAdjust* columns_[3];
};

// Opens the editor modally over `parent` for the main window's active connection window;
// without one it says so and opens nothing.
void ShowContrastTableEditor(QWidget* parent);

} // namespace zr4
