/*
 * Tests the EDID read and load menu commands against a simulated board, checking the boxes shown,
 * the file left on disk, the bytes in the simulated 256-byte EEPROM and the exact lines the board
 * received. EdidTest adds helpers on top of MaintenanceTest that fill and read that EEPROM,
 * collect the values written to register 08, and wait for the closing register write that arrives
 * after a command returns. Each test queues its dialog answers first (the file chosen, then one OK
 * per expected box), calls mnuReadEDID_Click or mnuLoadEDID_Click, then compares. Looping tests
 * clear the transcript and dialogs, or reconnect, for each case so its checks see only its own
 * lines.
 */
#include "MaintenanceFixture.h"

#include "maintenance/EdidCommands.h"
#include "maintenance/EdidFiles.h"
#include "maintenance/FpgaDownload.h"
#include "platform/BusyPointer.h"
#include "shell/PortList.h"
#include "shell/frmZR4project.h"

#include <QFile>

#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace zr4;
using namespace zr4::test;

namespace {

// Boxes are compared as exact strings, so these texts must match the program's messages character
// for character.
const QString kLoaded = "EDID loaded successfullly!";
const QString kRead = "EDID read successfully!";
// Failure boxes go through MenuBox with the code "80040007", which every EDID failure box in these
// tests carries.
const QString kLoadFailed =
    MenuBox("EDID failed to load!  If input video is connected, please disconnect the video.", "80040007");
const QString kReadFailed =
    MenuBox("Failed to read EDID!  If input video is connected, please disconnect the video.", "80040007");

// Upper-case hex with no zero padding, as offsets and bytes appear in board lines: 10 gives "A", 0
// gives "0", 255 gives "FF". The eight-byte buffer holds the values used here, all below 256.
std::string Hex(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
    return buf;
}

class EdidTest : public MaintenanceTest {
  protected:
    // Sets all 256 EEPROM bytes of the simulated board, calling byteAt with each offset 0 to 255;
    // the lambda returns 0 only because WithBoard hands back its callback's value.
    void Fill(std::function<std::uint8_t(int)> byteAt) {
        sim->WithBoard([&](zr4sim::Board& b) {
            for (int i = 0; i < 256; ++i)
                b.edid[static_cast<std::size_t>(i)] = byteAt(i);
            return 0;
        });
    }
    // Copies the first count bytes of the simulated EEPROM; count must not exceed its 256 bytes.
    std::vector<std::uint8_t> Memory(std::size_t count) {
        return sim->WithBoard([&](zr4sim::Board& b) {
            return std::vector<std::uint8_t>(b.edid.begin(),
                                             b.edid.begin() + static_cast<std::ptrdiff_t>(count));
        });
    }
    // The values the simulated bus recorded as written to register 08, in the order they arrived.
    std::vector<int> Register08Writes() {
        return sim->WithEdid([](zr4sim::EdidBus& e, zr4sim::Board&) { return e.register08Writes; });
    }
    // The board handles the closing register write after the command has ended.
    void AwaitLastLine(const std::string& line) {
        // Polls the received lines once a millisecond for up to 5 seconds; on time-out it records
        // a non-fatal failure, so the checks after it still run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto lines = sim->ReceivedLines();
            if (!lines.empty() && lines.back() == line)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the board never received " << line;
    }
    // Writes content to a file of that name through the fixture and returns its path.
    QString Write(const QString& name, const std::string& content) {
        return WriteFile(name, QByteArray::fromStdString(content));
    }
    // Reads through ReadUserFile with the EDID file kind, so a file it refuses fails the test with
    // the reader's own error text; the bytes come back as a string for direct comparison.
    static std::string Read(const QString& path) {
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(ReadUserFile(path, kEdidFileKind, &bytes, &error)) << error.toStdString();
        return bytes.toStdString();
    }
};

TEST_F(EdidTest, ReadEdidWritesTheFileOfItsExtension) {
    Connect();
    // Offset i holds (i * 3 + 10) truncated to a byte: offset 0 holds 0A, offset 82 holds 0x100
    // and so 00.
    Fill([](int i) { return static_cast<std::uint8_t>(i * 3 + 10); });
    struct Case {
        const char* name;
        bool lowerShort; // the board answers "a" for 0A
        // Formats the expected file content from the byte texts, matching the case's extension.
        std::string (*writer)(const std::vector<std::string>&);
    };
    int commands = 0;
    for (const Case& c : std::vector<Case>{{"edid.txt", false, WriteEdidText},
                                           {"EDID.Hex", false, WriteEdidHex},
                                           {"short.TXT", true, WriteEdidText}}) {
        SCOPED_TRACE(c.name);
        // The file already holds other text, so the check shows the command replaces it;
        // overwritePrompt is expected false below.
        const QString path = Write(c.name, "an older file of that name");
        sim->WithEdid([&](zr4sim::EdidBus& e, zr4sim::Board&) {
            // In the third case the simulated bus answers in lower case with no leading zero, so
            // 0A comes back as "a" and must still reach the file as "0a".
            e.lowerCase = e.shortBytes = c.lowerShort;
            return 0;
        });
        sim->ClearTranscript();
        h.dialogs.Clear();
        // First answer is the save dialog's path, second the OK for the success box.
        h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
        mnuReadEDID_Click();
        ++commands;

        EXPECT_EQ(h.dialogs.Messages(), QStringList{kRead});
        const auto& request = h.dialogs.Transcript().front().request;
        EXPECT_EQ(request.title, "Save EDID File");
        EXPECT_EQ(request.filter, "EDID files (*.txt)|*.txt|EDID files (*.hex)|*.hex");
        EXPECT_FALSE(request.overwritePrompt);

        std::vector<std::string> texts;
        for (int i = 0; i < 128; ++i) {
            char buf[4];
            // Only 128 bytes are expected in the file although 256 were filled; each is two digits
            // in the case the board answered in.
            std::snprintf(buf, sizeof buf, c.lowerShort ? "%02x" : "%02X", (i * 3 + 10) & 0xFF);
            texts.push_back(buf);
        }
        EXPECT_EQ(Read(path), c.writer(texts));

        // The register is restored after the menu handler returns, so the wire is checked only
        // once that last line has arrived.
        AwaitLastLine("ZR4 WAL 08 A");
        const auto wire = sim->ReceivedLines();
        // 260 lines: register read, register set, the probe at A0, two lines for each of the 128
        // bytes (address write, then read), and the closing register write.
        ASSERT_EQ(wire.size(), 4u + 256u);
        // The opening sequence: read register 08, set it to B, probe A0 at offset 00, then for
        // each byte "WIC A0 <offset>" followed by "RIC A0".
        EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + 7),
                  (std::vector<std::string>{"ZR4 RAL 08", "ZR4 WAL 08 B", "ZR4 RIC A0 00", "ZR4 WIC A0 0",
                                            "ZR4 RIC A0", "ZR4 WIC A0 1", "ZR4 RIC A0"}));
        // Third from the end is the address write of the last byte, 7F; its read and the closing
        // "WAL 08 A" follow.
        EXPECT_EQ(wire[wire.size() - 3], "ZR4 WIC A0 7F");
        ExpectCleanEnd();
    }
    // Each command reads the register afresh and leaves it as it found it.
    std::vector<int> expected;
    // Two writes per command: 0x0B to set bit 0, then 0x0A putting back the value read; three
    // commands give six values.
    for (int i = 0; i < commands; ++i)
        expected.insert(expected.end(), {0x0B, 0x0A});
    EXPECT_EQ(Register08Writes(), expected);
}

