#include "maintenance/FontDownload.h"

#include "base/VbCompat.h"
#include "engine/FontTable.h"
#include "maintenance/DownloadProgress.h"
#include "maintenance/MaintenanceSupport.h"
#include "platform/BusyPointer.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/SerialLine.h"
#include "shell/BoardLink.h"

#include <QProgressBar>
#include <memory>

namespace zr4 {

namespace {

constexpr long kAnnounceReplyMs = 10000;
constexpr long kAckMs = 1000;

} // namespace

void mnuFontDownload_Click() {
    const auto active = ConnectedWindow();
    if (!active)
        return;
    // A line lost on the way releases its window when it is lost, and the command's error box
    // says it; a port the command left closed otherwise is released when the frame ends.
    const ExchangeFrame frame;
    KeepWindowsOpen keepOpen;
    ShowBusyPointer();
    std::unique_ptr<frmDownloadStatus> status;
    try {
        status = std::make_unique<frmDownloadStatus>("Font Load", kFontByteCount - 1, active->form->window());
        status->show();
        LetEventsRun();

        const std::vector<std::uint8_t> bytes = FontTableBytes();
        if (!AnnounceDownload(*active->link, "EEBLAST WRITE FONT " + std::to_string(bytes.size()),
                              kAnnounceReplyMs)) {
            status.reset();
            ResetMousePointer();
            return;
        }

        PortTakeOver takeOver(*active->link);
        SerialLine& line = takeOver.Line();
        // One byte, then its acknowledgement, for every byte: the line's turnaround sets the
        // pace, so the window is kept up by time and not by byte.
        DownloadProgress progress(status->prgStatus);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            line.Output(std::string_view(reinterpret_cast<const char*>(&bytes[i]), 1));
            const bool acknowledged = AwaitAcknowledgement(line, 'a', kAckMs, progress);
            progress.Sent(static_cast<int>(i));
            if (!acknowledged) {
                status->prgStatus->setValue(static_cast<int>(i));
                throw ZrError(ErrTimeout, "There was a problem with the font load.  Please try again.");
            }
        }
        status->prgStatus->setValue(static_cast<int>(bytes.size()) - 1);
        takeOver.HandBack();
        status.reset();
        ResetMousePointer();
        UI().MsgBox("Font load successful!  Cycle power to use the new font.", MsgButtons::OK,
                    "ZR4configure");
    } catch (const std::exception& e) {
        status.reset();
        EndWithProgramError(e);
    }
}

} // namespace zr4
