// The maintenance commands against a board that falls silent, refuses or drops the line: each
// failure ends in one box that says what happened, and never in a success message.

#include "MaintenanceFixture.h"

#include "Calibration.h"
#include "LunetraCtl.h"
#include "maintenance/EdidCommands.h"
#include "maintenance/EdidFiles.h"
#include "maintenance/FpgaDownload.h"
#include "maintenance/frmCalibrate.h"
#include "platform/AnsiFile.h"
#include "platform/BusyPointer.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace zr4;
using namespace zr4::test;

namespace {

QByteArray FileOf(const QString& path) {
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(ReadUserFile(path, kEdidFileKind, &bytes, &error)) << error.toStdString();
    return bytes;
}

QString Edid(const char* name) {
    return QString(ZR4_FIXTURES_DIR) + "/edid/" + name;
}

class BoardFaultsTest : public MaintenanceTest {
  protected:
    std::vector<std::uint8_t> Eeprom() {
        return sim->WithBoard(
            [](zr4sim::Board& b) { return std::vector<std::uint8_t>(b.edid.begin(), b.edid.end()); });
    }
    // The window's stated state after a lost line: released, port closed, port list free.
    void ExpectDisconnected() {
        EXPECT_FALSE(window->cwbComm->isChecked());
        EXPECT_FALSE(PortOpen(window));
        EXPECT_TRUE(window->PortList1->isEnabled());
        EXPECT_FALSE(BusyPointerShown());
        EXPECT_TRUE(main->isEnabled());
    }
};

// When the status read after the download fails, the old version is not shown as the new one:
// the box says that the update could not be confirmed, and why.
TEST_F(BoardFaultsTest, AnFpgaUpdateWhoseStatusCannotBeReadIsNotConfirmed) {
    std::vector<std::uint8_t> file(300);
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<std::uint8_t>(i * 5 + 3);
    QFile f(h.Path("image.rpd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    f.close();
    ProgramState().FPGADownloadSpeed = 15;

    struct Case {
        const char* name;
        zr4sim::FaultKind fault;
        QString reason;
    };
    const QString head = "The FPGA image was sent, but the update could not be confirmed: ";
    const std::vector<Case> cases = {
        {"silent", zr4sim::FaultKind::NoReply,
         "the board did not answer the status query within 10 seconds."},
        {"refused", zr4sim::FaultKind::ErrorReply, "the board answered the status query with \"ERROR\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr4sim::Simulator& board = Connect({6, 25});
        board.downloads().SetFpgaVersionAfter("4", "2");
        board.InjectFault(zr4sim::Fault::Make(c.fault, "ZR4 Status?"));
        if (c.fault == zr4sim::FaultKind::NoReply)
            clock.ArmWhenReceived(board, "ZR4 Status?");
        h.dialogs.AnswerOpen(f.fileName()).Answer(MsgAnswer::OK);
        mnuFPGA_Click();
        clock.armed = false;
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(head + c.reason))
            << h.dialogs.Messages()[0].toStdString();
        EXPECT_FALSE(h.dialogs.Messages()[0].contains("FPGA updated"));
        ExpectCleanEnd();
        CloseWindows();
        boards.clear();
    }
}

// Real EDIDs, as published hex dumps and as Intel HEX written by objcopy, load byte for byte
// and read back (the first block, which Read EDID takes) into files that hold the same bytes.
TEST_F(BoardFaultsTest, RealEdidFilesLoadAndReadBack) {
    for (const char* name :
         {"analog-128.txt", "analog-128.hex", "digital-cta-256.txt", "digital-cta-256.hex"}) {
        SCOPED_TRACE(name);
        Connect();
        const std::string text = FileOf(Edid(name)).toStdString();
        const std::vector<std::uint8_t> bytes =
            EdidFormatOf(name) == EdidFormat::Hex ? ReadEdidHex(text) : ReadEdidText(text);
        ASSERT_TRUE(bytes.size() == 128 || bytes.size() == 256);
        h.dialogs.AnswerOpen(Edid(name)).Answer(MsgAnswer::OK);
        mnuLoadEDID_Click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{"EDID loaded successfullly!"});
        const std::vector<std::uint8_t> eeprom = Eeprom();
        EXPECT_EQ(std::vector<std::uint8_t>(eeprom.begin(),
                                            eeprom.begin() + static_cast<std::ptrdiff_t>(bytes.size())),
                  bytes);

        for (const char* out : {"back.txt", "back.hex"}) {
            h.dialogs.Clear();
            h.dialogs.AnswerSave(h.Path(out)).Answer(MsgAnswer::OK);
            mnuReadEDID_Click();
            EXPECT_EQ(h.dialogs.Messages(), QStringList{"EDID read successfully!"});
            const std::string back = FileOf(h.Path(out)).toStdString();
            const std::vector<std::uint8_t> read =
                EdidFormatOf(out) == EdidFormat::Hex ? ReadEdidHex(back) : ReadEdidText(back);
            EXPECT_EQ(read, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 128)) << out;
        }
        ExpectCleanEnd();
        CloseWindows();
        boards.clear();
    }
}

// A HEX file whose data lie beyond the EEPROM, or that holds no byte of it, is refused before a
// single board command: the EEPROM keeps what it held.
TEST_F(BoardFaultsTest, AnEdidFileBeyondTheEepromTouchesNothing) {
    Connect();
    const std::vector<std::uint8_t> before = Eeprom();
    struct Case {
        const char* name;
        const char* content;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"high.hex", ":020100000A0BE8\r\n:00000001FF\r\n", "line 1 holds bytes at addresses 0100 to 0101"},
        {"empty.hex", ":00000001FF\r\n", "it holds no data record with bytes for the EEPROM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        sim->ClearTranscript();
        h.dialogs.AnswerOpen(WriteFile(c.name, c.content)).Answer(MsgAnswer::OK);
        mnuLoadEDID_Click();
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(QString("The EDID file is not valid: ") + c.why))
            << h.dialogs.Messages()[0].toStdString();
        EXPECT_TRUE(sim->ReceivedLines().empty());
        EXPECT_EQ(Eeprom(), before);
        ExpectCleanEnd();
    }
}

