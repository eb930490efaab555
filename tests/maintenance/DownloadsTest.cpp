/*
 * These tests run the maintenance menu's font and FPGA downloads, and the FPGA speed dialog,
 * against a simulated board. Each test connects a simulator through the fixture, queues answers
 * for the message and file dialogs in h.dialogs, and runs the menu command. It then checks the
 * boxes shown, the lines and bytes the board received, and that the port and window end clean.
 * Faults injected into the simulator and the replacement clocks (ConditionClock, PauseClock) force
 * timeouts and record pauses without waiting in real time. Tests that loop over cases close their
 * windows and clear the boards after each case, so every case starts from a new connection.
 */
#include "MaintenanceFixture.h"

#include "engine/FontTable.h"
#include "maintenance/EdidCommands.h"
#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/frmFPGAspeed.h"
#include "platform/BusyPointer.h"
#include "platform/InstrumentControls.h"

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

using namespace zr4;
using namespace zr4::test;

namespace {

const QString kFontOk = "Font load successful!  Cycle power to use the new font.";
// The failure box carries its error number through MenuBox, so comparisons check the text and the
// number together.
const QString kFontFailed = MenuBox("There was a problem with the font load.  Please try again.", "80040001");

// rfind with position 0 is a prefix test. Status queries such as "ZR4 Status?" are dropped,
// leaving only download announcements like "EEBLAST WRITE FONT 4608" and "FPGA WRITE 300".
std::vector<std::string> Announcements(const zr4sim::Simulator& sim) {
    std::vector<std::string> out;
    for (const auto& line : sim.ReceivedLines())
        if (line.rfind("ZR4 ", 0) != 0)
            out.push_back(line);
    return out;
}

// A failed write shows up only as a non-fatal expectation; the path is returned either way, so a
// later step reports its own failure.
QString WriteBytes(UiHarness& h, const QString& name, const std::vector<std::uint8_t>& bytes) {
    QString error;
    EXPECT_TRUE(WriteFileAtomically(
        h.Path(name),
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
        &error));
    return h.Path(name);
}

// With no board connected, the items stay enabled but each one must show only the not-connected
// box. A transcript of one entry means no file dialog was opened, and no busy pointer may be left
// showing.
TEST_F(MaintenanceTest, EveryBoardCommandFromTheMenuStopsAtAClosedPort) {
    RegisterMaintenanceCommands(Services());
    window = NewWindow(kPortA); // never connected
    main->mnuMaintenance_Click();
    for (QAction* item : {main->mnuFontDownload, main->mnuFPGA, main->mnuLoadEDID, main->mnuReadEDID}) {
        SCOPED_TRACE(item->text().toStdString());
        ASSERT_TRUE(item->isEnabled());
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        item->trigger();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{kNotConnected});
        EXPECT_EQ(h.dialogs.Transcript().size(), 1u) << "no file dialog";
        EXPECT_FALSE(BusyPointerShown());
    }
    EXPECT_TRUE(main->mnuFPGAspeed->isEnabled());
}

TEST_F(MaintenanceTest, FontDownloadSendsTheFontAndHandsThePortBack) {
    Connect();
    h.dialogs.Answer(MsgAnswer::OK);
    // Window events run during the transfer; the windows it works on stay open meanwhile.
    bool closeTried = false;
    // The zero-delay timer fires while the transfer runs the event loop. Both close attempts must
    // be ignored: the main window stays visible and its child list still holds the board window.
    QTimer::singleShot(0, [&] {
        closeTried = true;
        Sub(window)->close();
        main->close();
    });
    mnuFontDownload_Click();

    EXPECT_TRUE(closeTried);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->ChildForms(), QList<QWidget*>{window});
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kFontOk});
    EXPECT_EQ(Announcements(*sim), std::vector<std::string>{"EEBLAST WRITE FONT 4608"});
    EXPECT_TRUE(sim->downloads().FontComplete());
    // The board must end up holding exactly the program's font table, byte for byte.
    EXPECT_EQ(sim->downloads().FontBytes(), FontTableBytes());
    ExpectCleanEnd();
    ExpectBoardAnswers();
}

TEST_F(MaintenanceTest, AnyPieceBeginningWithAAcknowledgesAFontByte) {
    Connect();
    // The board answers each byte with "ab". The font still loads, so the program accepts any
    // answer whose first character is "a".
    sim->downloads().SetFontAck("ab");
    h.dialogs.Answer(MsgAnswer::OK);
    mnuFontDownload_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kFontOk});
    EXPECT_TRUE(sim->downloads().FontComplete());
    ExpectCleanEnd();
}