TEST_F(EdidTest, LoadEdidWritesEveryByteAndReadsItBack) {
    struct Case {
        const char* name;
        std::string content;
        std::string address;
        std::vector<std::uint8_t> image;
    };
    std::string full;
    std::vector<std::uint8_t> all256;
    for (int i = 0; i < 256; ++i) {
        // 256 bytes as unpadded hex, sixteen to a line with CRLF, so the text reader must accept
        // single digits: the file begins "0 1 2 … F\r\n10 11".
        full += Hex(i) + (i % 16 == 15 ? "\r\n" : " ");
        all256.push_back(static_cast<std::uint8_t>(i));
    }
    // Written as Intel HEX, so the load also parses a file in the form the read command writes.
    std::vector<std::string> texts(128, "5A");
    const std::vector<Case> cases = {
        {"runs.txt", "00 ff,FF\r\n3c", "A0", {0x00, 0xFF, 0xFF, 0x3C}},
        {"at-a2.txt", "00 ff,FF\r\n3c", "A2", {0x00, 0xFF, 0xFF, 0x3C}},
        {"full.txt", full, "A0", all256},
        {"read.hex", WriteEdidHex(texts), "A0", std::vector<std::uint8_t>(128, 0x5A)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        Connect();
        // A byte value the images never hold at their end, so anything the load left unwritten
        // stays recognisable.
        Fill([](int) { return 0x77; });
        sim->WithEdid([&](zr4sim::EdidBus& e, zr4sim::Board&) {
            e.address = c.address;
            return 0;
        });
        h.dialogs.AnswerOpen(Write(c.name, c.content)).Answer(MsgAnswer::OK);
        mnuLoadEDID_Click();

        EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoaded});
        EXPECT_EQ(h.dialogs.Transcript().front().request.title, "Select EDID File");
        EXPECT_EQ(Memory(c.image.size()), c.image);
        // For an image shorter than the EEPROM, the byte just past it must still hold 0x77.
        if (c.image.size() < 256) {
            EXPECT_EQ(Memory(c.image.size() + 1).back(), 0x77) << "nothing beyond the image";
        }
        AwaitLastLine("ZR4 WAL 08 A");
        const auto wire = sim->ReceivedLines();
        std::vector<std::string> expected = {"ZR4 RAL 08", "ZR4 WAL 08 B", "ZR4 RIC A0 00"};
        if (c.address == "A2")
            expected.push_back("ZR4 RIC A2 00");
        // Each of the first two bytes takes three lines: write with the value, address write,
        // read-back. For "runs.txt": "ZR4 WIC A0 0 0", "ZR4 WIC A0 0", "ZR4 RIC A0", then "ZR4 WIC
        // A0 1 FF".
        for (std::size_t i = 0; i < std::min<std::size_t>(c.image.size(), 2); ++i) {
            expected.push_back("ZR4 WIC " + c.address + " " + Hex(static_cast<int>(i)) + " " +
                               Hex(c.image[i]));
            expected.push_back("ZR4 WIC " + c.address + " " + Hex(static_cast<int>(i)));
            expected.push_back("ZR4 RIC " + c.address);
        }
        EXPECT_EQ(std::vector<std::string>(wire.begin(),
                                           wire.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
        // Prefix lines (expected size less the six per-byte lines) plus three per byte plus the
        // closing write: "runs.txt" at A0 gives 9 - 6 + 12 + 1 = 16, at A2 10 - 6 + 12 + 1 = 17.
        // It relies on each image having at least two bytes.
        EXPECT_EQ(wire.size(), expected.size() - 6 + 3 * c.image.size() + 1);
        ExpectCleanEnd();
        // Windows and boards are dropped so the next case's Connect starts from a fresh board and
        // an empty wire log.
        CloseWindows();
        boards.clear();
    }
}

// An EDID larger than the EEPROM (a base block with two extension blocks, 384 bytes) is refused
// alike as text and as Intel HEX, before any board command: never cut short and reported loaded.
TEST_F(EdidTest, AnEdidLargerThanTheEepromIsRefusedBeforeAnyBoardCommand) {
    std::vector<std::string> texts;
    // 384 byte texts; i & 0xFF wraps the values after FF so each stays a valid byte and only the
    // count is wrong.
    for (int i = 0; i < 384; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", i & 0xFF);
        texts.push_back(buf);
    }
    const QString invalid = "The EDID file is not valid: ";
    const struct {
        const char* name;
        std::string content;
        QString why;
    } cases[] = {
        {"three-blocks.txt", WriteEdidText(texts),
         "it holds 384 bytes, more than the EEPROM's 256 bytes (0000 to 00FF); an EDID with more than one extension block does not fit."},
        {"three-blocks.hex", WriteEdidHex(texts),
         "line 17 holds bytes at addresses 0100 to 010F, beyond the EEPROM's 256 bytes (0000 to 00FF)."},
    };
    Connect();
    Fill([](int) { return 0x77; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearTranscript();
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(Write(c.name, c.content)).Answer(MsgAnswer::OK);
        mnuLoadEDID_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{MenuBox(invalid + c.why, "80040007")});
        EXPECT_TRUE(sim->ReceivedLines().empty()) << "nothing was sent to the board";
        // The EEPROM still holds the 0x77 fill in all 256 bytes: nothing was written.
        EXPECT_EQ(Memory(256), std::vector<std::uint8_t>(256, 0x77));
        ExpectCleanEnd();
    }
}

TEST_F(EdidTest, NoEepromOnTheBusEndsEitherCommandWithItsMessage) {
    for (bool load : {true, false}) {
        SCOPED_TRACE(load ? "load" : "read");
        h.dialogs.Clear();
        Connect();
        sim->WithEdid([](zr4sim::EdidBus& e, zr4sim::Board&) {
            // An empty address leaves no EEPROM to acknowledge either probe.
            e.address.clear();
            return 0;
        });
        const QString path = Write(load ? "in.txt" : "out.txt", "00 01");
        if (load)
            h.dialogs.AnswerOpen(path);
        else
            h.dialogs.AnswerSave(path);
        h.dialogs.Answer(MsgAnswer::OK);
        load ? mnuLoadEDID_Click() : mnuReadEDID_Click();

        // The read failure here reads "failed to read", unlike the "Failed to read" of
        // kReadFailed.
        const QString what = load ? "EDID failed to load!" : "EDID failed to read!";
        EXPECT_EQ(
            h.dialogs.Messages(),
            QStringList{MenuBox(what + "  There was no acknowledgement at address A0 or A2.", "80040007")});
        AwaitLastLine("ZR4 WAL 08 A");
        // Both probes go out, A0 then A2, and the register is still restored after the failure.
        EXPECT_EQ(sim->ReceivedLines(),
                  (std::vector<std::string>{"ZR4 RAL 08", "ZR4 WAL 08 B", "ZR4 RIC A0 00", "ZR4 RIC A2 00",
                                            "ZR4 WAL 08 A"}));
        EXPECT_EQ(Read(path), "00 01") << "the file is left alone";
        ExpectCleanEnd();
        CloseWindows();
        boards.clear();
    }
}

TEST_F(EdidTest, AProbeThatTimesOutTriesNoOtherAddress) {
    // The probe "ZR4 RIC A0 00" times out in this test, as the comm-timeout box below shows.
    Connect({6, 13}, "RIC A0 00");
    // Three answers: the open dialog, OK for the time-out box, OK for the failure box.
    h.dialogs.AnswerOpen(Write("in.txt", "00 01")).Answer(MsgAnswer::OK).Answer(MsgAnswer::OK);
    {
        // The board answers again once the time-out is said: the status read that settles the
        // line, and the register's clearing, are answered.
        BoxWatch watch(h.dialogs, [&](const QString&) { clock.armed = false; });
        mnuLoadEDID_Click();
    }
    EXPECT_EQ(h.dialogs.Messages(),
              (QStringList{kCommTimeout,
                           MenuBox("EDID failed to load!  There was no acknowledgement at address A0 or A2.",
                                   "80040007")}));
    AwaitLastLine("ZR4 WAL 08 A");
    // The line timed out: a status read settles it before the register is cleared.
    EXPECT_EQ(sim->ReceivedLines(), (std::vector<std::string>{"ZR4 RAL 08", "ZR4 WAL 08 B", "ZR4 RIC A0 00",
                                                              "ZR4 Status?", "ZR4 WAL 08 A"}));
    ExpectCleanEnd();
}

// Register 08 goes back only as the board reported it, and a write counts only on its answer: a
// register whose read timed out is not written at all (a write would replace bits nobody read),
// and a closing write the board did not confirm or refused, or one that never went out (the
// status read that settles the line first timed out), is said in the last box as what it was.
TEST_F(EdidTest, Register08GoesBackOnlyAsReadAndAnUnconfirmedClosingWriteIsSaid) {
    const QString unread =
        "  Register 08 could not be read, so it was left as it was: bit 0 was neither set nor cleared.";
    const QString unconfirmed =
        "  Bit 0 of register 08 may still be set: the board did not confirm \"ZR4 WAL 08 A\" within 5 seconds.";
    const QString refused = "  Bit 0 of register 08 is still set: the board refused \"ZR4 WAL 08 A\".";
    const QString unsent =
        "  Bit 0 of register 08 may still be set: \"ZR4 WAL 08 A\" was not sent: the board "
        "did not answer the status query before it within 5 seconds.";
    const QString loadFailed =
        "EDID failed to load!  If input video is connected, please disconnect the video.";
    using K = zr4sim::FaultKind;
    struct Case {
        const char* name;
        bool load; // else a read
        std::vector<std::pair<K, std::string>> faults;
        QStringList boxes;
        std::vector<int> writes; // into register 08
    };
    // With a silent RAL 08 nothing is written, so the register keeps 0x0A. A silent or refused
    // closing write leaves only 0x0B counted. In the last case "WIC A0 1 2" (byte 02 at offset 1)
    // and then the status read go unanswered, so the closing write never goes out.
    const std::vector<Case> cases = {
        {"the register's read silent, a read",
         false,
         {{K::NoReply, "RAL 08"}},
         {kCommTimeout, kRead + unread},
         {}},
        {"the register's read silent, a load",
         true,
         {{K::NoReply, "RAL 08"}},
         {kCommTimeout, MenuBox(loadFailed + unread, "80040007")},
         {}},
        {"the closing write silent", false, {{K::NoReply, "WAL 08 A"}}, {kRead + unconfirmed}, {0x0B}},
        {"the closing write refused", false, {{K::ErrorReply, "WAL 08 A"}}, {kRead + refused}, {0x0B}},
        {"the settle read before the closing write answered too late",
         true,
         {{K::NoReply, "WIC A0 1 2"}, {K::NoReply, "ZR4 Status?"}},
         {kCommTimeout, MenuBox(loadFailed + unsent, "80040007")},
         {0x0B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        const QString in = Write("in.txt", "01 02");
        const QString out = Write("out.txt", "kept");
        // Each fault applies to the board line its text matches.
        for (const auto& [kind, match] : c.faults)
            sim->InjectFault(zr4sim::Fault::Make(kind, match));
        // The exchange of a line the board swallows times out; the board answers again once the
        // box after it is shown.
        sim->OnTranscript([this, &c](const zr4sim::TranscriptEntry& e) {
            for (const auto& [kind, match] : c.faults)
                if (kind == K::NoReply && e.dir == zr4sim::TranscriptEntry::Dir::In &&
                    e.bytes.find(match) != std::string::npos)
                    clock.armed = true;
        });
        if (c.load)
            h.dialogs.AnswerOpen(in);
        else
            h.dialogs.AnswerSave(out);
        // One queued OK for each box the case expects.
        for (int k = 0; k < c.boxes.size(); ++k)
            h.dialogs.Answer(MsgAnswer::OK);
        {
            // Showing any box disarms the clock, so a board that went silent answers again from
            // then on.
            BoxWatch watch(h.dialogs, [&](const QString&) { clock.armed = false; });
            c.load ? mnuLoadEDID_Click() : mnuReadEDID_Click();
        }
        // The callback captures the loop's case by reference, so it is removed before the case
        // goes out of scope.
        sim->OnTranscript(nullptr);
        EXPECT_EQ(h.dialogs.Messages(), c.boxes);
        EXPECT_EQ(Register08Writes(), c.writes) << TranscriptText(*sim);
        // The register ends at 0x0A when it was never written, and at 0x0B when only the setting
        // write counted.
        EXPECT_EQ(sim->WithEdid([](zr4sim::EdidBus& e, zr4sim::Board&) { return e.registers[8]; }),
                  c.writes.empty() ? 0x0A : 0x0B);
        ExpectCleanEnd();
        CloseWindows();
        boards.clear();
        h.dialogs.Clear();
    }
}

TEST_F(EdidTest, TransferFailuresClearTheRegisterAndKeepTheOldFile) {
    // A cell that keeps its old value: the load stops there, the bytes before it are written.
    Connect();
    Fill([](int) { return 0x77; });
    sim->WithEdid([](zr4sim::EdidBus& e, zr4sim::Board&) {
        // Offset 2 keeps its old value, so its read-back does not match: bytes 0 and 1 are
        // written, 2 and 3 keep 0x77.
        e.stuckOffset = 2;
        return 0;
    });
    h.dialogs.AnswerOpen(Write("in.txt", "01 02 03 04")).Answer(MsgAnswer::OK);
    mnuLoadEDID_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadFailed});
    EXPECT_EQ(Memory(4), (std::vector<std::uint8_t>{0x01, 0x02, 0x77, 0x77}));
    AwaitLastLine("ZR4 WAL 08 A");
    ExpectCleanEnd();

    // A read-back the board refuses is no proof, even where "ERROR" begins with the digit of
    // the byte written (0E).
    h.dialogs.Clear();
    sim->WithEdid([](zr4sim::EdidBus& e, zr4sim::Board&) {
        e.stuckOffset.reset();
        // The read-back at offset 2 is answered "ERROR"; byte 0E is chosen because "ERROR" begins
        // with E.
        e.refusedReadOffset = 2;
        return 0;
    });
    h.dialogs.AnswerOpen(Write("in.txt", "01 02 0E 04")).Answer(MsgAnswer::OK);
    mnuLoadEDID_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kLoadFailed});
    AwaitLastLine("ZR4 WAL 08 A");
    // Second to last is the refused read, last the closing write: no byte after offset 2 is tried.
    EXPECT_EQ(sim->ReceivedLines().end()[-2], "ZR4 RIC A0") << "the load stops at the refused read";
    ExpectCleanEnd();
    sim->WithEdid([](zr4sim::EdidBus& e, zr4sim::Board&) {
        e.refusedReadOffset.reset();
        return 0;
    });

    // The board refuses a read half-way: the file keeps what it held.
    h.dialogs.Clear();
    // Refuses the address write for offset 5, so the read stops after five bytes and writes no
    // file.
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "WIC A0 5"));
    const QString path = Write("out.hex", "kept");
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
    mnuReadEDID_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kReadFailed});
    EXPECT_EQ(Read(path), "kept");
    AwaitLastLine("ZR4 WAL 08 A");
    ExpectCleanEnd();
    // Three commands in this test, each setting and then restoring the register.
    EXPECT_EQ(Register08Writes(), (std::vector<int>{0x0B, 0x0A, 0x0B, 0x0A, 0x0B, 0x0A}));
}

