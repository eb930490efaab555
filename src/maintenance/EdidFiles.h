#pragma once

// The two EDID file forms, as text: the text file (eight lines of sixteen hexadecimal bytes)
// and the Intel HEX file (eight data records of sixteen bytes and the end record). Files from
// outside are checked completely before a byte of them goes to a board; a malformed file
// raises ZrError (ErrEdid) with a sentence that names the line and what is wrong.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr4 {

enum class EdidFormat { Unknown, Text, Hex };

// By the file name's extension, in any case: "txt" or "hex".
EdidFormat EdidFormatOf(std::string_view fileName);

// Text file: bytes of one or two hexadecimal digits (leading zeros allowed, an optional "0x"),
// separated by blanks, tabs, commas, semicolons and line ends; at most the EEPROM's 256 bytes.
std::vector<std::uint8_t> ReadEdidText(std::string_view text);

// Intel HEX file: data records (type 00) up to the end record (type 01); every record's
// length and checksum must be right. Offsets that no record covers hold 0; the image ends
// with the record that reaches furthest. Lines may end with CR LF or LF.
std::vector<std::uint8_t> ReadEdidHex(std::string_view text);

// The files Read EDID writes, from the byte texts (two hexadecimal digits each) in offset
// order. The text file puts a blank between bytes and CR LF after every sixteenth; the HEX
// file writes a record for every sixteen bytes and the end record without a line end.
std::string WriteEdidText(const std::vector<std::string>& byteTexts);
std::string WriteEdidHex(const std::vector<std::string>& byteTexts);

// The byte text of a board's answer: one or two hexadecimal digits, the letters as sent,
// a single digit with "0" in front. Empty when the answer is not a byte.
std::string EdidByteText(std::string_view answer);

} // namespace zr4