TEST_F(MaintenanceTest, FontDownloadWithoutAnAcknowledgementFailsAndGivesThePortBack) {
    struct Case {
        const char* name;
        std::string ack;       // what the board answers a byte with
        // 99999 lies past the end of the font; the guard further down uses it to mean no dropped
        // acknowledgement.
        std::size_t dropAt;    // the byte whose acknowledgement is lost (none past the end)
        std::size_t bytesSent; // how many bytes reached the board
    };
    const std::vector<Case> cases = {
        {"lost in the middle", "a", 100, 101},
        {"first byte unanswered", "a", 0, 1},
        {"a piece beginning with another byte", "ba", 99999, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        zr4sim::Simulator& board = Connect();
        board.downloads().SetFontAck(c.ack);
        if (c.dropAt < 99999)
            board.InjectFault(
                zr4sim::Fault::Make(zr4sim::FaultKind::DropAck, "EEBLAST", 0, std::to_string(c.dropAt)));
        // The wait for the missing acknowledgement times out as soon as the board has let it pass.
        ConditionClock late([&] {
            // The dropped-acknowledgement cases trigger when a drop occurs. The "ba" case drops
            // nothing, so it triggers once the expected number of bytes has reached the board.
            return board.downloads().AcksDropped() > 0 ||
                   (c.ack != "a" && board.downloads().FontBytes().size() >= c.bytesSent);
        });
        SetClock(&late);
        h.dialogs.Answer(MsgAnswer::OK);
        mnuFontDownload_Click();
        // The fixture clock is put back before the checks, so their waits do not run on the
        // condition clock.
        SetClock(&clock);

        EXPECT_EQ(h.dialogs.Messages(), QStringList{kFontFailed});
        EXPECT_EQ(board.downloads().FontBytes().size(), c.bytesSent);
        ExpectCleanEnd();
        board.SetByteSink(nullptr); // the board gave up on the rest of the font
        ExpectBoardAnswers();
        CloseWindows();
        boards.clear();
    }
}

TEST_F(MaintenanceTest, FontDownloadEndsQuietlyAfterTheAnnouncementTimesOut) {
    // The expected timeout box shows the EEBLAST announcement goes unanswered, and not one font
    // byte may follow it.
    Connect({6, 13}, "EEBLAST");
    h.dialogs.Answer(MsgAnswer::OK);
    mnuFontDownload_Click();
    EXPECT_EQ(h.dialogs.Messages(), QStringList{kCommTimeout});
    EXPECT_TRUE(sim->downloads().FontBytes().empty());
    ExpectCleanEnd();
}

// A board that refuses the announcement is not in byte mode: nothing more is sent, and nothing
// is reported as loaded.
TEST_F(MaintenanceTest, ARefusedAnnouncementSendsNoByte) {
    ProgramState().FPGADownloadSpeed = 15;
    const QString image = WriteBytes(h, "image.rpd", std::vector<std::uint8_t>(300, 0x42));
    struct Case {
        const char* name;
        zr4sim::Firmware firmware;
        std::string announcement;
    };
    for (const Case& c : std::vector<Case>{{"font", {6, 13}, "EEBLAST WRITE FONT 4608"},
                                           {"paced FPGA", {6, 13}, "FPGA WRITE 300"},
                                           {"FPGA with handshakes", {6, 25}, "FPGA WRITE 300"}}) {
        SCOPED_TRACE(c.name);
        zr4sim::Simulator& board = Connect(c.firmware);
        board.InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, c.announcement));
        // The byte count before the command isolates what this case sends. The difference must be
        // the announcement plus a single terminating byte: "FPGA WRITE 300" gives 14 + 1 = 15.
        const std::uint64_t before = board.BytesIn();
        if (c.announcement.rfind("FPGA", 0) == 0) {
            h.dialogs.AnswerOpen(image).Answer(MsgAnswer::OK);
            mnuFPGA_Click();
        } else {
            h.dialogs.Answer(MsgAnswer::OK);
            mnuFontDownload_Click();
        }
        EXPECT_EQ(h.dialogs.Messages(), QStringList{MenuBox("Unexpected Response:  ERROR", "80040005")});
        EXPECT_EQ(board.ReceivedLines(), std::vector<std::string>{c.announcement});
        EXPECT_EQ(board.BytesIn() - before, c.announcement.size() + 1) << "not a byte after the announcement";
        ExpectCleanEnd();
        ExpectBoardAnswers();
        CloseWindows();
        boards.clear();
        h.dialogs.Clear();
    }
}

