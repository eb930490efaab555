#include "shell/ConnectionFile.h"
#include "base/VbCompat.h"
#include "engine/GenerateCommands.h"
#include "engine/ProgramState.h"
#include "model/ModelTestHelpers.h"
#include "model/clsQYModuleProperties.h"
#include "platform/AnsiFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace zr4 {
namespace {

using test::ErrorOf;
using test::Snapshot;

// A module that differs from the defaults in the places a file carries: the connection, a
// sequence, an on-screen message and a picture name outside ASCII.
clsQYModuleProperties SampleModule() {
    clsQYModuleProperties m;
    m.Connection("7");
    m.AOIPictureFile(0, "C:\\Bilder\\caf\u00e9 \u20ac.bmp");
    m.PanelPowerUpSeqAction(0, "DELAY");
    m.PanelPowerUpSeqParam(0, "250");
    m.OSD1Message(0, "NO SIGNAL");
    return m;
}

// The file's bytes as they are, a byte-order mark included.
QByteArray FileBytes(const QString& path) {
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(ReadUserFile(path, kFpgaImageKind, &bytes, &error)) << error.toStdString();
    return bytes;
}

TEST(ConnectionFile, ConnectionLineGeneratedLinesAndTwoEmptyLines) {
    const clsQYModuleProperties m = SampleModule();
    const std::string text = ConnectionFileText(m, false);
    std::string expected = "//Connection=7\r\n";
    int n = 0;
    for (const std::string& line : CommandLines()[0]) {
        if (line.empty())
            break;
        expected += line + "\r\n";
        ++n;
    }
    expected += "\r\n\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_GT(n, 20);
    EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");

    clsQYModuleProperties never;
    EXPECT_EQ(ConnectionFileText(never, false).substr(0, 15), "//Connection=\r\n");
}

TEST(ConnectionFile, AFullCommandTableWritesEveryLineThenTheTwoEmptyLines) {
    QFile fixture(QString(ZR4_FIXTURES_DIR) + "/engine/maximal_v6.txt");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const std::string lines = QString::fromLatin1(fixture.readAll()).remove('\r').toStdString();
    clsQYModuleProperties m;
    ASSERT_TRUE(ParseConnectionText(lines, m, [](const ZrError&) { return false; }).complete);
    std::string expected = "//Connection=\r\n";
    int n = 0;
    const FieldSplitter fields(lines, "\n");
    for (const std::string& line : fields.Fields())
        if (!line.empty()) {
            expected += line + "\r\n";
            ++n;
        }
    ASSERT_EQ(n, 76);
    EXPECT_EQ(ConnectionFileText(m, false), expected + "\r\n\r\n");
}

TEST(ConnectionFile, WrittenInCodePage1252) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cafe.txt");
    WriteConnectionFileTo(path, SampleModule(), false);
    const QByteArray bytes = FileBytes(path);
    EXPECT_TRUE(bytes.contains(QByteArray("//ZR4 PICTUREA=C:\\Bilder\\caf\xe9 \x80.bmp\r\n")));
    EXPECT_FALSE(bytes.contains("\xc3")); // no UTF-8 sequences
}

TEST(ConnectionFile, SavedOpenedAndSavedAgainGivesTheSameBytes) {
    QTemporaryDir dir;
    for (bool oldStyle : {false, true}) {
        SCOPED_TRACE(oldStyle ? "older style" : "newer style");
        const QString first = dir.filePath("first.txt"), second = dir.filePath("second.txt");
        const clsQYModuleProperties original = SampleModule();
        WriteConnectionFileTo(first, original, oldStyle);

        clsQYModuleProperties read;
        const ConnectionFileRead result =
            ParseConnectionText(ReadConnectionFileText(first), read, [](const ZrError& e) {
                ADD_FAILURE() << e.description();
                return true;
            });
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(result.oldSequencesSeen, oldStyle);
        EXPECT_FALSE(ProgramState().OldSequencesSeen);
        EXPECT_EQ(read.Connection(), "7");
        EXPECT_EQ(read.AOIPictureFile(0), "C:\\Bilder\\caf\u00e9 \u20ac.bmp");
        EXPECT_EQ(read.OSD1Message(0), "NO SIGNAL");

        WriteConnectionFileTo(second, read, oldStyle);
        EXPECT_EQ(FileBytes(second), FileBytes(first));
    }
}