// A line lost during an EDID command is one box: no second one about the closed port, and the
// connect button is released.
TEST_F(BoardFaultsTest, ALineLostDuringAnEdidCommandIsOneBox) {
    Connect();
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "ZR4 WIC A0 5"));
    const QString path = WriteFile("old.txt", "old");
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
    mnuReadEDID_Click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_TRUE(h.dialogs.Messages()[0].startsWith("The connection to port 9 ("))
        << h.dialogs.Messages()[0].toStdString();
    // The command's own error box says it, as it says every failure of the command.
    EXPECT_TRUE(
        h.dialogs.Messages()[0].endsWith(") was lost; the window is now disconnected. Check the cable, then "
                                         "connect again.\r\rError number = 0x1F54"))
        << h.dialogs.Messages()[0].toStdString();
    EXPECT_EQ(FileOf(path), "old");
    ExpectDisconnected();
    EXPECT_TRUE(h.dialogs.AllAnswered());
}

class CalibrationFaultsTest : public BoardFaultsTest {
  protected:
    void TearDown() override {
        LunetraCtl::SetMessageHandler(nullptr);
        BoardFaultsTest::TearDown();
    }
    std::unique_ptr<frmCalibrate> Open() {
        auto dialog = std::make_unique<frmCalibrate>(window, main.get());
        dialog->Form_Load();
        return dialog;
    }
};