TEST(FpgaImage, BitsAreReversedAndTrailingFillIsDropped) {
    // ReverseBits mirrors the bit order. For example, 0x12 = 00010010 becomes 01001000 = 0x48,
    // while palindromes such as 0xA5 and 0xFF are unchanged.
    for (auto [in, out] : std::vector<std::pair<int, int>>{
             {0x01, 0x80}, {0xA5, 0xA5}, {0x0F, 0xF0}, {0x00, 0x00}, {0x12, 0x48}, {0xFF, 0xFF}})
        EXPECT_EQ(ReverseBits(static_cast<std::uint8_t>(in)), out) << in;

    std::vector<std::uint8_t> file(1000, 0x01);
    file[500] = 0xFF; // inside the image: sent
    file[989] = 0x00;
    // Only the trailing run of 0xFF is dropped. The 0x00 at index 989 ends the image at 990 bytes,
    // the 0xFF at index 500 is kept, and a file made only of 0xFF leaves an empty image.
    std::fill(file.begin() + 990, file.end(), 0xFF);
    const auto image = PrepareFpgaImage(file);
    ASSERT_EQ(image.size(), 990u);
    EXPECT_EQ(image[0], 0x80);
    EXPECT_EQ(image[500], 0xFF);
    EXPECT_EQ(image[989], 0x00);
    EXPECT_TRUE(PrepareFpgaImage(std::vector<std::uint8_t>(7, 0xFF)).empty());
}

TEST(FpgaImage, FirmwareDecidesHandshakeAndRefusal) {
    struct Case {
        const char* fwConfig;
        const char* fwRev;
        bool handshake;
    };
    // FWRev is read as hex, as the comments show: "18" is 24 and "19" is 25. Versions 6.25 and up,
    // 4.13 and up, and 5.x use the handshake; 6.24, 4.12, 6.0 and 3.0 do not.
    for (const Case& c : std::vector<Case>{{"6", "18", false}, // 6.24
                                           {"6", "19", true},  // 6.25
                                           {"5", "0", true},
                                           {"4", "C", false}, // 4.12
                                           {"4", "D", true},  // 4.13
                                           {"6", "0", false},
                                           {"3", "0", false}}) {
        clsQYModuleProperties m;
        m.FWConfig(0, c.fwConfig);
        m.FWRev(0, c.fwRev);
        EXPECT_EQ(FirmwareHasFpgaHandshake(m), c.handshake) << c.fwConfig << "." << c.fwRev;
    }

    struct Refusal {
        const char* config1;
        const char* serialHi;
        const char* serialLo;
        const char* fwConfig;
        bool allowed;
    };
    // The serial number is Config3 and Config4 read together as hex, so 00EF is 239 and 00F0 is
    // 240. With Config1 "0" or "1", serial 239 is refused and serial 240 is allowed. With Config1
    // "12", firmware 3 is allowed and firmware 2 is refused, and all-default fields are refused.
    for (const Refusal& r : std::vector<Refusal>{{"0", "00", "EF", "3", false}, // serial 239
                                                 {"1", "00", "EF", "6", false},
                                                 {"1", "00", "F0", "3", true}, // serial 240
                                                 {"12", "00", "05", "3", true},
                                                 {"12", "00", "05", "2", false},
                                                 {"0", "0", "0", "0", false}}) { // defaults
        clsQYModuleProperties m;
        m.Config1(0, r.config1);
        m.Config3(0, r.serialHi);
        m.Config4(0, r.serialLo);
        m.FWConfig(0, r.fwConfig);
        EXPECT_EQ(FpgaUpdateAllowed(m), r.allowed)
            << r.config1 << " " << r.serialHi << r.serialLo << " " << r.fwConfig;
    }
}