TEST(ConnectionFile, LineFeedsAloneReadLikeCrLf) {
    const std::string crlf = ConnectionFileText(SampleModule(), false);
    std::string lf, cr;
    for (char ch : crlf) {
        if (ch != '\r')
            lf += ch;
        if (ch != '\n')
            cr += ch;
    }
    auto none = [](const ZrError& e) {
        ADD_FAILURE() << e.description();
        return true;
    };
    clsQYModuleProperties a, b, c;
    ParseConnectionText(crlf, a, none);
    ParseConnectionText(lf, b, none);
    ParseConnectionText(cr, c, none);
    EXPECT_EQ(Snapshot(b), Snapshot(a));
    EXPECT_EQ(Snapshot(c), Snapshot(a));
}

TEST(ConnectionFile, InvalidMiddleLineSkippedOrStopping) {
    const std::string text = "//Connection=4\r\nthis is no command\r\n"
                             "ZR4 OSD1=1 LATE LINE\r\n\r\n";
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "OK" : "Cancel");
        clsQYModuleProperties m;
        std::vector<std::string> refused;
        const ConnectionFileRead result = ParseConnectionText(text, m, [&](const ZrError& e) {
            refused.push_back(e.description());
            EXPECT_EQ(e.number(), ErrInvalidLine);
            return skip;
        });
        EXPECT_EQ(refused, std::vector<std::string>{"Invalide Line:  this is no command"});
        EXPECT_EQ(result.complete, skip);
        EXPECT_EQ(m.Connection(), "4");
        EXPECT_EQ(m.OSD1Message(0) == "LATE LINE", skip);
    }
}

TEST(ConnectionFile, OldSequenceLinesAreReportedAndTheFlagIsCleared) {
    const std::string text = "ZR4 BLPD=1 DELAY 100\r\nnonsense\r\n";
    clsQYModuleProperties m;
    EXPECT_TRUE(ParseConnectionText(text, m, [](const ZrError&) { return true; }).oldSequencesSeen);
    EXPECT_FALSE(ProgramState().OldSequencesSeen);
    // Stopped early: nothing to report, and the flag is cleared all the same.
    EXPECT_FALSE(ParseConnectionText(text, m, [](const ZrError&) { return false; }).oldSequencesSeen);
    EXPECT_FALSE(ProgramState().OldSequencesSeen);
}

TEST(ConnectionFile, MissingOrEmptyFileIsReportedAndNothingIsCreated) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone.txt");
    EXPECT_EQ(ErrorOf([&] { ReadConnectionFileText(missing); }), ErrDownload);
    EXPECT_FALSE(QFile::exists(missing));

    const QString empty = dir.filePath("empty.txt");
    QFile(empty).open(QIODevice::WriteOnly);
    try {
        ReadConnectionFileText(empty);
        ADD_FAILURE() << "an empty file was read";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrDownload);
        EXPECT_NE(e.description().find("empty.txt"), std::string::npos);
    }
}

// A configuration file that an editor saved as UTF-8 with a byte-order mark: a picture's path
// holding "é" and "€" is read as written, not as the code page's reading of its bytes.
TEST(ConnectionFile, AFileWithAByteOrderMarkIsReadAsUtf8) {
    QTemporaryDir dir;
    const QString path = dir.filePath("utf8.txt");
    const QString picture = QString::fromUtf8("C:\\Bilder\\caf\xC3\xA9 \xE2\x82\xAC.bmp");
    const QString text = QString::fromStdString(ConnectionFileText(SampleModule(), false));
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "\xEF\xBB\xBF" + text.toUtf8(), &error)) << error.toStdString();
    clsQYModuleProperties read;
    ASSERT_TRUE(ParseConnectionText(ReadConnectionFileText(path), read, [](const ZrError&) {
                    return false;
                }).complete);
    EXPECT_EQ(read.AOIPictureFile(0), picture.toStdString());
    EXPECT_EQ(read.Connection(), "7");
}

