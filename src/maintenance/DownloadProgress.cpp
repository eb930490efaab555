#include "maintenance/DownloadProgress.h"

#include "maintenance/MaintenanceSupport.h"
#include "platform/Clock.h"
#include "platform/SerialLine.h"

#include <QProgressBar>
#include <algorithm>

namespace zr4 {

// The first byte shows at once: taking the port over may already have held the windows up.
DownloadProgress::DownloadProgress(QProgressBar* bar) : bar_(bar), next_(std::chrono::steady_clock::now()) {}

void DownloadProgress::Sent(int index) {
    index_ = index;
    Tick();
}

void DownloadProgress::Tick() {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_)
        return;
    next_ = now + kInterval;
    Show();
}

void DownloadProgress::Show() {
    if (bar_)
        bar_->setValue(index_);
    LetEventsRun();
}

bool AwaitAcknowledgement(SerialLine& line, char first, long timeoutMs, DownloadProgress& progress) {
    Clock& clock = SystemClock();
    const std::int64_t start = clock.Ms();
    constexpr auto kSliceMs = static_cast<std::int64_t>(DownloadProgress::kInterval.count());
    for (;;) {
        // Waiting first saves a read of an empty line for every byte: the answer is rarely
        // there already when the byte has only just gone out.
        const std::int64_t elapsed = clock.Ms() - start;
        if (line.WaitForData(static_cast<int>(std::clamp<std::int64_t>(timeoutMs - elapsed, 0, kSliceMs)))) {
            const std::string piece = line.TakeWaiting();
            if (!piece.empty() && piece.front() == first)
                return true;
        }
        if (clock.Ms() - start >= timeoutMs)
            return false;
        progress.Tick();
    }
}

} // namespace zr4
