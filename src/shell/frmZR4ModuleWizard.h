#pragma once

#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"
#include "shell/BoardLink.h"
#include "shell/ChildWindow.h"
#include "shell/ConnectionPanel.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;

namespace zr4 {

class CWButton;
class PortList;
class ZrError;

// The window in which one module is configured: a board reached through a serial port, or one
// table of a project's board. It owns the module's settings (Moduleinfo) and its configuration
// file, runs the six setup pages one after the other (the step engine), and offers the members
// that the pages, the project window and the main window call by name.
class frmZR4ModuleWizard : public QWidget,
                           public ChildWindow,
                           public ConnectionControls,
                           private BoardLinkOwner {
    Q_OBJECT
  public:
    // The steps of the wizard, in order.
    enum Step {
        StepInput = 0,
        StepOutput,
        StepScalePos,
        StepVideoAction,
        StepBrightnessContrast,
        StepAdjust
    };
    static constexpr int kSteps = 6;

    explicit frmZR4ModuleWizard(QWidget* parent = nullptr);
    ~frmZR4ModuleWizard() override;

    // ChildWindow
    int WindowType() const override { return 0; }
    bool ClosedByOwner() const override { return !m_WindowNumber.isEmpty(); }
    QString HeldFile() const override { return IsNew || m_Unloaded ? QString() : MixerFileName; }
    FileRead LoadedFile() const override { return m_FileRead; }
    void FileWrittenElsewhere(const QString& path) override;
    void OpenedAgain() override;
    void Form_Load() override;
    bool QueryUnload() override;
    void FormUnload() override;

    // Public variables.
    clsQYModuleProperties Moduleinfo;
    QString MixerFileName;
    bool IsNew = false;
    bool UnsavedData = false;
    bool Canceled = false;
    bool GoBack = false;
    bool WindowOpen = false;
    std::int16_t ZR4board = 0;
    std::int16_t ZR4boardFromProject = 0;

    // Properties.
    bool Connected() const { return Link().Connected(); }
    // A project tells its table window that its link connected or disconnected: the window's
    // panel shows the project's link.
    void Connected(bool value);
    // The port is held by the port list alone: the one shown is the one Connect opens.
    std::int16_t CommPort() const;
    void CommPort(std::int16_t value);
    std::int16_t TableNum() const { return m_TableNum; }
    void TableNum(std::int16_t value);
    QString WindowNumber() const { return m_WindowNumber; }
    void WindowNumber(const QString& value);
    // The project window a table window belongs to, as boxes name it; nullptr for a stand-alone one.
    QWidget* OwnerProject() const { return m_OwnerProject; }
    void OwnerProject(QWidget* project) { m_OwnerProject = project; }
    // How boxes and the Window menu tell a table window from a stand-alone window on the same
    // file: "table 3 of the project "lab.zrp - ZR4 Project""; "" for a stand-alone window.
    QString TableOfProject() const;
    bool SyncedWithBox(int subscript) const;
    void SyncedWithBox(int subscript, bool value);
    bool MixerFound(int subscript) const;
    void MixerFound(int subscript, bool value);

    void DataChanged();
    void EnableCommControls(bool Enabled);

    // The step engine and the buttons that start it (Index: the button set, 0 or 1).
    void cwbResumeWizard_ValueChanged(int Index, bool Value);
    void cwbStartWizard_ValueChanged(int Index, bool Value);
    void cwbInAInput_ValueChanged(int Index, bool Value);
    void cwbOutput_ValueChanged(int Index, bool Value);
    void cwbScalePosOutput_ValueChanged(int Index, bool Value);
    void cwbVideoAction_ValueChanged(int Index, bool Value);
    void cwbBrightnessContrast_ValueChanged(int Index, bool Value);
    void cwbInputAdjustmentsA_ValueChanged(int Index, bool Value);
    // Validates every step of a channel and colours its step buttons. Errors reach the caller.
    void RefreshStepColours(int Channel);
    // The step at which the engine starts for a channel.
    std::int16_t WizardStep(int channel) const { return m_WizardStep[channel & 1]; }

    // When set, gives a step's page in place of the step's own (a null page: the step's own).
    std::function<std::unique_ptr<QDialog>(int step)> pageFactory;

    // The board: the link, the connect button and the table combo (connect flow), the exchange,
    // loading, apply, save and restore on the board, and the configuration file.
    // The window's link to its board: its own, or its project's for a table window.
    BoardLink& Link();
    const BoardLink& Link() const;
    void UseLink(BoardLink* link);
    void cwbComm_ValueChanged(bool Value);
    void cmbTable_Click();
    // The board runs something else than this window showed (its link says so): the window is
    // not synchronised, and an open page hears it (BoardRunsOther).
    void BoardRunsOtherSettings();
    // One exchange with the board over the window's link (see BoardExchange).
    // Writes the line and collects its answer; says a time-out in its own box. A lost line is
    // raised by these exchanges after it has released the window (BoardLink).
    bool ReadMixer(const std::string& line, std::string& inBuffer, long Timeout,
                   BoardExchange::Pending pending = BoardExchange::Pending::Leave,
                   const char* ending = "\r\n");
    bool SendCommand(const std::string& CommandName, std::string& Response);
    // The board is on the table this window shows before anything goes into it: a table window
    // selects its table (judged, see BoardLink::SelectTable), after a status read for Save and
    // Restore (`when` Always: BoardLink::ConfirmBoardStayed); a stand-alone window reads the
    // board's status (BoardLink::ConfirmTable), always or only while its table is unknown. False
    // when nothing may be written (its box has been shown).
    bool BoardOnWindowTable(BoardLink::Confirm when);
    // One line that changes what the board runs (the input page's live decoder line), sent into
    // the window's table as every line written into a table is: the table made sure of
    // (BoardOnWindowTable), the link told that the board runs what no window shows, then one
    // complete exchange. False when nothing was sent (a box has said why) or after a time-out.
    bool SendIntoTable(const std::string& line, std::string& reply);
    // A download wrote the file whose bytes `sent` stamps into the window's table, and the board
    // runs that table: a window that shows exactly those bytes (no unsaved change, its file what
    // it read or last wrote) holds what the board runs and is synchronised.
    void BoardRunsFile(const FileStamp& sent);
    bool ApplyCommands(int Channel);
    bool GetStatus(int Channel);
    bool Save(int Channel);
    bool Restore(int Channel);
    bool LoadFromMixer(int Channel);
    void cwbApply_ValueChanged(int Index, bool Value);
    void cwbSave_ValueChanged(int Index, bool Value);
    void cwbRestore_ValueChanged(int Index, bool Value);
    // Save File and Save File As; true when the file was written.
    bool cwbSaveFile_ValueChanged(bool Value);
    bool cwbSaveAs_ValueChanged(bool Value);
    // The Yes of a "Do you want to save changes …?" question: saves as Save File does, and says
    // why when it saves nothing (no alias, a refused or failed write). True when saved.
    bool SaveForQuestion();

    // Connection controls.
    void optConnection_Click(int Index);
    void PortList1_PortChanged();

    // Controls, named as the pages and the project window refer to them.
    // (The connection controls are ConnectionControls'.)
    QLabel* lblModName;
    QLineEdit* txtModName;
    QCheckBox* chkDualChannel;
    QGroupBox* fraChannel0;
    CWButton* cwbStartWizard;
    CWButton* cwbResumeWizard;
    QLabel* lblStep[kSteps];
    CWButton* cwbStep[kSteps]; // cwbInAInput, cwbOutput, cwbScalePosOutput, cwbVideoAction,
                               // cwbBrightnessContrast, cwbInputAdjustmentsA
    QLabel* shpStep[kSteps];   // the markers beside them
    CWButton* cwbApply;
    CWButton* cwbSave;
    CWButton* cwbRestore;
    CWButton* cwbSaveFile;
    CWButton* cwbSaveAs;

    // The step buttons of channel 0 by their names.
    CWButton* cwbInAInput() const { return cwbStep[StepInput]; }
    CWButton* cwbOutput() const { return cwbStep[StepOutput]; }
    CWButton* cwbScalePosOutput() const { return cwbStep[StepScalePos]; }
    CWButton* cwbVideoAction() const { return cwbStep[StepVideoAction]; }
    CWButton* cwbInputAdjustmentsA() const { return cwbStep[StepAdjust]; }

    // Step colours.
    static QColor Green() { return QColor(0, 255, 0); }
    static QColor Red() { return QColor(255, 0, 0); }
    static QColor Yellow() { return QColor(255, 255, 0); }

  signals:
    // Save File As wrote the window's settings under another name (MixerFileName).
    void FileRenamed();
    // The board no longer runs what the window showed: a page open on it no longer shows the
    // board's settings either.
    void BoardRunsOther();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The configuration file: written by Save and Save As, read by the load of a window opened
    // for a file.
    virtual void WriteConnectionFile(const QString& FileName);
    virtual void LoadConnectionFile();

  private:
    void BuildForm();
    void SetSynced(int Channel, bool Synced);
    static void CheckButtonSet(int Index);
    void StepButton(int Index, int step, int input);
    void RunStep(int step);
    void ColourStep(int Index, int step);
    void ColourButton(int Index, int step, bool valid);
    void ShowMarker(int Index, int step, bool visible);
    // A status reply has been parsed into Moduleinfo: a stand-alone window shows its table.
    void BoardReportedStatus();
    void SetFileCaption(bool unsaved);
    // Reads the window's file again after another window or program wrote it, setting all that its
    // first read set; false when it could not be read whole (the window is then left as it was, and
    // *why, when given, says why).
    bool ReloadFile(QString* why = nullptr);
    // The connection line's choice and port in the controls, as a read of the file sets them; a
    // connected window keeps the port it talks through (keepLivePort). Raises nothing.
    void ShowConnectionOfFile(bool keepLivePort);
    void BringToFront();
    bool AliasEmpty() const;
    void AliasError();
    void SetAlias(const QString& text);
    QMdiSubWindow* SubWindow() const;
    // The window's part of the link's connect and disconnect.
    bool MayUseLink() override;
    void BringLinkWindowToFront() override { BringToFront(); }
    std::string NoFreePortText() const override;
    void LinkProbed(bool found, bool olderBoard) override;
    void LinkBoardFound(bool olderBoard) override;
    void LinkStateChanged(bool connected) override;
    void LinkRunsOtherSettings() override { BoardRunsOtherSettings(); }
    void LinkIdentityChanged() override;
    void ShowLink(const BoardLink& link) override;
    void ReconcileSequenceStyle(bool olderBoard);
    // After a load that ended early: the status the probe read, and step colours that follow
    // the flags of what the window holds now.
    void AfterFailedLoad(int Channel);
    void ColourFromFlags(int Channel);
    // Writes a line itself and collects the reply without judging it; false after a time-out
    // (whose box has been shown). The connect flow drops what was pending first.
    bool DirectExchange(const std::string& line, bool discardPending);
    // A full exchange whose reply must not be an error; false after a time-out.
    bool SendJudged(const std::string& line);

    bool m_Loading = false;
    FileRead m_FileRead = FileRead::Whole;
    TextForm m_FileForm = TextForm::Ansi; // the form the file was read in, which its saves keep
    FileStamp m_FileStamp;                // what the window read from its file or last wrote into it
    bool m_Unloaded = false;
    std::int16_t m_TableNum = 0;
    QString m_WindowNumber;
    QPointer<QWidget> m_OwnerProject;
    bool m_SyncedWithBox[2] = {false, false};
    bool m_Applying = false; // ApplyCommands runs
    bool m_MixerFound[2] = {false, false};
    std::int16_t m_WizardStep[2] = {0, 0};
    std::unique_ptr<BoardLink> m_OwnLink; // holds the element this window took at its load
    BoardLink* m_SharedLink = nullptr;
};

} // namespace zr4
