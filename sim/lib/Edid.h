#pragma once

// The board's side of the EDID commands: its byte registers ("RAL", "WAL") and the I2C bus
// with the EDID EEPROM ("RIC", "WIC"). The EEPROM's bytes are the board's `edid` memory.

#include "Board.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zr4sim {

class EdidBus {
  public:
    // The power comes back: the registers take their power-up values, the pointer 0.
    void PowerUp() {
        registers = {{8, 0x0A}};
        pointer = 0;
    }

    // Answers a "ZR4 RAL/WAL/RIC/WIC" line; nothing for any other line.
    std::optional<Board::Reply> Handle(Board& board, const std::string& line);

    // The device address the EEPROM answers at ("A0" or "A2"); empty: no EEPROM on the bus.
    std::string address = "A0";
    // Writes reach the EEPROM only while bit 0 of register 08 is set (the board then keeps
    // the video input off the EEPROM's bus); otherwise a write answers "ERROR".
    bool writeNeedsRegister08 = true;
    // An offset whose cell keeps its old value whatever is written (a worn cell).
    std::optional<int> stuckOffset;
    // An offset whose read answers "ERROR" (the EEPROM stops acknowledging there); writes to
    // it still land.
    std::optional<int> refusedReadOffset;
    // Reads answer the byte in lower-case letters, or without a leading zero ("5" for 05).
    bool lowerCase = false;
    bool shortBytes = false;

    // Byte registers by number; register 08 starts as the board's power-up value.
    std::map<int, int> registers{{8, 0x0A}};
    // Every value written to register 08, in order.
    std::vector<int> register08Writes;
    // The EEPROM's address pointer.
    int pointer = 0;

  private:
    std::string ByteText(int value) const;
};

} // namespace zr4sim