// Set refuses what the two configuration fields cannot carry instead of cutting it to a byte.
TEST_F(CalibrationFaultsTest, SetRefusesASerialOrRevisionTheBoardCannotHold) {
    Connect();
    auto d = Open();
    struct Case {
        const char* serial;
        const char* rev;
        const char* box; // nullptr: accepted
    };
    const char* kSerial =
        "The serial number must be a whole number from 0 to 65535. Nothing was sent to the board.";
    const char* kRev = "The revision must be one letter from A to O. Nothing was sent to the board.";
    const std::vector<Case> cases = {
        {"70000", "A", kSerial}, {"65536", "A", kSerial}, {"-1", "A", kSerial},    {"12.5", "A", kSerial},
        {"500", "1", kRev},      {"500", "P", kRev},      {"65535", "o", nullptr}, {"0", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " " + c.rev);
        h.dialogs.Clear();
        sim->ClearTranscript();
        d->txtSerialNum->setText(c.serial);
        d->txtRev->setText(c.rev);
        if (c.box)
            h.dialogs.Answer(MsgAnswer::OK);
        d->cmdSet->click();
        if (c.box) {
            EXPECT_EQ(h.dialogs.Messages(), QStringList{c.box});
            EXPECT_TRUE(sim->ReceivedLines().empty());
        } else {
            EXPECT_TRUE(h.dialogs.Messages().isEmpty());
            ASSERT_EQ(sim->ReceivedLines().size(), 1u);
            EXPECT_EQ(sim->ReceivedLines()[0].rfind("ZR4 CFG ", 0), 0u);
        }
    }
    EXPECT_EQ(window->Moduleinfo.Config3(0) + window->Moduleinfo.Config4(0), "0000");
}

// Set answered after its time: the box does not say what the board did, and the text file
// writes the identity the board reports, whether it took the bytes late or refused them late,
// and whether the file is produced in the same dialog or in one opened again after a close.
TEST_F(CalibrationFaultsTest, AfterALateAnswerToSetTheIdentityIsWhatTheBoardSays) {
    struct Case {
        const char* name;
        const char* lateReply; // "": the board took the line
        const char* fileLine;
        bool reopen; // the dialog is closed after Set and opened again
    };
    const std::vector<Case> cases = {
        {"taken late", "", "ZR4 CFG 22 22 01 F4", false},
        {"refused late", "ERROR 9", "ZR4 CFG 11 22 A5 3C", false},
        {"taken late, the dialog opened again", "", "ZR4 CFG 22 22 01 F4", true},
        {"refused late, the dialog opened again", "ERROR 9", "ZR4 CFG 11 22 A5 3C", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        auto d = Open();
        d->optBoardType[2]->setChecked(true);
        d->txtRev->setText("B");
        d->txtSerialNum->setText("500");
        sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 CFG", 0, c.lateReply));
        clock.ArmWhenReceived(*sim, "ZR4 CFG");
        h.dialogs.Answer(MsgAnswer::OK);
        d->cmdSet->click();
        clock.armed = false;
        EXPECT_EQ(h.dialogs.Messages(),
                  QStringList{"The board did not answer within 5 seconds: whether it took "
                              "the serial number and revision is not known."});
        if (c.reopen) {
            d.reset();
            d = Open();
        }

        h.dialogs.Clear();
        sim->ClearTranscript();
        const QString path = h.Path("cal.txt");
        h.dialogs.AnswerSave(path);
        if (*c.lateReply)
            h.dialogs.Answer(MsgAnswer::OK); // the late refusal, said as its own line's
        d->cmdProduceText->click();
        EXPECT_EQ(h.dialogs.Messages().size(), *c.lateReply ? 1 : 0)
            << h.dialogs.Messages().join(" | ").toStdString();
        if (*c.lateReply)
            EXPECT_TRUE(!h.dialogs.Messages().isEmpty() && h.dialogs.Messages()[0].contains("ZR4 CFG") &&
                        h.dialogs.Messages()[0].contains(c.lateReply));
        const QString file = QString::fromLatin1(FileOf(path));
        EXPECT_TRUE(file.contains(QString("\r\n") + c.fileLine + "\r\n")) << file.toStdString();
        const clsQYModuleProperties& m = window->Moduleinfo;
        EXPECT_EQ("ZR4 CFG " + m.Config1(0) + " " + m.Config2(0) + " " + m.Config3(0) + " " + m.Config4(0),
                  c.fileLine)
            << "the window holds what the board reported";
        ASSERT_FALSE(sim->ReceivedLines().empty());
        EXPECT_EQ(sim->ReceivedLines()[0], "ZR4 Status?");

        // Once the board has said, the module holds what it holds: the next file asks no more.
        sim->ClearTranscript();
        h.dialogs.AnswerSave(path);
        d->cmdProduceText->click();
        EXPECT_TRUE(h.dialogs.AllAnswered());
        ASSERT_EQ(sim->ReceivedLines().size(), 24u);
        EXPECT_EQ(sim->ReceivedLines()[0], "ZR4 RGA 00 5B");
        CloseWindows();
        boards.clear();
        h.dialogs.Clear();
    }

    // The board does not say what it holds: no file is written, and the next file asks again.
    Connect();
    auto d = Open();
    d->optBoardType[2]->setChecked(true);
    d->txtRev->setText("B");
    d->txtSerialNum->setText("500");
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::HeldReply, "ZR4 CFG"));
    clock.ArmWhenReceived(*sim, "ZR4 CFG");
    h.dialogs.Answer(MsgAnswer::OK);
    d->cmdSet->click();
    clock.armed = false;
    h.dialogs.Clear();
    sim->ClearTranscript();
    const QString path = WriteFile("kept.txt", "old calibration");
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::ErrorReply, "ZR4 Status?"));
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
    d->cmdProduceText->click();
    EXPECT_EQ(
        h.dialogs.Messages(),
        QStringList{"The text file was not written: the board's serial number and revision are not known "
                    "(the board answered its status query with \"ERROR\").\r\n\r\nAny earlier file of "
                    "that name is unchanged."});
    EXPECT_EQ(FileOf(path), "old calibration");
    EXPECT_EQ(sim->ReceivedLines(), std::vector<std::string>{"ZR4 Status?"});
    h.dialogs.Clear();
    h.dialogs.AnswerSave(path);
    d->cmdProduceText->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    EXPECT_TRUE(QString::fromLatin1(FileOf(path)).contains("\r\nZR4 CFG 22 22 01 F4\r\n"));
}