TEST_F(EdidTest, ABadFileOrNameTouchesNothingOnTheBoard) {
    struct Case {
        const char* name;
        std::string content;
        bool load;
        QString message;
    };
    // Each case fails on the file's content or its name before any board line, so the wire stays
    // empty.
    const std::vector<Case> cases = {
        {"big.txt", "00 100", true,
         "The EDID file is not valid: \"100\" on line 1 is larger than a byte (FF)."},
        {"cut.hex", ":020000000A0BE9\r\n", true,
         "The EDID file is not valid: the end record :00000001FF is missing; the file may be cut short."},
        {"sum.hex", ":020000000A0BE8\r\n:00000001FF", true,
         "The EDID file is not valid: line 1 has the checksum E8; the record's bytes give E9."},
        {"edid.bin", "00 01", true,
         "The EDID file must be a text file (.txt) or an Intel HEX file (.hex); choose a name with one of these extensions."},
        {"edid", "", false,
         "The EDID file must be a text file (.txt) or an Intel HEX file (.hex); choose a name with one of these extensions."},
    };
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        const QString path = Write(c.name, c.content);
        if (c.load)
            h.dialogs.AnswerOpen(path);
        else
            h.dialogs.AnswerSave(path);
        h.dialogs.Answer(MsgAnswer::OK);
        c.load ? mnuLoadEDID_Click() : mnuReadEDID_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{MenuBox(c.message, "80040007")});
        EXPECT_TRUE(sim->ReceivedLines().empty());
        ExpectCleanEnd();
    }
    // Files no EDID can be: a pipe (reading it would wait for a writer for ever) and a file
    // far larger than any EDID. Neither is read.
    const QString pipe = h.Path("pipe.txt");
    // A named pipe at a .txt path, so the name passes the extension check and only the file type
    // can refuse it.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile huge(h.Path("huge.hex"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kEdidFileKind.maxBytes + 1)); // sparse: costs no disk
    huge.close();
    for (
        const auto& [path, why] : std::vector<std::pair<QString, QString>>{
            {pipe,
             " is not a regular file (it is a folder, a device or a pipe) and cannot be read as an EDID file. Choose another file."},
            {huge.fileName(),
             " is too large for an EDID file: it holds more than 64 KB, the most an EDID file may hold. Choose another file."}}) {
        SCOPED_TRACE(path.toStdString());
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        mnuLoadEDID_Click();
        // The path appears in quotes at the start of the box text.
        EXPECT_EQ(h.dialogs.Messages(), QStringList{MenuBox("\"" + path + "\"" + why, "80040007")});
        EXPECT_TRUE(sim->ReceivedLines().empty());
        ExpectCleanEnd();
    }

    // Cancel in the file dialog: no box and no line either.
    h.dialogs.Clear();
    // An empty path is the dialog's cancel: no box is expected, so no OK is queued.
    h.dialogs.AnswerOpen(QString());
    mnuLoadEDID_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());
    EXPECT_TRUE(sim->ReceivedLines().empty());
}

} // namespace

