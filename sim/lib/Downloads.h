#pragma once

// The board's byte-mode downloads. An announcing line without "ZR4 " and ended by CR alone
// ("EEBLAST WRITE FONT 4608", "FPGA WRITE 990") is answered like any line; then the board
// takes exactly the announced number of bytes as data:
// - the font: each byte is acknowledged with "a" before the next one may come; a byte sent
//   before the acknowledgement of the one before could have arrived is lost (the board is
//   still writing its memory);
// - the FPGA image: firmware above 6.24, or above 4.12 and below 6.0, answers "x" after the
//   bytes with index 128, 256, ... and after the last one; other firmware answers nothing and
//   relies on the sender's pauses. A byte sent before the "x" of its block could have arrived
//   is lost, as a font byte sent too early is.
// A complete FPGA image makes the board report the FPGA version set in fpgaVersionAfter.
// A download that stops is given up after the simulator's byte-mode time-out.

#include "Board.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zr4sim {

class Simulator;

class Downloads {
  public:
    enum class Kind { None, Font, Fpga };

    // Takes an announcing line: sets up the byte mode and returns the (empty) reply; nothing
    // for any other line. dropAckAt: the index of the byte whose acknowledgement is not sent.
    // slowAckAt: the index of the byte whose acknowledgement comes late, and by how many ms.
    std::optional<Board::Reply> Announce(Simulator& sim, const std::string& line, const Firmware& firmware,
                                         std::optional<std::size_t> dropAckAt,
                                         std::optional<std::pair<std::size_t, int>> slowAckAt = {});
    // The board gave up the download (nothing came for too long, or the power went).
    void Abandon();

    // True when the board answers the image with "x" handshakes.
    static bool Handshakes(const Firmware& firmware);
    // True when the board answers byte `index` of an image of `count` bytes.
    static bool AnswersImageByte(const Firmware& firmware, std::size_t count, std::size_t index);

    // What the board answers a font byte with (a piece that begins with something else is not
    // an acknowledgement to the program).
    void SetFontAck(std::string text);
    // The FPGA version ("FF", "FF" reports a broken image) after a complete image.
    void SetFpgaVersionAfter(std::string revision, std::string minor);

    // The bytes the last download of each kind delivered, and whether all announced came.
    std::vector<std::uint8_t> FontBytes() const;
    std::vector<std::uint8_t> FpgaBytes() const;
    bool FontComplete() const;
    bool FpgaComplete() const;
    // Positions (byte indices) after which an acknowledgement was sent, for the last download.
    std::vector<std::size_t> AckedAt() const;
    int AcksDropped() const;
    // Bytes the board lost because they came before it had acknowledged the byte (font) or the
    // block (image) before them (a sender that does not wait), in the last download.
    std::size_t BytesLost() const;
    Kind Active() const;

  private:
    void Byte(Simulator& sim, char c);

    mutable std::mutex mutex_;
    Kind kind_ = Kind::None;
    Firmware firmware_;
    std::size_t announced_ = 0;
    std::optional<std::size_t> dropAt_;
    std::vector<std::uint8_t> font_;
    std::vector<std::uint8_t> fpga_;
    bool fontComplete_ = false;
    bool fpgaComplete_ = false;
    std::vector<std::size_t> ackedAt_;
    int dropped_ = 0;
    std::optional<std::pair<std::size_t, int>> slowAt_;
    std::size_t early_ = 0; // bytes that were on their way before the last acknowledgement
    std::size_t lost_ = 0;
    std::string fontAck_ = "a";
    std::optional<std::pair<std::string, std::string>> fpgaAfter_;
};

} // namespace zr4sim