// A Set the board answered is what the board holds from then on: a load that ends early puts
// the board's status back into the window, and that status holds the bytes of the Set, not the
// ones the connect read before it; the next text file writes them.
TEST_F(CalibrationFaultsTest, AnAnsweredSetStaysTheIdentityAfterALoadThatEndsEarly) {
    Connect();
    auto d = Open();
    d->optBoardType[2]->setChecked(true);
    d->txtRev->setText("B");
    d->txtSerialNum->setText("500");
    d->cmdSet->click();
    EXPECT_TRUE(h.dialogs.Messages().isEmpty()) << h.dialogs.Messages().join(" | ").toStdString();
    d.reset();

    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::NoReply, "ZR4 ICA?"));
    clock.ArmWhenReceived(*sim, "ZR4 ICA?");
    h.dialogs.Answer(MsgAnswer::OK);
    EXPECT_FALSE(window->LoadFromMixer(0));
    clock.armed = false;
    const clsQYModuleProperties& m = window->Moduleinfo;
    EXPECT_EQ("ZR4 CFG " + m.Config1(0) + " " + m.Config2(0) + " " + m.Config3(0) + " " + m.Config4(0),
              "ZR4 CFG 22 22 01 F4");

    h.dialogs.Clear();
    const QString path = h.Path("cal.txt");
    d = Open();
    h.dialogs.AnswerSave(path);
    d->cmdProduceText->click();
    EXPECT_TRUE(h.dialogs.AllAnswered());
    EXPECT_TRUE(QString::fromLatin1(FileOf(path)).contains("\r\nZR4 CFG 22 22 01 F4\r\n"));
}

