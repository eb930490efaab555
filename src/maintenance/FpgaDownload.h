#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zr4 {

class clsQYModuleProperties;

// Maintenance > Update FPGA...: writes an FPGA image file (".rpd") into the active connection
// window's board and reports the FPGA version the board gives afterwards.
void mnuFPGA_Click();

// The byte with its bit order mirrored (bit k becomes bit 7 - k).
std::uint8_t ReverseBits(std::uint8_t b);

// Whether the board's firmware paces an image download with "x" handshakes: above 6.24, or
// above 4.12 and below 6.0, with major and minor compared as one word.
bool FirmwareHasFpgaHandshake(const clsQYModuleProperties& module);
// The same for the main window's active connection window (false without one).
bool FirmwareHasFpgaHandshake();

// Whether a board may take a new image: not a standard board (type 0 or 1) with a serial
// number below 240, and not firmware below 3.0.
bool FpgaUpdateAllowed(const clsQYModuleProperties& module);

// The bytes to send: the image without its trailing 0xFF bytes, each byte bit-reversed.
std::vector<std::uint8_t> PrepareFpgaImage(const std::vector<std::uint8_t>& file);

} // namespace zr4
