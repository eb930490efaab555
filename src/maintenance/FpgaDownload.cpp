#include "maintenance/FpgaDownload.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
#include "engine/ProgramState.h"
#include "maintenance/DownloadProgress.h"
#include "maintenance/MaintenanceSupport.h"
#include "maintenance/frmFPGAspeed.h"
#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"
#include "platform/BoardExchange.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/SerialLine.h"
#include "shell/BoardLink.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QProgressBar>
#include <algorithm>
#include <limits>
#include <memory>

namespace zr4 {

namespace {

constexpr long kAnnounceReplyMs = 20000;
// How long the board may take to answer a block of 128 bytes before the download fails.
constexpr long kHandshakeMs = 5000;
// The pace used while no speed has been chosen on this computer: the speed dialog's own start.
constexpr int kDefaultSpeed = 15;

// Reads the board's status after a download into the window, without a box of its own: the
// closing message says what the read gave. Returns the reason when the status could not be read.
std::optional<std::string> ReadStatusAfterDownload(BoardLink& link, frmZR4ModuleWizard* window) {
    try {
        std::string reply;
        if (!link.SendCommandQuiet("ZR4 Status?", reply))
            return "the board did not answer the status query " + WithinTimeOut(kCommandMs);
        if (ReplyHoldsError(reply))
            return "the board answered the status query with \"" + reply + "\"";
        ParseReply("ZR4 Status=" + reply, window->Moduleinfo);
        // A status reply says the board's identity, which the link holds for every window on it.
        link.IdentityReported(window->Moduleinfo);
        window->RefreshStepColours(0);
        return std::nullopt;
    } catch (const std::exception& e) {
        const auto* z = dynamic_cast<const ZrError*>(&e);
        return z ? z->description() : std::string(e.what());
    }
}

std::int32_t Word(const std::string& hi, const std::string& lo) {
    return MakeWord(static_cast<std::int16_t>(HexStatusValue(hi)),
                    static_cast<std::int16_t>(HexStatusValue(lo)));
}

} // namespace

std::uint8_t ReverseBits(std::uint8_t b) {
    std::uint8_t out = 0;
    for (int k = 0; k < 8; ++k)
        if (b & (1u << k))
            out = static_cast<std::uint8_t>(out | (1u << (7 - k)));
    return out;
}

bool FirmwareHasFpgaHandshake(const clsQYModuleProperties& module) {
    const std::int32_t fw = Word(module.FWConfig(0), module.FWRev(0));
    return fw > MakeWord(6, 24) || (fw > MakeWord(4, 12) && fw < MakeWord(6, 0));
}

bool FirmwareHasFpgaHandshake() {
    const auto active = ActiveBoardWindow();
    return active && active->connection && FirmwareHasFpgaHandshake(active->connection->Moduleinfo);
}

bool FpgaUpdateAllowed(const clsQYModuleProperties& module) {
    const std::int32_t type = HexStatusValue(module.Config1(0));
    const std::int32_t serial = Word(module.Config3(0), module.Config4(0));
    return !(((type == 0 || type == 1) && serial < 240) || HexStatusValue(module.FWConfig(0)) < 3);
}

std::vector<std::uint8_t> PrepareFpgaImage(const std::vector<std::uint8_t>& file) {
    std::size_t n = file.size();
    while (n > 0 && file[n - 1] == 0xFF)
        --n;
    std::vector<std::uint8_t> out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto& b : out)
        b = ReverseBits(b);
    return out;
}

