/*
 * Parses the announcing lines of the board's two byte-mode downloads, the font and the FPGA image,
 * and then takes their data one byte at a time through the simulator's byte sink. Announce resets
 * the shared state and installs Byte as the sink. Each later byte lands in the announced kind's
 * buffer until the announced count is reached, with an acknowledgement sent, dropped or delayed as
 * the fault settings say. After a byte that calls for an acknowledgement, bytes already waiting
 * are counted as lost, and every byte after the first lost one is lost too. All state sits behind
 * one mutex, and notes, pauses and sends happen outside it.
 */
#include "Downloads.h"

#include "Simulator.h"

#include <algorithm>
#include <cctype>

namespace zr4sim {

namespace {

// The decimal count after the prefix, and nothing else; 0 when the line is not of that form.
std::size_t CountAfter(const std::string& line, const std::string& prefix) {
    // The line must be longer than the prefix, so an empty count is refused. Its first part is
    // compared after Upper. Any character after the digits, a trailing blank included, makes the
    // line no announcement.
    if (line.size() <= prefix.size() || Upper(line.substr(0, prefix.size())) != prefix)
        return 0;
    const std::string digits = line.substr(prefix.size());
    // At most nine digits, so the value (at most 999999999) always fits the unsigned long that
    // stoul returns. "FPGA WRITE 0" gives 0 and so is not an announcement either.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    return static_cast<std::size_t>(std::stoul(digits));
}

} // namespace

bool Downloads::Handshakes(const Firmware& firmware) {
    // Compared as the board's loader does: major and minor as one word.
    const int word = firmware.major * 256 + firmware.minor;
    // Firmware 6.24 is 6*256+24 = 1560, which is not above 1560, so it has no handshakes. 6.25
    // (1561) and 5.3 (1283, between 1036 and 1536) do. 4.12 (1036) and 6.0 (1536) do not.
    return word > 6 * 256 + 24 || (word > 4 * 256 + 12 && word < 6 * 256);
}

bool Downloads::AnswersImageByte(const Firmware& firmware, std::size_t count, std::size_t index) {
    // Index 0 never counts, even though 0 % 128 is 0. For a 990-byte image the answered indices
    // are 128, 256, ..., 896 and the last index, 989. For 256 bytes they are 128 and 255, since
    // 256 is past the end.
    return Handshakes(firmware) && index < count && ((index > 0 && index % 128 == 0) || index + 1 == count);
}

std::optional<Board::Reply> Downloads::Announce(Simulator& sim, const std::string& line,
                                                const Firmware& firmware,
                                                std::optional<std::size_t> dropAckAt,
                                                std::optional<std::pair<std::size_t, int>> slowAckAt) {
    // The font prefix is tried first, and the FPGA prefix only when the font one gives no count.
    Kind kind = Kind::None;
    std::size_t count = CountAfter(line, "EEBLAST WRITE FONT ");
    if (count)
        kind = Kind::Font;
    else if ((count = CountAfter(line, "FPGA WRITE ")) != 0)
        kind = Kind::Fpga;
    if (kind == Kind::None)
        return std::nullopt;
    {
        // Only the announced kind's bytes and completion flag are cleared, so the other kind's
        // last download stays readable. Fault settings, counters and acknowledgement positions
        // belong to the new download alone.
        std::lock_guard lock(mutex_);
        kind_ = kind;
        announced_ = count;
        firmware_ = firmware;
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
    // An acknowledgement fault that names a byte the board does not answer does nothing: said
    // plainly, not passed over.
    for (const auto& [name, at] : {std::make_pair("drop-ack", dropAckAt),
                                   std::make_pair("slow-ack", slowAckAt ? std::optional(slowAckAt->first)
                                                                        : std::optional<std::size_t>())}) {
        if (!at)
            continue;
        // Font bytes are each answered, so any index below the count is reached. Image bytes are
        // answered only where AnswersImageByte says so, which on firmware without handshakes is
        // nowhere.
        const bool answered = kind == Kind::Font ? *at < count : AnswersImageByte(firmware, count, *at);
        if (!answered)
            sim.Note(std::string(name) + " names byte " + std::to_string(*at) +
                     ", which the board does not answer in this download: it does nothing");
    }
    // From here on the simulator hands raw bytes to Byte instead of assembling lines. The sink
    // captures this object.
    sim.SetByteSink([this](Simulator& s, char c) { Byte(s, c); });
    return Board::Reply{};
}

void Downloads::Byte(Simulator& sim, char c) {
    std::string ack;
    bool done = false;
    int ackDelayMs = 0;
    bool firstLost = false;
    Kind kind = Kind::None;
    bool lost = false;
    std::optional<std::pair<std::string, std::string>> version;
    {
        std::lock_guard lock(mutex_);
        if (kind_ == Kind::None)
            return;
        kind = kind_;
        // Once lost_ is above zero this branch is taken for every later byte, even after early_
        // reaches 0. Lost bytes are never stored, so such a download cannot reach its announced
        // count and ends only through Abandon.
        if (early_ > 0 || lost_ > 0) {
            // Sent before the acknowledgement of the byte or block before it: the board was
            // busy, and is out of step with the sender from then on.
            early_ = early_ > 0 ? early_ - 1 : 0;
            firstLost = ++lost_ == 1;
            lost = true;
        }
    }
    // Only the first lost byte of a download writes a note.
    if (firstLost)
        sim.Note(kind == Kind::Font
                     ? "font bytes lost: sent before the byte before them was acknowledged"
                     : "FPGA bytes lost: sent before the board's \"x\" for the block before them");
    if (lost)
        return;
    {
        std::lock_guard lock(mutex_);
        auto& bytes = kind_ == Kind::Font ? font_ : fpga_;
        // The index of this byte is the buffer's size before the push, so the first byte is index
        // 0.
        const std::size_t i = bytes.size();
        bytes.push_back(static_cast<std::uint8_t>(c));
        done = bytes.size() >= announced_;
        const bool due = kind_ == Kind::Font || AnswersImageByte(firmware_, announced_, i);
        if (due) {
            // A dropped acknowledgement is counted but not recorded in ackedAt_. early_ is still
            // set below, so a sender that stops to wait for the missing acknowledgement loses
            // nothing, while one that goes on loses the bytes already queued.
            if (dropAt_ && *dropAt_ == i) {
                ++dropped_;
            } else {
                ack = kind_ == Kind::Font ? fontAck_ : std::string("x");
                ackedAt_.push_back(i);
                if (slowAt_ && slowAt_->first == i)
                    ackDelayMs = slowAt_->second;
            }
        }
        // Not after the last byte, because nothing further belongs to this download. Firmware
        // without image handshakes never has a due byte here, so its bytes are never counted as
        // early.
        if (due && !done)
            early_ = sim.BytesWaiting(); // whatever is on its way was sent without waiting
        if (done) {
            (kind_ == Kind::Font ? fontComplete_ : fpgaComplete_) = true;
            if (kind_ == Kind::Fpga)
                version = fpgaAfter_;
            // With kind_ back at None, any byte that still reaches Byte returns at once.
            kind_ = Kind::None;
        }
    }
    // The sink is cleared before the last acknowledgement goes out, so the board is reading lines
    // again by the time the sender sees it.
    if (done)
        sim.SetByteSink(nullptr); // back to lines
    if (version)
        sim.WithBoard([&](Board& b) {
            b.identity().fpgaRevision = version->first;
            b.identity().fpgaMinor = version->second;
            return 0;
        });
    // When Pause returns false, the delayed acknowledgement is not sent at all.
    if (ackDelayMs > 0 && !sim.Pause(ackDelayMs))
        return;
    if (!ack.empty())
        sim.SendUnsolicited(ack);
}

void Downloads::Abandon() {
    std::lock_guard lock(mutex_);
    // Only the active kind is reset. The bytes taken so far stay readable, and their completion
    // flag stays false.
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

// Each getter returns a copy made under the lock, so a reader never sees a half-updated buffer.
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
