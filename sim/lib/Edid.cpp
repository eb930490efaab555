/*
 * Answers the board's register commands and its I2C commands to the EDID EEPROM, and keeps the
 * state they share. The I2C address pointer is set by a write that carries only an offset, moved
 * on by each byte write or read, and used by a read given no offset. Register 08 gates EEPROM
 * writes. Fault fields can make one cell keep its value or one read refuse.
 */
#include "Edid.h"

#include <cctype>
#include <cstdio>

namespace zr4sim {

namespace {

Board::Reply Err() {
    // Every refusal in Handle is this single "ERROR" line, with the reply's flag set.
    return {{"ERROR"}, true};
}

} // namespace

std::string EdidBus::ByteText(int value) const {
    char buf[8];
    // shortBytes drops the leading zero ("%x" prints 5 as "5", not "05"), and lowerCase picks the
    // letter case. A byte needs at most two digits, which fits buf.
    std::snprintf(buf, sizeof buf, shortBytes ? (lowerCase ? "%x" : "%X") : (lowerCase ? "%02x" : "%02X"),
                  static_cast<unsigned>(value));
    return buf;
}

std::optional<Board::Reply> EdidBus::Handle(Board& board, const std::string& line) {
    const auto w = Words(line);
    if (w.size() < 2 || Upper(w[0]) != "ZR4")
        return std::nullopt;
    const std::string cmd = Upper(w[1]);
    if (cmd != "RAL" && cmd != "WAL" && cmd != "RIC" && cmd != "WIC")
        return std::nullopt;

    if (cmd == "RAL" || cmd == "WAL") {
        // HexByte gives a negative value for a bad register number, so a missing or bad one is
        // refused before any use.
        const int reg = w.size() > 2 ? HexByte(w[2]) : -1;
        if (reg < 0)
            return Err();
        if (cmd == "RAL") {
            if (w.size() != 3)
                return Err();
            // operator[] inserts 0 for a register never written, so it reads "00" (or "0" with
            // shortBytes).
            return Board::Reply{{ByteText(registers[reg])}, false};
        }
        const int value = w.size() == 4 ? HexByte(w[3]) : -1;
        if (value < 0)
            return Err();
        registers[reg] = value;
        if (reg == 8)
            register08Writes.push_back(value);
        return Board::Reply{};
    }

    // I2C: a device address, then an optional offset, then an optional byte to write.
    if (w.size() < 3 || w.size() > 5 || HexByte(w[2]) < 0)
        return Err();
    // The device address is compared case-insensitively. An empty address means no device answers,
    // so every RIC and WIC is refused.
    if (address.empty() || Upper(w[2]) != Upper(address))
        return Err(); // nobody acknowledges the device address
    const int offset = w.size() > 3 ? HexByte(w[3]) : -1;
    const int value = w.size() > 4 ? HexByte(w[4]) : -1;
    if ((w.size() > 3 && offset < 0) || (w.size() > 4 && value < 0))
        return Err();
    auto& memory = board.edid;
    if (cmd == "WIC") {
        if (offset < 0)
            return Err();
        // "WIC A0 10" only moves the pointer, and is allowed even while register 08 blocks writes.
        if (value < 0) { // sets the address pointer only
            pointer = offset;
            return Board::Reply{};
        }
        // The power-up value 0x0A has bit 0 clear, so byte writes are refused until register 08 is
        // written with an odd value, such as 0B.
        if (writeNeedsRegister08 && (registers[8] & 1) == 0)
            return Err();
        // A stuck cell keeps its old byte, yet the write still succeeds and moves the pointer, so
        // only reading it back shows the fault.
        if (!stuckOffset || *stuckOffset != offset)
            memory[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value);
        // The pointer wraps, so a write at FF leaves it at 00.
        pointer = (offset + 1) % 256;
        return Board::Reply{};
    }
    // RIC: with an offset a random read, without one a read at the pointer; both move it on.
    if (value >= 0)
        return Err();
    if (offset >= 0)
        pointer = offset;
    // A refused read leaves the pointer where it was set, so the next read without an offset hits
    // the same cell again.
    if (refusedReadOffset && *refusedReadOffset == pointer)
        return Err();
    const int byte = memory[static_cast<std::size_t>(pointer)];
    pointer = (pointer + 1) % 256;
    return Board::Reply{{ByteText(byte)}, false};
}

} // namespace zr4sim
