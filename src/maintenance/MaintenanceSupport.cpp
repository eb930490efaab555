/*
 * Finds the main window's active board window and its link, and checks that the link's port is
 * open before a board command runs. For byte-mode downloads, PortTakeOver moves the window's COM
 * port from its own line to the shared mscFPGALoad line. The port goes back either in order
 * through HandBack or, on any failure, through Restore, run from the constructor's catch or from
 * the destructor. KeepWindowsOpen blocks close events on the main window and its children while a
 * command lets events run through LetEventsRun, so the held window and port stay in place.
 */
#include "maintenance/MaintenanceSupport.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ReplyRules.h"
#include "platform/AnsiFile.h"
#include "platform/BoardExchange.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SerialLine.h"
#include "shell/BoardLink.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/frmZR4project.h"
#include "shell/mdiZR4Setup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zr4 {

bool AnnounceDownload(BoardLink& link, const std::string& line, long timeoutMs) {
    std::string reply;
    // Pending input is dropped before the line goes out, so an earlier reply is not taken for this
    // one; a false from ReadMixer is passed on unchanged.
    if (!link.ReadMixer(line, reply, timeoutMs, BoardExchange::Pending::Discard, "\r"))
        return false;
    if (const std::string answer = CutReply(reply); ReplyHoldsError(answer))
        RaiseUnexpectedResponse(answer);
    return true;
}

std::optional<ActiveWindow> ActiveBoardWindow() {
    mdiZR4Setup* main = MainWindow();
    QWidget* form = main ? main->ActiveForm() : nullptr;
    if (!form)
        return std::nullopt;
    ActiveWindow active;
    active.form = form;
    // Only a connection window sets connection; a project window gives just its link, and any
    // other child form counts as no board window.
    if (auto* w = qobject_cast<frmZR4ModuleWizard*>(form)) {
        active.connection = w;
        active.link = &w->Link();
    } else if (auto* p = qobject_cast<frmZR4project*>(form)) {
        active.link = &p->Link();
    } else {
        return std::nullopt;
    }
    return active;
}

std::optional<ActiveWindow> ConnectedWindow() {
    auto active = ActiveBoardWindow();
    if (!active)
        return std::nullopt;
    if (!active->link->PortOpen()) {
        UI().MsgBox("The ZR4 board is not connected.", MsgButtons::OK, "ZR4configure");
        return std::nullopt;
    }
    return active;
}

frmZR4ModuleWizard* ConnectionWindowFor(const ActiveWindow& active, const QString& command) {
    if (!active.connection)
        UI().MsgBox(
            command + " works on a connection window.  Open a connection window to the board and try again.",
            MsgButtons::OK, "ZR4configure");
    // Null after the box when a project window is active, so callers test the result instead of
    // the window's kind.
    return active.connection;
}

void LetEventsRun() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

KeepWindowsOpen::KeepWindowsOpen() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KeepWindowsOpen::~KeepWindowsOpen() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool KeepWindowsOpen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    mdiZR4Setup* main = MainWindow();
    // The progress window may close, and so may any widget outside the main window's tree; only
    // the main window and its descendants are held open.
    if (!main || qobject_cast<frmDownloadStatus*>(widget) || (widget != main && !main->isAncestorOf(widget)))
        return false;
    // Ignoring the event and returning true together stop its delivery and keep the window open.
    event->ignore();
    return true;
}

QByteArray ReadChosenFile(const QString& path, const UserFileKind& kind, std::int64_t errorNumber) {
    QByteArray bytes;
    QString error;
    if (!ReadUserFile(path, kind, &bytes, &error))
        throw ZrError(errorNumber, error.toStdString());
    return bytes;
}

SerialLine& mscFPGALoad() {
    // The lambda runs only on the first call, so the settings are applied a single time.
    static SerialLine* line = [] {
        auto* l = new SerialLine; // lives as long as the program, like the main window's control
        l->SetSettings("115200,n,8,1");
        return l;
    }();
    return *line;
}

PortTakeOver::PortTakeOver(BoardLink& link) : own_(link.Line()) {
    SerialLine& load = mscFPGALoad();
    try {
        // The load line opens the same port number, so the window's own line has to close before
        // the load line opens.
        load.SetCommPort(own_.CommPort());
        own_.Close();
        load.Open();
        // Set right after Open succeeds, so Restore can tell a line lost during the download from
        // one that never opened.
        loadOpened_ = true;
        load.Input();
    } catch (...) {
        Restore(); // no destructor runs for a take-over that did not complete
        throw;
    }
}

PortTakeOver::~PortTakeOver() {
    if (!handedBack_)
        Restore();
}

void PortTakeOver::Restore() {
    // The failure path: whatever went wrong, the window gets its port back, unless the line
    // was lost under the download: then the window ends disconnected, as the loss has said.
    bool lost = false;
    try {
        SerialLine& load = mscFPGALoad();
        // Lost means the load line did open and is closed now.
        lost = loadOpened_ && !load.PortOpen();
        if (load.PortOpen()) {
            load.Input();
            load.Close();
        }
    } catch (...) {
    }
    if (lost)
        return;
    try {
        // Each step swallows its errors: Restore runs in the destructor and in the constructor's
        // catch, where a new exception would end the program or hide the first.
        if (!own_.PortOpen())
            own_.Open();
    } catch (...) {
    }
}

SerialLine& PortTakeOver::Line() const {
    return mscFPGALoad();
}

void PortTakeOver::HandBack() {
    SerialLine& load = mscFPGALoad();
    load.Input();
    load.Close();
    SystemClock().Sleep(100);
    own_.Open();
    own_.Input();
    // Set only after every step has succeeded; if any step throws, the destructor still runs
    // Restore.
    handedBack_ = true;
}

frmDownloadStatus::frmDownloadStatus(const QString& caption, int maximum, QWidget* parent)
    : QDialog(parent), lblAction(new QLabel("Downloading...", this)), prgStatus(new QProgressBar(this)) {
    setWindowTitle(caption);
    setObjectName("frmDownloadStatus");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAction);
    layout->addWidget(prgStatus);
    prgStatus->setMinimum(0);
    // A negative maximum is clamped to 0.
    prgStatus->setMaximum(std::max(0, maximum));
    prgStatus->setValue(0);
    setMinimumWidth(320);
}

} // namespace zr4
