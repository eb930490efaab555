/*
 * Reads and writes the two EDID file forms and turns the board's answers into byte text.
 * ReadEdidText and ReadEdidHex each check the whole file and return a byte image of at most 256
 * bytes, raising ZrError (ErrEdid) through Invalid with the line and the fault. WriteEdidText and
 * WriteEdidHex build the saved files from two-digit byte texts, which EdidByteText produces from
 * each answer. Hex2 and ByteAt are shared by the HEX reader and writer for checksums and record
 * fields.
 */
#include "maintenance/EdidFiles.h"

#include "base/VbCompat.h"

#include <cstdio>

namespace zr4 {

namespace {

// The mask keeps only the low byte, so a negative sum gives its checksum: Hex2(-499) is "0D",
// since -499 mod 256 is 13.
std::string Hex2(int value) {
    return HexText(static_cast<unsigned>(value) & 0xFF, 2);
}

constexpr std::size_t kEepromBytes = 256;

std::string Hex4(std::size_t value) {
    return HexText(value & 0xFFFF, 4);
}

[[noreturn]] void Invalid(const std::string& why) {
    throw ZrError(ErrEdid, "The EDID file is not valid: " + why);
}

// Long tokens are cut to their first 20 characters with "..." added, so a box never shows a whole
// runaway token.
std::string Shown(std::string_view token) {
    std::string out(token.substr(0, 20));
    if (token.size() > 20)
        out += "...";
    return "\"" + out + "\"";
}

// Two hexadecimal digits at pos of the line, or -1.
int ByteAt(std::string_view line, std::size_t pos) {
    // Fewer than two characters left at pos also gives -1, as a bad digit does.
    if (pos + 1 >= line.size())
        return -1;
    const int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

} // namespace

EdidFormat EdidFormatOf(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    const auto slash = fileName.find_last_of("/\\");
    // A dot before the last slash or backslash belongs to a folder name, as in "edid.v1/data", so
    // the name has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return EdidFormat::Unknown;
    const std::string ext = ToUpper(fileName.substr(dot + 1));
    if (ext == "TXT")
        return EdidFormat::Text;
    if (ext == "HEX")
        return EdidFormat::Hex;
    return EdidFormat::Unknown;
}

std::vector<std::uint8_t> ReadEdidText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    int line = 1;
    std::size_t i = 0;
    auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';';
    };
    while (i < text.size()) {
        if (separator(text[i])) {
            // Only LF advances the count, so a CR LF line end counts as one line.
            line += text[i] == '\n';
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !separator(text[end]))
            ++end;
        const std::string_view token = text.substr(i, end - i);
        std::string_view digits = token;
        // The prefix is dropped only when digits follow it; a bare "0x" keeps its 'x' and is
        // refused as not hexadecimal.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.remove_prefix(2);
        int value = 0;
        for (char c : digits) {
            const int d = HexDigit(c);
            if (d < 0)
                Invalid("line " + std::to_string(line) + " holds " + Shown(token) +
                        ", which is not a hexadecimal byte.");
            value = value * 16 + d;
            // The check runs after each digit, so "100" fails on its third digit while leading
            // zeros such as "000FF" stay within a byte.
            if (value > 0xFF)
                Invalid(Shown(token) + " on line " + std::to_string(line) + " is larger than a byte (FF).");
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        i = end;
    }
    if (bytes.empty())
        throw ZrError(ErrEdid, "The EDID file holds no bytes.");
    // As for an Intel HEX file: an EDID the EEPROM cannot hold whole (a base block with more than
    // one extension block) is refused, not loaded cut short.
    if (bytes.size() > kEepromBytes)
        Invalid(
            "it holds " + std::to_string(bytes.size()) +
            " bytes, more than the EEPROM's 256 bytes (0000 to 00FF); an EDID with more than one extension block does not fit.");
    return bytes;
}

std::vector<std::uint8_t> ReadEdidHex(std::string_view text) {
    std::vector<std::uint8_t> image;
    std::size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (Trim(line).empty())
            continue;
        const std::string where = "line " + std::to_string(number);
        // The shortest record is the colon and five two-digit fields (count, two address bytes,
        // type, checksum), which is 11 characters; a colon followed by whole digit pairs always
        // has an odd length.
        if (line[0] != ':' || line.size() < 11 || line.size() % 2 == 0)
            Invalid(where + " is not an Intel HEX record.");
        std::vector<int> fields;
        for (std::size_t p = 1; p < line.size(); p += 2) {
            const int b = ByteAt(line, p);
            if (b < 0)
                Invalid(where + " is not an Intel HEX record.");
            fields.push_back(b);
        }
        // Five fields surround the data: count, address high, address low, type and checksum.
        const int count = fields[0];
        if (static_cast<int>(fields.size()) != count + 5)
            Invalid(where + " holds " + std::to_string(fields.size() - 5) +
                    " data bytes, but its count says " + std::to_string(count) + ".");
        int sum = 0;
        for (int f : fields)
            sum += f;
        // All fields including the checksum must add to a multiple of 256; the message sums the
        // fields without the checksum to show the value that would have been right.
        if (sum % 256 != 0) {
            int expected = 0;
            for (std::size_t k = 0; k + 1 < fields.size(); ++k)
                expected += fields[k];
            Invalid(where + " has the checksum " + Hex2(fields.back()) + "; the record's bytes give " +
                    Hex2(-expected) + ".");
        }
        const int type = fields[3];
        // The end record finishes reading: any lines after it are never looked at.
        if (type == 1) {
            // A file whose records hold no byte would load as an EEPROM of nothing.
            if (image.empty())
                Invalid("it holds no data record with bytes for the EEPROM (addresses 0000 to 00FF).");
            return image;
        }
        if (type != 0)
            Invalid(where + " is a record of type " + Hex2(type) + "; an EDID file holds data records only.");
        // A record at address 00F8 with 16 bytes would reach 0107 (264 bytes in all) and is
        // refused.
        const std::size_t address = static_cast<std::size_t>(fields[1] * 256 + fields[2]);
        // The EEPROM holds 256 bytes: a record beyond them belongs to no EDID this board can take.
        if (address + static_cast<std::size_t>(count) > kEepromBytes)
            Invalid(where + " holds bytes at addresses " + Hex4(address) + " to " +
                    Hex4(address + static_cast<std::size_t>(count) - 1) +
                    ", beyond the EEPROM's 256 bytes (0000 to 00FF).");
        // The image grows only as far as the furthest record, and any gap is filled with 0; a
        // later record that overlaps an earlier one overwrites its bytes.
        if (image.size() < address + static_cast<std::size_t>(count))
            image.resize(address + static_cast<std::size_t>(count), 0);
        for (int j = 0; j < count; ++j)
            image[address + static_cast<std::size_t>(j)] =
                static_cast<std::uint8_t>(fields[4 + static_cast<std::size_t>(j)]);
    }
    // Reached when the text runs out without an end record, and also for empty text.
    Invalid("the end record :00000001FF is missing; the file may be cut short.");
}