TEST_F(MaintenanceTest, FpgaDownloadSendsThePreparedImageAndReportsTheNewVersion) {
    struct Case {
        const char* name;
        zr4sim::Firmware firmware;
        std::pair<const char*, const char*> after; // the version the board reports afterwards
        std::vector<std::size_t> handshakes;
        QString message;
    };
    const QString same =
        "  This is the same version number as the previous version.  If you were trying to load a "
        "new version, please try the update again.";
    // The version pair is read as hex: "1A" becomes 3.26 and "FF","0" becomes 255.0. FF.FF counts
    // as an invalid read-back. The handshake cases expect acknowledgements at positions 128, 256
    // and 299 of the 300 bytes; paced firmware expects none.
    const std::vector<Case> cases = {
        {"handshake", {6, 25}, {"4", "2"}, {128, 256, 299}, "FPGA updated.  Version number:  4.2"},
        {"paced, same version", {6, 13}, {"3", "1A"}, {}, "FPGA updated.  Version number:  3.26" + same},
        {"paced, broken image",
         {6, 0},
         {"FF", "FF"},
         {},
         "FPGA load failed:  An invalid FPGA version was read back.  Please try again."},
        {"version 255.0", {6, 30}, {"FF", "0"}, {128, 256, 299}, "FPGA updated.  Version number:  255.0"},
    };
    std::vector<std::uint8_t> file(310);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::fill(file.begin() + 300, file.end(), 0xFF);
    const QString path = WriteBytes(h, "image.rpd", file);
    ProgramState().FPGADownloadSpeed = 15;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr4sim::Simulator& board = Connect(c.firmware);
        board.downloads().SetFpgaVersionAfter(c.after.first, c.after.second);
        h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        mnuFPGA_Click();

        EXPECT_EQ(h.dialogs.Messages(), QStringList{c.message});
        ASSERT_FALSE(h.dialogs.Transcript().empty());
        const auto& open = h.dialogs.Transcript().front().request;
        EXPECT_EQ(open.title, "Open FPGA File");
        EXPECT_EQ(open.filter, "FPGA File (*.rpd)|*.rpd");
        EXPECT_EQ(open.defaultExt, "rpd");
        EXPECT_EQ(Announcements(board), std::vector<std::string>{"FPGA WRITE 300"});
        EXPECT_EQ(board.downloads().FpgaBytes(),
                  PrepareFpgaImage(std::vector<std::uint8_t>(file.begin(), file.end())));
        EXPECT_EQ(board.downloads().AckedAt(), c.handshakes);
        // The status is queried once more after the load, and the new version in the box comes
        // from that read.
        EXPECT_EQ(board.ReceivedLines().back(), "ZR4 Status?") << "the status is read again";
        ExpectCleanEnd();
        CloseWindows();
        boards.clear();
    }
}

// Real time; records the pauses the program asks for.
class PauseClock : public Clock {
  public:
    PauseClock() { timer_.start(); }
    std::int64_t Ms() override { return timer_.elapsed(); }
    void Sleep(std::int64_t ms) override { pauses.push_back(ms); }
    std::vector<std::int64_t> pauses;

  private:
    QElapsedTimer timer_;
};

TEST_F(MaintenanceTest, PacedFpgaDownloadPausesAfterEverySpeedBytesFromTheFirst) {
    struct Case {
        zr4sim::Firmware firmware;
        std::int16_t speed;
        std::size_t pauses; // of 1 ms, for 300 bytes
    };
    const QString path = WriteBytes(h, "image.rpd", std::vector<std::uint8_t>(300, 0x42));
    // Pauses fall before byte 0 and then after every speed bytes, giving ceil(300 / speed) of
    // them. That is 20 for 15, 43 for 7, 300 for 1, 2 for 299 and 1 for 300. A negative stored
    // speed falls back to 15, and handshake firmware makes no 1 ms pauses.
    for (const Case& c : std::vector<Case>{{{6, 13}, 15, 20}, // after 0, 15, ..., 285
                                           {{6, 13}, 7, 43},
                                           {{6, 13}, 1, 300},
                                           {{6, 13}, 299, 2},
                                           {{6, 13}, 300, 1},
                                           {{6, 13}, -3, 20},   // a broken stored speed: the dialog's 15
                                           {{6, 25}, 15, 0}}) { // handshake: the board sets the pace
        SCOPED_TRACE(std::to_string(c.speed) + " on " + std::to_string(c.firmware.minor));
        zr4sim::Simulator& board = Connect(c.firmware);
        ProgramState().FPGADownloadSpeed = c.speed;
        PauseClock pacing;
        SetClock(&pacing);
        h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        mnuFPGA_Click();
        SetClock(&clock);
        // Only the 1 ms pauses are counted, because the pauses for reopening the port and reading
        // the status are also recorded.
        EXPECT_EQ(std::count(pacing.pauses.begin(), pacing.pauses.end(), 1), static_cast<long>(c.pauses));
        ASSERT_GE(pacing.pauses.size(), 2u);
        EXPECT_EQ(std::vector<std::int64_t>(pacing.pauses.end() - 2, pacing.pauses.end()),
                  (std::vector<std::int64_t>{100, 1000}))
            << "the port is reopened after 100 ms and the status read a second later";
        EXPECT_EQ(board.downloads().FpgaBytes().size(), 300u);
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages().front().startsWith("FPGA updated.  Version number:  "))
            << h.dialogs.Messages().front().toStdString();
        ExpectCleanEnd();
        if (HasFailure())
            ADD_FAILURE() << "what the board saw:\n" << TranscriptText(board);
        CloseWindows();
        boards.clear();
        h.dialogs.Clear();
    }
}

