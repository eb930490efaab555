#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zr4 {

// The modal editor of one power sequence (the kind in Sequences().SequenceKind). It edits a
// working copy in a grid of steps; an editor laid over the entered cell picks or types the
// value. OK checks the steps and rebuilds the kind's list; Cancel leaves the list alone.
class frmSeqEditor : public QDialog {
    Q_OBJECT
  public:
    explicit frmSeqEditor(QWidget* parent = nullptr);
    ~frmSeqEditor() override;

    // The working copy was edited during this opening.
    bool StepsChanged = false;

    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

    // The grid in its own terms: row 0 is the header, rows 1.. the steps.
    int Rows() const;
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    QString TextMatrix(int row, int col) const;
    int ColWidth(int col) const;
    // The first visible step row.
    int TopRow() const;

    QTableWidget* grdPowerSeq;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    // The in-cell editors.
    QComboBox* cmbAction;
    QComboBox* cmbParameter;
    QComboBox* cmbLevel;
    QLineEdit* txtDelay;
    QLineEdit* txtDelayUnits;
    QLineEdit* txtOSD;
    QLineEdit* txtOSDUnits;
    QCheckBox* chkOSDInf;
    QLabel* pctInf;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    enum class Editor { None, Action, OnOff, Level, Delay, OSDTime };

    void Form_Load();
    void SetCell(int row, int col, const QString& text);
    void SizeColumns();
    void LayoutControls();
    // The width at which the caption and every column header show whole.
    int OpeningWidth() const;
    int GridExtraHeight() const;
    void AddGridRow();
    void HideOSDTimeEditor();
    // Hides every in-cell editor; leaves caused by the hiding are not judged.
    void HideEditors();
    bool EditorRowValid() const;
    void grdPowerSeq_EnterCell();
    void grdPowerSeq_Scroll();
    void PlaceCombo(QComboBox* combo);
    void PlaceDelayEditor();
    void PlaceOSDEditor();
    void PositionEditor(Editor editor);
    void ShowEditor(Editor editor, bool visible);
    Editor ShownEditor() const;
    QRect CellRect(int row, int col) const;
    void ComboClick(QComboBox* combo, bool action);
    void ComboFocusOut(QComboBox* combo);
    void ValueChanged(QLineEdit* box, const char* unit);
    bool KeyPress(QKeyEvent* event);
    void ValueFocusOut(QLineEdit* box);
    void ReturnToCell(int row, int col);
    void chkOSDInf_Click();

    bool m_Updating = false;
    int m_EditRow = 0;
    int m_EditCol = 0;
    QString m_ComboText;
    Editor m_HiddenEditor = Editor::None;
    bool m_InfState = false;
    bool m_Unloading = false;
    bool m_RangeReturnPending = false;
    int m_ReturnGeneration = 0;
    bool m_HidingEditors = false;
    // The step row the shown editor edits: it writes there and nowhere else.
    int m_EditorRow = 0;
    int m_ComboCol = 1;
};

// The parameter editor a step's action takes in the Parameter column.
enum class ParameterKind { None, Level, OnOff, Delay, OSDTime };
ParameterKind ParameterKindOf(const QString& action);

struct SequenceStep;
// Why a step's parameter (display form) does not fit its action, as the message that names the
// step, or "" when it fits: On/Off, High/Ground, 1..255 msec, 1..255 sec or Indefinitely.
QString ParameterProblem(int stepNumber, const SequenceStep& step);

} // namespace zr4