// A file read as UTF-8 after a byte-order mark is written back so, with its mark, and a picture's
// path that code page 1252 cannot hold ("łódź") is saved as it was read. A file without the mark,
// and a new one, stays code page 1252 byte for byte while its text fits, and is written as UTF-8
// with its mark when a picture lies under a folder named in Cyrillic, so that it reads back the same.
TEST(ConnectionFile, AFileIsWrittenBackInTheFormItWasRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("utf8.txt");
    clsQYModuleProperties module = SampleModule();
    module.AOIPictureFile(0, QString::fromUtf8("/home/u/ÅÃ³"
                                               "dÅº/logo.bmp")
                                 .toStdString());
    const QString text = QString::fromStdString(ConnectionFileText(module, false));
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "\xEF\xBB\xBF" + text.toUtf8(), &error)) << error.toStdString();
    TextForm form = TextForm::Ansi;
    clsQYModuleProperties read;
    ASSERT_TRUE(ParseConnectionText(ReadConnectionFileText(path, &form), read, [](const ZrError&) {
                    return false;
                }).complete);
    EXPECT_EQ(form, TextForm::Utf8);
    WriteConnectionFileTo(path, read, false, form);
    EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF" + text.toUtf8());

    const QString plain = dir.filePath("plain.txt");
    WriteConnectionFileTo(plain, SampleModule(), false);
    const QString sampleText = QString::fromStdString(ConnectionFileText(SampleModule(), false));
    EXPECT_EQ(FileBytes(plain), ToAnsi(sampleText)) << "a text that fits stays code page 1252";
    ASSERT_NO_THROW(ReadConnectionFileText(plain, &form));
    EXPECT_EQ(form, TextForm::Ansi);

    for (const char* picture : {"/home/u/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82"
                                "\xD1\x8B/logo.bmp",
                                "/home/u/\xC5\x82\xC3\xB3"
                                "d\xC5\xBA"
                                "2.bmp"}) {
        SCOPED_TRACE(picture);
        clsQYModuleProperties module = SampleModule();
        module.AOIPictureFile(0, picture);
        const QString wanted = QString::fromStdString(ConnectionFileText(module, false));
        for (const QString& file : {plain, dir.filePath("new.txt")}) {
            WriteConnectionFileTo(file, module, false, form);
            EXPECT_EQ(FileBytes(file), "\xEF\xBB\xBF" + wanted.toUtf8());
            TextForm again = TextForm::Ansi;
            clsQYModuleProperties back;
            ASSERT_TRUE(ParseConnectionText(ReadConnectionFileText(file, &again), back, [](const ZrError&) {
                            return false;
                        }).complete);
            EXPECT_EQ(again, TextForm::Utf8);
            EXPECT_EQ(back.AOIPictureFile(0), picture);
        }
    }
}

// UTF-16 text (with or without its mark) or a binary file is no configuration file: it is refused
// as invalid before a line of it is parsed.
TEST(ConnectionFile, AFileThatIsNoTextIsInvalid) {
    QTemporaryDir dir;
    const QString text = QString::fromStdString(ConnectionFileText(SampleModule(), false));
    QByteArray utf16;
    for (QChar c : text)
        utf16 += QByteArray(1, static_cast<char>(c.unicode())) + QByteArray(1, '\0');
    for (const QByteArray& bytes : {"\xFF\xFE" + utf16, utf16, QByteArray("ZR4 ICA=0\r\n\0\x7F", 13)}) {
        const QString path = dir.filePath("u16.txt");
        QString error;
        ASSERT_TRUE(WriteFileAtomically(path, bytes, &error));
        try {
            ReadConnectionFileText(path);
            ADD_FAILURE() << "read";
        } catch (const ZrError& e) {
            EXPECT_EQ(e.number(), ErrDownload);
            EXPECT_EQ(
                e.description().rfind("The configuration file is invalid. \"" + path.toStdString() + "\"", 0),
                0u)
                << e.description();
        }
    }
}

TEST(ConnectionFile, AFailedSaveLeavesTheOldFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.txt");
    WriteConnectionFileTo(path, SampleModule(), false);
    const QByteArray before = FileBytes(path);

    // The lines are made before the file is touched: a value the generator cannot read fails
    // the save with the old file whole.
    clsQYModuleProperties bad = SampleModule();
    bad.OutputScanType(0, "INTERLACED");
    bad.OutputVTotal(0, "many");
    EXPECT_EQ(ErrorOf([&] { WriteConnectionFileTo(path, bad, false); }), ErrTypeMismatch);
    EXPECT_EQ(FileBytes(path), before);

    // A target that cannot be written: its folder does not exist.
    const QString nowhere = dir.filePath("no/such/folder/x.txt");
    try {
        WriteConnectionFileTo(nowhere, SampleModule(), false);
        ADD_FAILURE() << "written into a missing folder";
    } catch (const ZrError& e) {
        EXPECT_EQ(e.number(), ErrDownload);
        EXPECT_NE(e.description().find("x.txt"), std::string::npos);
    }
}

// The OSYNC line that channel 0 of a module sends.
std::string SyncLine(const clsQYModuleProperties& m) {
    GenerateCommands(0, m, false);
    for (const std::string& line : CommandLines()[0])
        if (line.rfind("ZR4 OSYNC=", 0) == 0)
            return line;
    return "(no OSYNC line)";
}

