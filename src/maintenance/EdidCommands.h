#pragma once

#include <string>

namespace zr4 {

// Maintenance > Load EDID... and Read EDID...: move the EDID between the active child window's
// board (its I2C EEPROM, reached through board commands) and a text or Intel HEX file.
void mnuLoadEDID_Click();
void mnuReadEDID_Click();

} // namespace zr4
