/*
 * Unit tests for the EDID file functions: choosing a format from the extension, parsing and
 * writing the text and Intel HEX forms, and turning a board's answer into a byte text. Reads are
 * checked against exact byte vectors, and failures through ErrorOf against the exact message and
 * the error number ErrEdid.
 */
#include "maintenance/EdidFiles.h"
#include "base/VbCompat.h"

#include <gtest/gtest.h>

using namespace zr4;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Returns the description of the ZrError that f throws, checking that its number is ErrEdid; with
// no throw it returns "(no error)", so a failed comparison shows that plainly. Other exception
// types are not caught.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrEdid);
        return e.description();
    }
    return "(no error)";
}

// count byte texts, two upper-case digits each, starting at start and wrapping past FF to 00.
std::vector<std::string> Texts(int count, int start = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", (start + i) & 0xFF);
        out.push_back(buf);
    }
    return out;
}

TEST(EdidFiles, FormatFollowsTheExtensionInAnyCase) {
    EXPECT_EQ(EdidFormatOf("/tmp/a.txt"), EdidFormat::Text);
    EXPECT_EQ(EdidFormatOf("/tmp/a.TxT"), EdidFormat::Text);
    EXPECT_EQ(EdidFormatOf("/tmp/a.hEX"), EdidFormat::Hex);
    EXPECT_EQ(EdidFormatOf("/tmp/a.bin"), EdidFormat::Unknown);
    EXPECT_EQ(EdidFormatOf("/tmp/a"), EdidFormat::Unknown);
    // Only the final name's extension counts; a folder named like a text file does not.
    EXPECT_EQ(EdidFormatOf("/tmp/x.txt/a"), EdidFormat::Unknown);
}

TEST(EdidFiles, TextFileReadsEveryHexadecimalByte) {
    EXPECT_EQ(ReadEdidText("00 ff,FF\r\n3c"), (Bytes{0x00, 0xFF, 0xFF, 0x3C}));
    // "0x" and "0X" prefixes are accepted, tabs separate like spaces, and "00FF" is one byte, FF.
    EXPECT_EQ(ReadEdidText("0x3C 0X0a\t00FF\n"), (Bytes{0x3C, 0x0A, 0xFF}));
    EXPECT_EQ(ReadEdidText(WriteEdidText(Texts(128))).size(), 128u);

    EXPECT_EQ(ErrorOf([] { ReadEdidText("00 01\n02 100\n"); }),
              "The EDID file is not valid: \"100\" on line 2 is larger than a byte (FF).");
    EXPECT_EQ(ErrorOf([] { ReadEdidText("00\n\n12 G4"); }),
              "The EDID file is not valid: line 3 holds \"G4\", which is not a hexadecimal byte.");
    EXPECT_EQ(ErrorOf([] { ReadEdidText("0x"); }),
              "The EDID file is not valid: line 1 holds \"0x\", which is not a hexadecimal byte.");
    // Whitespace alone gives its own message, without the "not valid" prefix.
    EXPECT_EQ(ErrorOf([] { ReadEdidText(" \r\n"); }), "The EDID file holds no bytes.");

    // The EEPROM holds 256 bytes: a longer EDID is refused as its Intel HEX form is.
    EXPECT_EQ(ReadEdidText(WriteEdidText(Texts(256))).size(), 256u);
    EXPECT_EQ(
        ErrorOf([] { ReadEdidText(WriteEdidText(Texts(256)) + "FF"); }),
        "The EDID file is not valid: it holds 257 bytes, more than the EEPROM's 256 bytes (0000 to 00FF); an EDID with more than one extension block does not fit.");
}