namespace {

// What the command settles before any byte moves: the version the board runs, whether its
// firmware answers each block, and the image file.
struct FpgaPlan {
    std::int32_t before = 0;
    bool handshake = false;
    QString path;
};

// Plan: the refusals, the speed on first use and the file; nothing when the command ends here.
std::optional<FpgaPlan> PlanFpgaUpdate(const ActiveWindow& active) {
    // The refusal rules and the closing version check need a connection window's status.
    if (!ConnectionWindowFor(active, "Update FPGA"))
        return std::nullopt;
    clsQYModuleProperties& module = active.connection->Moduleinfo;
    // The status fields are the board's text as received: reading them can fail like any
    // later step, and ends in the same error box.
    FpgaPlan plan;
    try {
        if (!FpgaUpdateAllowed(module)) {
            UI().MsgBox(
                "FPGA update is not available on standard ZR4s with serial number < 240 and firmware version < 3.0.",
                MsgButtons::OK, "ZR4configure");
            return std::nullopt;
        }
        plan.before = Word(module.FPGARev(0), module.BoardID(0));
        plan.handshake = FirmwareHasFpgaHandshake(module);
        if (ProgramState().FPGADownloadSpeed == 0) {
            frmFPGAspeed speed(MainWindow());
            speed.exec();
        }

        FileDialogRequest request;
        request.title = "Open FPGA File";
        request.filter = "FPGA File (*.rpd)|*.rpd";
        request.defaultExt = "rpd";
        plan.path = UI().GetOpenFileName(request);
    } catch (const std::exception& e) {
        ShowProgramError(e);
        return std::nullopt;
    }
    if (plan.path.isEmpty())
        return std::nullopt;
    return plan;
}

// Send: the bytes go out in the blocks that the handshakes or the pauses end, each block in one
// write; the window is kept up by time.
void SendFpgaImage(SerialLine& line, const std::vector<std::uint8_t>& bytes, bool handshake,
                   QProgressBar* bar) {
    const int n = static_cast<int>(bytes.size());
    const int speed = ProgramState().FPGADownloadSpeed > 0 ? ProgramState().FPGADownloadSpeed : kDefaultSpeed;
    DownloadProgress progress(bar);
    int i = 0;
    while (i < n) {
        // The last byte of this block: the next one that the board answers or that a
        // pause follows.
        int last = n - 1;
        if (handshake)
            last = std::min(n - 1, i == 0 ? 128 : (i / 128 + 1) * 128);
        else
            last = std::min(n - 1, i == 0 ? 0 : ((i + speed - 1) / speed) * speed);
        const auto* block = reinterpret_cast<const char*>(bytes.data()) + i;
        line.Output(std::string_view(block, static_cast<std::size_t>(last - i + 1)));
        if (handshake) {
            if ((last % 128 == 0 || last == n - 1) &&
                !AwaitAcknowledgement(line, 'x', kHandshakeMs, progress))
                throw ZrError(ErrTimeout, "There was a problem with the FPGA load.  Please try again.");
        } else if (last % speed == 0) {
            line.WaitForWritten(1000);
            SystemClock().Sleep(1);
        }
        progress.Sent(last);
        i = last + 1;
    }
    bar->setValue(n - 1);
}

// End, when the board's status could not be read after the download: the image went out, but
// nothing confirms it.
void EndUnconfirmed(const std::string& why) {
    // The version shown before the download says nothing about what the board runs now.
    // The reason may quote the board's bytes: they show as every box shows a board's bytes.
    QString reason = BoardText(why);
    while (reason.endsWith('.'))
        reason.chop(1);
    UI().MsgBox("The FPGA image was sent, but the update could not be confirmed: " + reason +
                    ".\r\n\r\nCheck the board, then connect to it again and read its FPGA version.",
                MsgButtons::OK, "ZR4configure");
    // A line lost on the way has released the window; a port left closed otherwise is
    // released when the command's frame ends.
}

// End: what the board's status after the download says of the update.
QString FpgaResultText(const clsQYModuleProperties& module, std::int32_t before) {
    const std::int32_t r = HexStatusValue(module.FPGARev(0));
    const std::int32_t d = HexStatusValue(module.BoardID(0));
    if (r == 255 && d == 255)
        return "FPGA load failed:  An invalid FPGA version was read back.  Please try again.";
    QString message = QString("FPGA updated.  Version number:  %1.%2").arg(r).arg(d);
    if (MakeWord(static_cast<std::int16_t>(r), static_cast<std::int16_t>(d)) == before)
        message +=
            "  This is the same version number as the previous version.  If you were trying to load a new version, please try the update again.";
    return message;
}

} // namespace

void mnuFPGA_Click() {
    const auto active = ConnectedWindow();
    if (!active)
        return;
    const std::optional<FpgaPlan> plan = PlanFpgaUpdate(*active);
    if (!plan)
        return;
    frmZR4ModuleWizard* window = active->connection;
    BoardLink& link = *active->link;

    // A line lost on the way releases its window when it is lost, and the command's error box
    // says it; a port the command left closed otherwise is released when the frame ends.
    const ExchangeFrame frame;
    KeepWindowsOpen keepOpen;
    ShowBusyPointer();
    std::unique_ptr<frmDownloadStatus> status;
    try {
        // Far above any image of the board's FPGA; the byte count and the progress stay in an int.
        const QByteArray file = ReadChosenFile(plan->path, kFpgaImageKind, ErrDownload);
        if (file.isEmpty())
            throw ZrError(ErrDownload, "File contains no information.");
        MainWindowDisabled disabled;
        // An image of nothing but 0xFF bytes leaves nothing to send either.
        const std::vector<std::uint8_t> bytes =
            PrepareFpgaImage(std::vector<std::uint8_t>(file.begin(), file.end()));
        if (bytes.empty())
            throw ZrError(ErrDownload, "File contains no information.");
        const int n = static_cast<int>(bytes.size());
        status = std::make_unique<frmDownloadStatus>("FPGA Load", n - 1, MainWindow());
        status->show();
        LetEventsRun();

        if (!AnnounceDownload(link, "FPGA WRITE " + std::to_string(n), kAnnounceReplyMs)) {
            status.reset();
            ResetMousePointer();
            return;
        }

        {
            PortTakeOver takeOver(link);
            SendFpgaImage(takeOver.Line(), bytes, plan->handshake, status->prgStatus);
            takeOver.HandBack();
        }
        SystemClock().Sleep(1000);
        if (const std::optional<std::string> why = ReadStatusAfterDownload(link, window)) {
            status.reset();
            ResetMousePointer();
            EndUnconfirmed(*why);
            return;
        }
        const QString message = FpgaResultText(window->Moduleinfo, plan->before);
        link.Line().Input();
        status.reset();
        ResetMousePointer();
        UI().MsgBox(message, MsgButtons::OK, "ZR4configure");
    } catch (const std::exception& e) {
        status.reset();
        EndWithProgramError(e);
    }
}

} // namespace zr4