TEST_F(MaintenanceTest, FpgaDownloadFailuresLeaveTheWindowAsItWas) {
    ProgramState().FPGADownloadSpeed = 15;
    const QString empty = WriteBytes(h, "empty.rpd", {});
    const QString image = WriteBytes(h, "image.rpd", std::vector<std::uint8_t>(400, 0x3C));
    const QString noData = MenuBox("File contains no information.", "80040006");

    Connect({6, 25});
    // An empty file, twice: the first attempt leaves nothing open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(empty).Answer(MsgAnswer::OK);
        mnuFPGA_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{noData});
        ExpectCleanEnd();
    }
    // Neither empty-file attempt may put a single line on the board.
    EXPECT_TRUE(sim->ReceivedLines().empty());

    // A pipe or a device would never end, and an image far larger than any of the board's would
    // only exhaust memory: none is read nor announced.
    const QString pipe = h.Path("pipe.rpd");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile huge(h.Path("huge.rpd"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(kFpgaImageKind.maxBytes + 1)); // sparse: costs no disk
    huge.close();
    for (const auto& [path, why] : std::vector<std::pair<QString, QString>>{
             {pipe,
              " is not a regular file (it is a folder, a device or a pipe) and cannot be read as an FPGA "
              "image. Choose another file."},
             {"/dev/zero",
              " is not a regular file (it is a folder, a device or a pipe) and cannot be read as an "
              "FPGA image. Choose another file."},
             {huge.fileName(),
              " is too large for an FPGA image: it holds more than 64 MB, the most an FPGA image "
              "may hold. Choose another file."}}) {
        SCOPED_TRACE(path.toStdString());
        h.dialogs.Clear();
        h.dialogs.AnswerOpen(path).Answer(MsgAnswer::OK);
        mnuFPGA_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{MenuBox("\"" + path + "\"" + why, "80040006")});
        EXPECT_TRUE(sim->ReceivedLines().empty());
        ExpectCleanEnd();
    }

    // Cancel in the file dialog: nothing at all.
    h.dialogs.Clear();
    // An empty path is the open dialog's cancel; the command must then show nothing.
    h.dialogs.AnswerOpen(QString());
    mnuFPGA_Click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty());

    // The board stops answering after the first block.
    h.dialogs.Clear();
    // The acknowledgement for byte 256 is dropped. As with the font, the dropped byte still
    // arrives, so 257 bytes reach the board.
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::DropAck, "FPGA WRITE", 0, "256"));
    zr4sim::Simulator& board = *sim;
    ConditionClock late([&] { return board.downloads().AcksDropped() > 0; });
    SetClock(&late);
    h.dialogs.AnswerOpen(image).Answer(MsgAnswer::OK);
    mnuFPGA_Click();
    SetClock(&clock);
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{MenuBox("There was a problem with the FPGA load.  Please try again.", "80040001")});
    EXPECT_EQ(board.downloads().FpgaBytes().size(), 257u);
    ExpectCleanEnd();
    // The sink is removed so that the bytes the board never took do not disturb the later answer
    // check.
    board.SetByteSink(nullptr);
    ExpectBoardAnswers();
}