TEST(EdidFiles, FilesAsReadEdidWritesThem) {
    const std::string text = WriteEdidText(Texts(128));
    // 392 = 8 lines × (16 two-digit bytes + 15 spaces + CRLF) = 8 × 49; the last line also ends in
    // CRLF.
    EXPECT_EQ(text.size(), 392u);
    EXPECT_EQ(text.substr(0, 51), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\r\n10");
    EXPECT_EQ(text.substr(text.size() - 5), " 7F\r\n");

    const std::string hex = WriteEdidHex(Texts(128));
    // Count 10, address 0000, type 00, bytes 00 to 0F; 0x10 plus their sum 0x78 is 0x88, and 0x100
    // - 0x88 gives the checksum 78.
    EXPECT_EQ(hex.substr(0, 45), ":10000000000102030405060708090A0B0C0D0E0F78\r\n");
    // The file ends with the end record and no line break after it.
    EXPECT_EQ(hex.substr(hex.size() - 13), "\r\n:00000001FF");
    // A record whose bytes sum to a multiple of 256 has the checksum 00.
    std::vector<std::string> zeroSum(16, "00");
    zeroSum[0] = "F0";
    // F0 plus the count 10 is 0x100, so the checksum is 00, not 100.
    EXPECT_EQ(WriteEdidHex(zeroSum), ":10000000F000000000000000000000000000000000\r\n:00000001FF");
}

TEST(EdidFiles, IntelHexIsCheckedRecordByRecord) {
    Bytes all(128);
    for (int i = 0; i < 128; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const std::string hex = WriteEdidHex(Texts(128));
    EXPECT_EQ(ReadEdidHex(hex), all) << "checksums are not data";

    std::string lf = hex, lower = hex;
    // Removes each CR, leaving lines ended by LF alone.
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.erase(p, 1);
    EXPECT_EQ(ReadEdidHex(lf), all) << "lines ended by LF alone";
    lower.replace(lower.size() - 2, 2, "ff");
    EXPECT_EQ(ReadEdidHex(lower), all) << "an end record in lower case";

    // A gap holds zeros; the image ends with the record that reaches furthest.
    EXPECT_EQ(ReadEdidHex(":020010000102EB\r\n:020000000A0BE9\r\n:00000001FF"),
              (Bytes{0x0A, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02}));

    const std::string p = "The EDID file is not valid: ";
    // 02 + 0A + 0B = 0x17, and 0x100 - 0x17 = E9, so a stated E8 is refused.
    EXPECT_EQ(ErrorOf([] { ReadEdidHex(":020000000A0BE8\r\n:00000001FF"); }),
              p + "line 1 has the checksum E8; the record's bytes give E9.");
    EXPECT_EQ(ErrorOf([] { ReadEdidHex(":020000000A0BE9\r\n"); }),
              p + "the end record :00000001FF is missing; the file may be cut short.");
    EXPECT_EQ(ErrorOf([] { ReadEdidHex(":030000000A0BE8\r\n:00000001FF"); }),
              p + "line 1 holds 2 data bytes, but its count says 3.");
    EXPECT_EQ(ErrorOf([] { ReadEdidHex("00 01 02\r\n"); }), p + "line 1 is not an Intel HEX record.");
    EXPECT_EQ(ErrorOf([] { ReadEdidHex(":02000000ZZ0BE9\r\n:00000001FF"); }),
              p + "line 1 is not an Intel HEX record.");
    EXPECT_EQ(ErrorOf([] { ReadEdidHex(":020000040000FA\r\n:00000001FF"); }),
              p + "line 1 is a record of type 04; an EDID file holds data records only.");

    // The EEPROM holds 256 bytes: a record beyond them, or a file with none of its bytes, is
    // refused rather than loaded as an EEPROM of zeros.
    EXPECT_EQ(ErrorOf([] { ReadEdidHex(":00000001FF\r\n"); }),
              p + "it holds no data record with bytes for the EEPROM (addresses 0000 to 00FF).");
    // A record starting at 0100, or one starting at 00FF with two bytes, reaches past 00FF and is
    // refused with the addresses it spans.
    EXPECT_EQ(
        ErrorOf([] { ReadEdidHex(":020100000A0BE8\r\n:00000001FF"); }),
        p + "line 1 holds bytes at addresses 0100 to 0101, beyond the EEPROM's 256 bytes (0000 to 00FF).");
    EXPECT_EQ(
        ErrorOf([] { ReadEdidHex(":0200FF000A0BEA\r\n:00000001FF"); }),
        p + "line 1 holds bytes at addresses 00FF to 0100, beyond the EEPROM's 256 bytes (0000 to 00FF).");
    // A single byte at 00FF is accepted, giving a 256-byte image of zeros ending in 0A.
    Bytes last(256, 0);
    last[255] = 0x0A;
    EXPECT_EQ(ReadEdidHex(":0100FF000AF6\r\n:00000001FF"), last) << "the last byte of the EEPROM";
}

TEST(EdidFiles, ByteTextOfABoardAnswer) {
    // An answer of one or two hex digits is trimmed and padded to two, its case kept; anything
    // else, including "ERROR", three digits or control bytes, gives an empty text.
    EXPECT_EQ(EdidByteText("5"), "05");
    EXPECT_EQ(EdidByteText(" 3c "), "3c");
    EXPECT_EQ(EdidByteText("FF"), "FF");
    EXPECT_EQ(EdidByteText("ERROR"), "");
    EXPECT_EQ(EdidByteText("123"), "");
    EXPECT_EQ(EdidByteText(""), "");
    EXPECT_EQ(EdidByteText(">\x11"), "");
}

} // namespace