// A Frame Sync clock that no frame counts of 1 to 255 give with the timing read: the read keeps
// the counts it had and says which clock the channel sends instead of the one the line carried.
TEST(ConnectionFile, AFrameSyncClockNoCountsGiveIsReported) {
    clsQYModuleProperties m;
    m.InputVTotal(0, "525");
    m.InputLineTime(0, "31.778");
    m.OutputHTotal(0, "1688");
    m.OutputVTotal(0, "1066");
    const clsQYModuleProperties timed = m;
    const ConnectionFileRead read = ParseConnectionText("ZR4 OSYNC=FSYNC 80.9\r\n", m, nullptr);
    ASSERT_TRUE(read.complete);
    EXPECT_FALSE(read.syncClock.Kept());
    EXPECT_EQ(read.syncClock.source, "FSYNC");
    EXPECT_EQ(read.syncClock.held, "80.9");
    EXPECT_EQ(read.syncClock.sent, m.OutputPixelClock(0));
    EXPECT_EQ(m.OutputInFrames(0), "1");
    EXPECT_EQ(m.OutputOutFrames(0), "1");
    EXPECT_EQ(SyncLine(m), "ZR4 OSYNC=FSYNC " + read.syncClock.sent);
    // A clock that counts give, and the other sources, are kept.
    for (const std::string& line :
         {"ZR4 OSYNC=EXT " + read.syncClock.sent, std::string("ZR4 OSYNC=CLOCK 80.9"),
          std::string("ZR4 OSYNC=RATIO 2 3")}) {
        clsQYModuleProperties again = timed;
        EXPECT_TRUE(ParseConnectionText(line + "\r\n", again, nullptr).syncClock.Kept()) << line;
    }
}

// Saved and read back, a configuration sends the OSYNC line it sent before. For Frame Sync and
// External Sync the file keeps the clock that was sent, not the frame counts it was worked out
// from: reading it back must not work out another clock from other counts.
TEST(ConnectionFile, AConfigurationReadBackSendsTheSyncLineItWasSavedWith) {
    struct Case {
        std::string source;
        int inFrames, outFrames, inputVTotal;
        std::string lineTime;
        int hTotal, vTotal;
    };
    std::vector<Case> cases = {
        {"FSYNC", 4, 3, 525, "31.778", 1688, 1066}, {"EXT", 3, 4, 525, "31.778", 1688, 1066},
        {"FSYNC", 1, 1, 525, "31.778", 1688, 1066}, {"FSYNC", 255, 1, 1125, "29.63", 2200, 1125},
        {"RATIO", 4, 3, 525, "31.778", 1688, 1066}, {"CLOCK", 4, 3, 525, "31.778", 1688, 1066},
        {"FSYNC", 2, 5, 0, "31.778", 1688, 1066}, // no input timing: the clock reads 0
    };
    std::mt19937 random(22);
    auto in = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const char* const sources[] = {"CLOCK", "RATIO", "FSYNC", "EXT"};
    for (int i = 0; i < 150; ++i)
        cases.push_back({sources[in(0, 3)], in(1, 255), in(1, 255), in(200, 1300),
                         std::to_string(in(10, 70)) + "." + std::to_string(in(0, 999)), in(400, 2600),
                         in(300, 1300)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " " + std::to_string(c.inFrames) + ":" + std::to_string(c.outFrames) +
                     " in " + std::to_string(c.inputVTotal) + " x " + c.lineTime + " out " +
                     std::to_string(c.hTotal) + " x " + std::to_string(c.vTotal));
        clsQYModuleProperties m;
        m.InputVTotal(0, std::to_string(c.inputVTotal));
        m.InputLineTime(0, c.lineTime);
        m.OutputHTotal(0, std::to_string(c.hTotal));
        m.OutputVTotal(0, std::to_string(c.vTotal));
        m.OutputInFrames(0, std::to_string(c.inFrames));
        m.OutputOutFrames(0, std::to_string(c.outFrames));
        m.OutputPixelClock(0, "65.25");
        m.SyncSource(0, c.source);
        const std::string sent = SyncLine(m);
        clsQYModuleProperties back;
        ASSERT_TRUE(ParseConnectionText(ConnectionFileText(m, false), back, nullptr).complete);
        EXPECT_EQ(SyncLine(back), sent);
    }
}

} // namespace
} // namespace zr4