TEST_F(MaintenanceTest, FpgaDownloadIsRefusedForAStandardBoardWithALowSerialNumber) {
    Connect();
    window->Moduleinfo.Config1(0, "01");
    window->Moduleinfo.Config3(0, "00");
    window->Moduleinfo.Config4(0, "EF");
    h.dialogs.Answer(MsgAnswer::OK);
    mnuFPGA_Click();
    EXPECT_EQ(h.dialogs.Messages(),
              QStringList{"FPGA update is not available on standard ZR4s with serial number < "
                          "240 and firmware version < 3.0."});
    EXPECT_EQ(h.dialogs.Transcript().size(), 1u);
    EXPECT_TRUE(sim->ReceivedLines().empty());
}

TEST_F(MaintenanceTest, FpgaDownloadReportsABoardStatusItCannotReadInItsErrorBox) {
    // The status fields are the board's text, stored as received; one too long for a number
    // must end in the command's error box, not escape from the menu command.
    for (const char* field : {"Config3", "FWRev", "FPGARev"}) {
        SCOPED_TRACE(field);
        Connect();
        window->Moduleinfo.Config1(0, "12");
        window->Moduleinfo.FWConfig(0, "6");
        // "123456789" is too long for the number each field is read as. The command must catch
        // that and show the "Overflow" box with error number 6, before any file dialog and before
        // any line goes to the board.
        window->Moduleinfo.Let(field, "123456789", 0);
        h.dialogs.Answer(MsgAnswer::OK);
        EXPECT_NO_THROW(mnuFPGA_Click());
        EXPECT_EQ(h.dialogs.Messages(), QStringList{MenuBox("Overflow", "6")});
        EXPECT_EQ(h.dialogs.Transcript().size(), 1u) << "no file dialog";
        EXPECT_TRUE(sim->ReceivedLines().empty());
        ExpectCleanEnd();
        CloseWindows();
        boards.clear();
    }
}

TEST_F(MaintenanceTest, SpeedDialogAsksFirstWhenNoSpeedWasEverSet) {
    const QString image = WriteBytes(h, "image.rpd", std::vector<std::uint8_t>(40, 0x11));
    Connect({6, 13});
    // A stored speed of 0 means none was ever set, so the speed dialog opens first with 15
    // proposed.
    ASSERT_EQ(ProgramState().FPGADownloadSpeed, 0);
    h.dialogs.AnswerOpen(image).Answer(MsgAnswer::OK);
    WithModals({[](QWidget* w) {
                   auto* dialog = qobject_cast<frmFPGAspeed*>(w);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->windowTitle(), "FPGA Download Speed");
                   EXPECT_EQ(dialog->cwnSpeed->Value(), 15);
                   dialog->cwnSpeed->SetValue(12.5);
                   dialog->cmdOk->click();
               }},
               [] { mnuFPGA_Click(); });
    // 12.5 lies halfway between 12 and 14's neighbour 13, and rounding half to even gives 12. The
    // same value is kept in the program state and saved under the FPGAspeed setting.
    EXPECT_EQ(ProgramState().FPGADownloadSpeed, 12) << "rounded half to even";
    EXPECT_EQ(Settings().GetNumber("FPGAspeed", -1), 12);
    EXPECT_EQ(sim->downloads().FpgaBytes().size(), 40u);
    ExpectCleanEnd();
}

TEST_F(MaintenanceTest, SpeedDialogShowsTheSpeedAndKeepsItWhenClosedWithoutOk) {
    ProgramState().FPGADownloadSpeed = 230;
    frmFPGAspeed dialog;
    EXPECT_EQ(dialog.cwnSpeed->Value(), 230);
    EXPECT_EQ(dialog.cwnSpeed->ShownText(), "230 units/sec");
    EXPECT_EQ(dialog.cwnSpeed->Minimum(), 1);
    EXPECT_EQ(dialog.cwnSpeed->Maximum(), 9999);
    EXPECT_EQ(dialog.lblVersionMsg->text(), "*If you're using firmware versions greater than 4.12, but less "
                                            "than 6.0, or firmware versions greater "
                                            "than 6.24, you may disregard this window.*");
    dialog.cwnSpeed->SetValue(40);
    // Closing without OK keeps the stored 230 and writes no setting, even though the control was
    // changed to 40.
    dialog.reject();
    EXPECT_EQ(ProgramState().FPGADownloadSpeed, 230);
    EXPECT_FALSE(Settings().Contains("FPGAspeed"));
}

} // namespace
