#include "Downloads.h"

#include "Simulator.h"

#include <algorithm>
#include <cctype>

namespace zr4sim {

namespace {

// The decimal count after the prefix, and nothing else; 0 when the line is not of that form.
std::size_t CountAfter(const std::string& line, const std::string& prefix) {
    if (line.size() <= prefix.size() || Upper(line.substr(0, prefix.size())) != prefix)
        return 0;
    const std::string digits = line.substr(prefix.size());
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    return static_cast<std::size_t>(std::stoul(digits));
}

} // namespace

bool Downloads::Handshakes(const Firmware& firmware) {
    // Compared as the board's loader does: major and minor as one word.
    const int word = firmware.major * 256 + firmware.minor;
    return word > 6 * 256 + 24 || (word > 4 * 256 + 12 && word < 6 * 256);
}

std::optional<Board::Reply> Downloads::Announce(Simulator& sim, const std::string& line,
                                                const Firmware& firmware,
                                                std::optional<std::size_t> dropAckAt,
                                                std::optional<std::pair<std::size_t, int>> slowAckAt) {
    Kind kind = Kind::None;
    std::size_t count = CountAfter(line, "EEBLAST WRITE FONT ");
    if (count)
        kind = Kind::Font;
    else if ((count = CountAfter(line, "FPGA WRITE ")) != 0)
        kind = Kind::Fpga;
    if (kind == Kind::None)
        return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        kind_ = kind;
        announced_ = count;
        handshake_ = Handshakes(firmware);
        dropAt_ = dropAckAt;
        slowAt_ = slowAckAt;
        early_ = 0;
        lost_ = 0;
        ackedAt_.clear();
        dropped_ = 0;
        if (kind == Kind::Font) {
            font_.clear();
            fontComplete_ = false;
        } else {
            fpga_.clear();
            fpgaComplete_ = false;
        }
    }
    sim.SetByteSink([this](Simulator& s, char c) { Byte(s, c); });
    return Board::Reply{};
}

void Downloads::Byte(Simulator& sim, char c) {
    std::string ack;
    bool done = false;
    int ackDelayMs = 0;
    bool firstLost = false;
    bool lost = false;
    std::optional<std::pair<std::string, std::string>> version;
    {
        std::lock_guard lock(mutex_);
        if (kind_ == Kind::None)
            return;
        if (kind_ == Kind::Font && (early_ > 0 || lost_ > 0)) {
            // Sent before the acknowledgement of the byte before it: the board was busy, and
            // is out of step with the sender from then on.
            early_ = early_ > 0 ? early_ - 1 : 0;
            firstLost = ++lost_ == 1;
            lost = true;
        }
    }
    if (firstLost)
        sim.Note("font bytes lost: sent before the byte before them was acknowledged");
    if (lost)
        return;
    {
        std::lock_guard lock(mutex_);
        auto& bytes = kind_ == Kind::Font ? font_ : fpga_;
        const std::size_t i = bytes.size();
        bytes.push_back(static_cast<std::uint8_t>(c));
        done = bytes.size() >= announced_;
        const bool due = kind_ == Kind::Font || (handshake_ && ((i > 0 && i % 128 == 0) || done));
        if (due) {
            if (dropAt_ && *dropAt_ == i) {
                ++dropped_;
            } else {
                ack = kind_ == Kind::Font ? fontAck_ : std::string("x");
                ackedAt_.push_back(i);
                if (slowAt_ && slowAt_->first == i)
                    ackDelayMs = slowAt_->second;
            }
        }
        if (kind_ == Kind::Font && !done)
            early_ = sim.BytesWaiting(); // whatever is on its way was sent without waiting
        if (done) {
            (kind_ == Kind::Font ? fontComplete_ : fpgaComplete_) = true;
            if (kind_ == Kind::Fpga)
                version = fpgaAfter_;
            kind_ = Kind::None;
        }
    }
    if (lost_ > 0 && early_ == 0 && kind_ == Kind::Font) {
    }
    if (done)
        sim.SetByteSink(nullptr); // back to lines
    if (version)
        sim.WithBoard([&](Board& b) {
            b.identity().fpgaRevision = version->first;
            b.identity().fpgaMinor = version->second;
            return 0;
        });
    if (ackDelayMs > 0 && !sim.Pause(ackDelayMs))
        return;
    if (!ack.empty())
        sim.SendUnsolicited(ack);
}

void Downloads::Abandon() {
    std::lock_guard lock(mutex_);
    kind_ = Kind::None;
}

std::size_t Downloads::BytesLost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

void Downloads::SetFontAck(std::string text) {
    std::lock_guard lock(mutex_);
    fontAck_ = std::move(text);
}

void Downloads::SetFpgaVersionAfter(std::string revision, std::string minor) {
    std::lock_guard lock(mutex_);
    fpgaAfter_ = std::make_pair(std::move(revision), std::move(minor));
}

std::vector<std::uint8_t> Downloads::FontBytes() const {
    std::lock_guard lock(mutex_);
    return font_;
}
std::vector<std::uint8_t> Downloads::FpgaBytes() const {
    std::lock_guard lock(mutex_);
    return fpga_;
}
bool Downloads::FontComplete() const {
    std::lock_guard lock(mutex_);
    return fontComplete_;
}
bool Downloads::FpgaComplete() const {
    std::lock_guard lock(mutex_);
    return fpgaComplete_;
}
std::vector<std::size_t> Downloads::AckedAt() const {
    std::lock_guard lock(mutex_);
    return ackedAt_;
}
int Downloads::AcksDropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}
Downloads::Kind Downloads::Active() const {
    std::lock_guard lock(mutex_);
    return kind_;
}

} // namespace zr4sim