// A failed register read stops the text file: the old file stays, and the box says which
// register failed and why.
TEST_F(CalibrationFaultsTest, TheTextFileStopsAtTheFirstFailedRead) {
    Connect();
    auto d = Open();
    const QString path = WriteFile("cal.txt", "old calibration");
    struct Case {
        const char* name;
        zr4sim::FaultKind fault;
        const char* why;
        int read; // which read of the pair gets the fault
    };
    const std::vector<Case> cases = {
        {"silent", zr4sim::FaultKind::NoReply, "the board did not answer within 5 seconds", 2},
        {"refused", zr4sim::FaultKind::ErrorReply, "the board answered \"ERROR\"", 2},
        {"garbage", zr4sim::FaultKind::Garbage, "the board answered", 2},
        // Only the second reply counts, but a time-out leaves the line in doubt.
        {"first read silent", zr4sim::FaultKind::NoReply, "the board did not answer within 5 seconds", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.dialogs.Clear();
        sim->ClearTranscript();
        // The second read of register 5F is the one that counts.
        if (c.read == 2)
            sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::LateReply, "RGA 00 5F", 0));
        sim->InjectFault(zr4sim::Fault::Make(c.fault, "RGA 00 5F"));
        if (c.fault == zr4sim::FaultKind::NoReply) {
            auto reads = std::make_shared<int>(0);
            sim->OnTranscript([this, reads, &c](const zr4sim::TranscriptEntry& e) {
                if (e.dir == zr4sim::TranscriptEntry::Dir::In &&
                    e.bytes.find("RGA 00 5F") != std::string::npos && ++*reads == c.read)
                    clock.armed = true;
            });
        }
        h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
        d->cmdProduceText->click();
        clock.armed = false;
        sim->OnTranscript(nullptr);
        ASSERT_EQ(h.dialogs.Messages().size(), 1);
        EXPECT_TRUE(h.dialogs.Messages()[0].startsWith(
            QString(
                "The text file was not written: reading calibration register 00 5F of channel A failed (") +
            c.why))
            << h.dialogs.Messages()[0].toStdString();
        // The board's bytes are shown without control characters.
        const QString box = QString(h.dialogs.Messages()[0]).remove("\r\n");
        for (const QChar ch : box)
            EXPECT_FALSE(ch.unicode() < 0x20 || ch.unicode() == 0x7F) << int(ch.unicode());
        EXPECT_EQ(FileOf(path), "old calibration");
        const std::vector<std::string> wire = sim->ReceivedLines();
        ASSERT_FALSE(wire.empty());
        EXPECT_EQ(wire.back(), "ZR4 RGA 00 5F") << "nothing is read after the failed register";
        EXPECT_EQ(d->cursor().shape(), Qt::ArrowCursor);
    }
}

// The text file needs the board: a line lost while its registers are read, and a window that
// is not connected, each end in one box that says no file was written; an older file stays.
TEST_F(CalibrationFaultsTest, WithoutTheBoardTheTextFileSaysNoFileWasWritten) {
    Connect();
    auto d = Open();
    const QString path = WriteFile("cal.txt", "old calibration");
    sim->InjectFault(zr4sim::Fault::Make(zr4sim::FaultKind::CloseMidReply, "RGA 00 60"));
    h.dialogs.AnswerSave(path).Answer(MsgAnswer::OK);
    d->cmdProduceText->click();
    ASSERT_EQ(h.dialogs.Messages().size(), 1) << h.dialogs.Messages().join(" | ").toStdString();
    const QString lost = h.dialogs.Messages()[0];
    EXPECT_TRUE(lost.startsWith("The connection to port 9 (")) << lost.toStdString();
    EXPECT_TRUE(lost.endsWith(") was lost; the window is now disconnected. Check the cable, then connect "
                              "again.  No text file was written; any earlier file of that name is "
                              "unchanged.\r\rError number = 0x1F54"))
        << lost.toStdString();
    EXPECT_EQ(FileOf(path), "old calibration");
    ExpectDisconnected();
    EXPECT_FALSE(d->LunetraCtl1->cmdOffset1Start->isEnabled());
    EXPECT_FALSE(d->cmdSet->isEnabled());

    // Pressed again on the window that is no longer connected, and on a dialog opened there:
    // the box before any file is chosen. The button stays usable, as Close does.
    const QString noBoard = "The ZR4 board is not connected.  No text file was written: it holds the "
                            "board's calibration registers.  Connect to the board, then produce the file "
                            "again.";
    for (int opened = 0; opened < 2; ++opened) {
        SCOPED_TRACE(opened ? "dialog opened on the disconnected window" : "the same dialog");
        if (opened)
            d = Open();
        h.dialogs.Clear();
        h.dialogs.Answer(MsgAnswer::OK);
        EXPECT_TRUE(d->cmdProduceText->isEnabled());
        d->cmdProduceText->click();
        EXPECT_EQ(h.dialogs.Messages(), QStringList{noBoard});
        EXPECT_EQ(h.dialogs.Transcript().size(), 1u) << "no save dialog";
        EXPECT_EQ(FileOf(path), "old calibration");
    }
}

} // namespace
