#pragma once

// What the Maintenance menu's board commands share: the active child window and its link to its
// board, the second serial-port control that takes the link over for the byte-mode downloads,
// the progress window, and the error box of the main window's menu commands.

#include "platform/AnsiFile.h"
#include "platform/BoardExchange.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;

namespace zr4 {

class BoardLink;
class SerialLine;
class frmZR4ModuleWizard;

// The active child window (connection or project window) as the maintenance commands use it,
// with the board link the window talks through (a table window's is its project's): the
// commands reach the board through that link and its element, as the window does.
struct ActiveWindow {
    QWidget* form = nullptr;
    frmZR4ModuleWizard* connection = nullptr; // null when a project window is active
    BoardLink* link = nullptr;
};

// The main window's active child window; nothing when there is none.
std::optional<ActiveWindow> ActiveBoardWindow();

// The check every board command starts with: the active window, or nothing after the box
// "The ZR4 board is not connected." (or when no child window is active).
std::optional<ActiveWindow> ConnectedWindow();

// The commands that need a connection window's module data (`command`: "Update FPGA",
// "Calibrate") explain themselves when a project window is active: the connection window, or
// null after the box that says where the command works.
frmZR4ModuleWizard* ConnectionWindowFor(const ActiveWindow& active, const QString& command);

// Announces a byte-mode download ("EEBLAST WRITE FONT n", "FPGA WRITE n", ended by CR) on the
// link and waits for the board's answer: false after the time-out box; a refusal raises
// "Unexpected Response:  " and the reply, for the board takes no bytes then.
bool AnnounceDownload(BoardLink& link, const std::string& line, long timeoutMs);

// Lets the windows repaint and timers run once; user input waits until the command ends, so
// that nothing else can use the port while it belongs to a download.
void LetEventsRun();

// While a command runs, the main window and its child windows refuse to close: the command
// holds the active window and its port until its last step, and lets window events run.
class KeepWindowsOpen : public QObject {
  public:
    KeepWindowsOpen();
    ~KeepWindowsOpen() override;
    KeepWindowsOpen(const KeepWindowsOpen&) = delete;
    KeepWindowsOpen& operator=(const KeepWindowsOpen&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Reads a file the user chose for a board command (ReadUserFile): only a regular file within
// the kind's limit is read, as a device or pipe picked in the file dialog would never end and a
// file far larger than the command can use would only exhaust memory. Raises ZrError with the
// given number and a sentence naming the file otherwise.
QByteArray ReadChosenFile(const QString& path, const UserFileKind& kind, std::int64_t errorNumber);

// The main window's second serial-port control: 115200,n,8,1, buffers of 4096 bytes, byte-mode
// input. Closed except during a download.
SerialLine& mscFPGALoad();

// The COM port of a window's link handed to mscFPGALoad for a download. HandBack() gives it
// back in order; without it (a failure) the destructor closes mscFPGALoad and reopens the
// link's element, so that every path ends with the window's port open, except a line lost
// under the download: its port stays closed and the window ends disconnected.
class PortTakeOver {
  public:
    explicit PortTakeOver(BoardLink& link);
    ~PortTakeOver();
    PortTakeOver(const PortTakeOver&) = delete;
    PortTakeOver& operator=(const PortTakeOver&) = delete;

    SerialLine& Line() const;
    void HandBack();

  private:
    void Restore();

    SerialLine& own_;
    bool loadOpened_ = false;
    bool handedBack_ = false;
};

// The progress window of the downloads.
class frmDownloadStatus : public QDialog {
    Q_OBJECT
  public:
    frmDownloadStatus(const QString& caption, int maximum, QWidget* parent = nullptr);
    QLabel* lblAction;
    QProgressBar* prgStatus;
};

} // namespace zr4