std::string WriteEdidText(const std::vector<std::string>& byteTexts) {
    std::string out;
    for (std::size_t i = 0; i < byteTexts.size(); ++i) {
        out += byteTexts[i];
        // With 128 byte texts this gives eight lines of sixteen, each ending in CR LF.
        out += (i % 16 == 15) ? "\r\n" : " ";
    }
    return out;
}

std::string WriteEdidHex(const std::vector<std::string>& byteTexts) {
    std::string out;
    int sum = 0;
    for (std::size_t i = 0; i < byteTexts.size(); ++i) {
        // Each record's count is written as 10 (sixteen), and the sum starts from the count and
        // both address bytes; type 00 adds nothing. At i = 16 the head is ":10001000" and the sum
        // starts at 0x20.
        if (i % 16 == 0) {
            const int address = static_cast<int>(i);
            char head[16];
            std::snprintf(head, sizeof head, ":10%04X00", static_cast<unsigned>(address));
            out += head;
            sum = 0x10 + (address >> 8) + (address & 0xFF);
        }
        out += byteTexts[i];
        // The byte's value is read back from its text, so each text must be two hexadecimal
        // digits, as EdidByteText gives.
        sum += ByteAt(byteTexts[i], 0);
        if (i % 16 == 15)
            out += Hex2(-sum) + "\r\n";
    }
    out += ":00000001FF";
    return out;
}

std::string EdidByteText(std::string_view answer) {
    const std::string text = Trim(answer);
    // After trimming, "ERROR" or "100" is too long to be a byte, and a single digit "A" comes back
    // as "0A".
    if (text.empty() || text.size() > 2)
        return {};
    for (char c : text)
        if (HexDigit(c) < 0)
            return {};
    return text.size() == 2 ? text : "0" + text;
}

} // namespace zr4