namespace {

TEST_F(EdidTest, AProjectWindowReadsTheEdidButTakesNoImage) {
    // The hook makes the New Project menu create a project window.
    Services().newProjectWindow = [] { return new frmZR4project; };
    sim = &StartBoard(kPortA, {6, 13});
    Fill([](int i) { return static_cast<std::uint8_t>(i); });
    main->mnuNewProject_Click();
    auto* project = qobject_cast<frmZR4project*>(main->ActiveForm());
    ASSERT_NE(project, nullptr);
    // Choosing the port and checking the connection box opens the link; the assertion proves the
    // port is open before reading.
    project->PortList1->Port(kPortA);
    project->cwbComm->setChecked(true);
    ASSERT_TRUE(MSComm(project->Link().CommNumber()).PortOpen());
    h.dialogs.Clear();

    const QString path = h.Path("project.hex");
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
    mnuReadEDID_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kRead});
    // The read from a project window writes a hex file holding 128 bytes, the same as from a
    // connection window.
    EXPECT_EQ(ReadEdidHex(Read(path)).size(), 128u);

    h.dialogs.Clear();
    h.dialogs.Answer(MsgAnswer::OK);
    // Only one box is expected: the FPGA update turns the project window away before doing
    // anything.
    mnuFPGA_Click();
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{
            "Update FPGA works on a connection window.  Open a connection window to the board and try again."});
    // Every queued answer was used, and the busy pointer is not left on after the refusal.
    EXPECT_TRUE(h.dialogs.AllAnswered());
    EXPECT_FALSE(BusyPointerShown());
}

} // namespace
