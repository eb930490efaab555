#include "maintenance/frmCalibrate.h"

#include "LunetraCtl.h"
#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "engine/ParseReply.h"
#include "maintenance/MaintenanceSupport.h"
#include "platform/AnsiFile.h"
#include "platform/Dialogs.h"
#include "platform/ErrorBoxes.h"
#include "platform/InstrumentControls.h"
#include "shell/BoardLink.h"
#include "shell/frmZR4ModuleWizard.h"
#include "shell/mdiZR4Setup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdint>
#include <optional>

namespace zr4 {

namespace {

const char* const kBoardTypes[5] = {"ZR4 (HX1)", "ZR4K (HX2)", "ZR4M", "ZR4W", "ZR4X"};
const char* const kModelLetters[5] = {"", "K", "M", "W", "X"};
const char* const kNoFileWritten = "No text file was written; any earlier file of that name is unchanged.";
const char* const kNoFileWithoutBoard =
    "The ZR4 board is not connected.  No text file was written: it holds the board's calibration "
    "registers.  Connect to the board, then produce the file again.";

// The registers of channel A's calibration, in the order the file lists them.
const char* const kCalibrationRegisters[12] = {" 00 5B", " 00 5F", " 00 63", " 00 5C", " 00 60", " 00 64",
                                               " 00 5D", " 00 5E", " 00 61", " 00 62", " 00 65", " 00 66"};

// A hexadecimal text read as the board's tools read it: up to the first character that is not
// a hexadecimal digit, never negative; no digits give 0.
std::uint32_t HexOf(const std::string& text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c == ' ')
            continue;
        const int d = HexDigit(c);
        if (d < 0)
            break;
        value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(d), 0xFFFFFFFFu);
    }
    return static_cast<std::uint32_t>(value);
}

// Every exchange of the dialog with the board: what is pending is dropped unjudged, the line
// goes out with CR LF, and the reply is collected up to its DC1 for at most five seconds. The
// reply buffer, or nothing after the time-out, which the exchange's own "COMM Timeout!" box says
// when sayTimeout is set (else the caller says what failed); a lost line or a closed port is
// raised.
std::optional<std::string> CalibrationExchange(BoardLink& link, const std::string& line, bool sayTimeout) {
    std::string buffer;
    constexpr auto discard = BoardExchange::Pending::Discard;
    if (!(sayTimeout ? link.ReadMixer(line, buffer, kDirectMs, discard)
                     : link.Ask(line, buffer, kDirectMs, discard)))
        return std::nullopt;
    return buffer;
}

bool IsRegisterRead(const QString& cmd) {
    return cmd.startsWith(" RG");
}

// The register a read command names, as the file lists it: " RGA 00 5F" gives "register 00 5F
// of channel A".
QString RegisterName(const QString& cmd) {
    return "register " + cmd.mid(5) + " of channel " + cmd.mid(3, 1);
}

// The value of a register read: the reply line must begin with the register's value as two
// hexadecimal digits. Anything else (a refusal such as "ERROR", an empty line) is no value, and
// why is said.
std::optional<QString> RegisterValue(const std::string& replyLine, QString& why) {
    const std::string line = Trim(replyLine);
    if (line.size() < 2 || HexDigit(line[0]) < 0 || HexDigit(line[1]) < 0) {
        why = "the board answered \"" + BoardText(line) + "\"";
        return std::nullopt;
    }
    return QString::fromStdString(line.substr(0, 2));
}

// The commands that store channel A's first offsets, second offsets or gains on the board.
bool IsChannelAStore(const QString& cmd) {
    const QString head = cmd.left(4);
    return head == " O1A" || head == " O2A" || head == " GNA";
}

} // namespace

frmCalibrate::frmCalibrate(frmZR4ModuleWizard* window, QWidget* parent) : QDialog(parent), m_Window(window) {
    setWindowTitle("Calibrate");
    auto* top = new QHBoxLayout(this);

    // The control's own boxes (the firmware-limit warning) go through the program's dialogs
    // like every other box.
    LunetraCtl::SetMessageHandler([](const QString& text, const QString& title) {
        UI().MsgBox(text, MsgButtons::OK, title, MsgIcon::Critical);
    });
    LunetraCtl1 = new LunetraCtl(this);
    // The control goes on with the reply as soon as the event returns: answer in place.
    connect(LunetraCtl1, &LunetraCtl::SendCmds, this, &frmCalibrate::LunetraCtl1_SendCmds,
            Qt::DirectConnection);
    top->addWidget(LunetraCtl1);

    auto* side = new QVBoxLayout;
    fraBoardType = new QGroupBox("Board Configuration", this);
    auto* grid = new QGridLayout(fraBoardType);
    for (int i = 0; i < 5; ++i) {
        optBoardType[i] = new QRadioButton(kBoardTypes[i], fraBoardType);
        grid->addWidget(optBoardType[i], i, 0, 1, 2);
    }
    lblSerialNum = new QLabel("S/N", fraBoardType);
    txtSerialNum = new QLineEdit(fraBoardType);
    lblRev = new QLabel("Rev", fraBoardType);
    txtRev = new QLineEdit("A", fraBoardType);
    cmdSet = new QPushButton("Set", fraBoardType);
    grid->addWidget(lblSerialNum, 5, 0);
    grid->addWidget(txtSerialNum, 5, 1);
    grid->addWidget(lblRev, 6, 0);
    grid->addWidget(txtRev, 6, 1);
    grid->addWidget(cmdSet, 7, 0, 1, 2);
    side->addWidget(fraBoardType);

    Frame2 = new QGroupBox(this);
    auto* frame2Layout = new QVBoxLayout(Frame2);
    cmdProduceText = new QPushButton("Produce Text File", Frame2);
    frame2Layout->addWidget(cmdProduceText);
    side->addWidget(Frame2);
    side->addStretch();
    cmdClose = new QPushButton("Close", this);
    side->addWidget(cmdClose);
    top->addLayout(side);

    KeepReturnInTheEdits(*this);
    connect(cmdSet, &QPushButton::clicked, this, &frmCalibrate::cmdSet_Click);
    connect(cmdProduceText, &QPushButton::clicked, this, &frmCalibrate::cmdProduceText_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmCalibrate::cmdClose_Click);
}

void frmCalibrate::EnableBoardConfigControls(bool Enabled) {
    fraBoardType->setEnabled(Enabled);
    for (QRadioButton* o : optBoardType)
        o->setEnabled(Enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{lblSerialNum, lblRev, txtSerialNum, txtRev, cmdSet})
        w->setEnabled(Enabled);
}

int frmCalibrate::SelectedBoardType() const {
    for (int i = 0; i < 5; ++i)
        if (optBoardType[i]->isChecked())
            return i;
    return -1;
}

void frmCalibrate::Form_Load() {
    try {
        LunetraCtl1->ChannelBEnabled(false);
        LunetraCtl1->ChannelName(0, "INPUT");
        LunetraCtl1->ChannelName(1, "Not Used");
        if (!m_Window->Link().PortOpen()) {
            LunetraCtl1->DisableFields();
            EnableBoardConfigControls(false);
            return;
        }
        EnableBoardConfigControls(true);
        // The board's identity as its link holds it, whichever window on the link opened the dialog.
        const clsQYModuleProperties& m = m_Window->Link().Status();
        if ((HexOf(m.Config2(0)) & 1) == 0) {
            // No calibration on the board yet: the sections open once the board is identified (Set).
            LunetraCtl1->DisableFields();
            return;
        }
        LunetraCtl1->EnableFields();
        const std::uint32_t c = HexOf(m.Config1(0));
        const int type = static_cast<int>(c & 7);
        // Types without an option (5 to 7) leave every option clear.
        if (type < 5)
            optBoardType[type]->setChecked(true);
        const int revision = static_cast<int>((c >> 4) & 15);
        txtRev->setText(revision ? QString(QChar(64 + revision)) : QString());
        txtSerialNum->setText(QString::number(HexOf(m.Config3(0) + m.Config4(0))));
    } catch (const ZrError& e) {
        ShowPageError(e);
    } catch (const LunetraError& e) {
        ShowPageError(ZrError(e.number(), e.description().toStdString()));
    }
}

void frmCalibrate::cmdSet_Click() {
    try {
        BoardLink& link = m_Window->Link();
        const int type = std::max(SelectedBoardType(), 0);
        int v = type;
        const QString rev = txtRev->text().left(1).toUpper();
        // The revision (its first character) takes the high four bits of the board's first
        // configuration byte: A to O (1 to 15). Anything else would be cut into a revision the
        // user did not type.
        if (!rev.isEmpty()) {
            if (rev.at(0) < QChar('A') || rev.at(0) > QChar('O')) {
                UI().MsgBox("The revision must be one letter from A to O. Nothing was sent to the board.",
                            MsgButtons::OK, "Calibrate", MsgIcon::Exclamation);
                return;
            }
            v = 16 * (rev.at(0).unicode() - 64) + type;
        }
        // The serial number fills two bytes: 0 to 65535, as a whole number.
        // An empty box is serial number 0, as a board that has none reports it.
        const QString serialText = txtSerialNum->text().trimmed();
        bool serialOk = serialText.size() <= 5;
        for (QChar c : serialText)
            serialOk = serialOk && c >= QChar('0') && c <= QChar('9');
        if (!serialOk || serialText.toInt() > 65535) {
            UI().MsgBox(
                "The serial number must be a whole number from 0 to 65535. Nothing was sent to the board.",
                MsgButtons::OK, "Calibrate", MsgIcon::Exclamation);
            return;
        }
        const std::string config1 = HexText(static_cast<std::uint32_t>(v), 2);
        const std::string s = HexText(static_cast<std::uint32_t>(serialText.toInt()), 4);
        // The flags go as the board last said them; the link keeps the board's configuration only
        // once the board has taken it.
        const std::optional<std::string> buffer =
            CalibrationExchange(link,
                                "ZR4 CFG " + config1 + " " + link.Status().Config2(0) + " " + s.substr(0, 2) +
                                    " " + s.substr(s.size() - 2),
                                false);
        if (!buffer) {
            // The board may still take the line after its time: what it holds is known again
            // only from what it says next, and the text file asks it before it is written, in
            // this dialog or in one opened later.
            link.DoubtIdentity();
            UI().MsgBox(QString::fromStdString("The board did not answer " + WithinTimeOut(kDirectMs) +
                                               ": whether it took the serial number and revision "
                                               "is not known."),
                        MsgButtons::OK, "Calibrate", MsgIcon::Critical);
            return;
        }
        const std::string reply = CutReply(*buffer);
        if (ReplyHoldsError(reply)) {
            UI().MsgBox("The board refused the serial number and revision: " + BoardText(Trim(reply)),
                        MsgButtons::OK, "Calibrate", MsgIcon::Critical);
            return;
        }
        // What the board took is its identity, for every window on the link.
        clsQYModuleProperties taken;
        link.PutIdentityInto(taken);
        taken.Config1(0, config1);
        taken.Config3(0, s.substr(0, 2));
        taken.Config4(0, s.substr(s.size() - 2));
        link.IdentityReported(taken);
        LunetraCtl1->EnableFields();
    } catch (const ZrError& e) {
        ShowPageError(e);
        if (!m_Window->Link().PortOpen())
            DisableBoardControls();
    }
}

void frmCalibrate::LunetraCtl1_SendCmds(const QString& cmd, QString& results) {
    try {
        const std::optional<LineFailure> failure =
            Exchange(cmd, results, LunetraCtl1->FirstReadOfPair(), true);
        if (!failure)
            return;
        // The procedure ends at the failed line: a read would otherwise be shown, and saved, as
        // the reply the control held before (or as 0x0E, from "ERROR"), and what follows a
        // refused or unanswered line would build on a board that did not do what it was told.
        if (!failure->answered) {
            // The exchange's "COMM Timeout!" box has said it.
            LunetraCtl1->EndProcedure(ErrTimeout, "\"ZR4" + cmd + "\" failed (" + failure->why + ").");
            return;
        }
        const QString text = IsRegisterRead(cmd)
                                 ? "Reading calibration " + RegisterName(cmd) + " failed (" + failure->why +
                                       ").  Nothing was shown or saved from it."
                                 : "The board refused \"ZR4" + cmd + "\" (" + failure->why + ")." +
                                       (IsChannelAStore(cmd) ? "  The calibration was not stored." : "");
        UI().MsgBox(text, MsgButtons::OK, "Calibrate", MsgIcon::Critical);
        LunetraCtl1->EndProcedure(ErrUnexpected, text, true);
    } catch (const ZrError& e) {
        // The line is gone (it released the window when it was lost) or the port is closed:
        // said once, and the procedure ends with nothing more sent.
        ShowPageError(e);
        if (!m_Window->Link().PortOpen())
            DisableBoardControls();
        LunetraCtl1->EndProcedure(e.number(), QString::fromStdString(e.description()));
    }
}

std::optional<frmCalibrate::LineFailure> frmCalibrate::Exchange(const QString& cmd, QString& results,
                                                                bool firstOfPair, bool sayTimeout) {
    // A time-out fails any line: the board may still be busy with it, and the line is in doubt.
    const std::optional<std::string> buffer =
        CalibrationExchange(m_Window->Link(), "ZR4" + cmd.toStdString(), sayTimeout);
    if (!buffer)
        return LineFailure{QString::fromStdString("the board did not answer " + WithinTimeOut(kDirectMs)),
                           false};
    const std::string line = FirstReplyLine(*buffer);
    if (IsRegisterRead(cmd)) {
        QString why;
        const std::optional<QString> value = RegisterValue(line, why);
        // The first reply of a pair is never used: the second read says whatever is wrong.
        if (!value)
            return firstOfPair ? std::nullopt : std::optional<LineFailure>({why, true});
    } else {
        const std::string reply = CutReply(*buffer);
        if (ReplyHoldsError(reply))
            return LineFailure{"it answered \"" + BoardText(Trim(reply)) + "\"", true};
        if (IsChannelAStore(cmd)) {
            // The board has taken a channel-A calibration: from now on it counts as calibrated,
            // on its link and in every window on it.
            BoardLink& link = m_Window->Link();
            link.FlagsTaken(HexText(HexOf(link.Status().Config2(0)) | 1, 1));
        }
    }
    results = QString::fromStdString(Trim(line));
    return std::nullopt;
}

bool frmCalibrate::ConfigFromBoard(QString& why) {
    std::string reply;
    if (!m_Window->Link().SendCommandQuiet("ZR4 Status?", reply)) {
        why =
            QString::fromStdString("the board did not answer its status query " + WithinTimeOut(kCommandMs));
        return false;
    }
    if (ReplyHoldsError(reply)) {
        why = "the board answered its status query with \"" + BoardText(Trim(reply)) + "\"";
        return false;
    }
    clsQYModuleProperties read;
    ParseReply("ZR4 Status=" + reply, read);
    m_Window->Link().IdentityReported(read);
    return true;
}

void frmCalibrate::DisableBoardControls() {
    LunetraCtl1->DisableFields();
    EnableBoardConfigControls(false);
}

void frmCalibrate::cmdProduceText_Click() {
    // The file holds the board's registers: without a board there is nothing to write, and the
    // user is told so before choosing a file.
    if (!m_Window->Link().PortOpen()) {
        UI().MsgBox(kNoFileWithoutBoard, MsgButtons::OK, "Calibrate", MsgIcon::Exclamation);
        return;
    }
    const int type = SelectedBoardType();
    const QString L = type < 0 ? QString() : QString(kModelLetters[type]);
    // The header carries the serial number and revision as typed. A line break there would split
    // it and give the file a line of its own, which a board would run as a command; a character
    // the code page cannot keep would be written as "?".
    const QString header = "//ZR4" + L + "Cal settings for S/N" + txtSerialNum->text() + " REV " +
                           txtRev->text() + " TYPE ZR4" + L;
    const bool lineBreak = header.contains('\r') || header.contains('\n');
    if (lineBreak || !FitsAnsi(header)) {
        UI().MsgBox(QString("The text file was not written: the serial number or revision holds ") +
                        (lineBreak ? "a line break, which would split the file's first line"
                                   : "characters outside the Western European code page (1252)") +
                        ".  Correct the S/N and Rev boxes, then produce the file again.",
                    MsgButtons::OK, "Calibrate", MsgIcon::Exclamation);
        return;
    }
    FileDialogRequest request;
    request.title = "Save As";
    request.filter = "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*";
    request.defaultExt = "txt";
    request.initialPath =
        "ZR4" + L + "Cal_" + txtSerialNum->text() + "_Rev" + txtRev->text().toUpper() + ".txt";
    request.overwritePrompt = true;
    request.refusal = FileRefusalFor(nullptr);
    const QString path = UI().GetSaveFileName(request);
    if (path.isEmpty())
        return;
    try {
        // Before the registers are read: the file of an open window is not written over.
        RefuseFileOfAnotherWindow(path, nullptr);
    } catch (const ZrError& e) {
        ShowMenuError(e);
        return;
    }

    WindowHourglass hourglass(this);
    bool reading = true;
    try {
        if (m_Window->Link().IdentityInDoubt()) {
            QString why;
            if (!ConfigFromBoard(why)) {
                hourglass.End();
                UI().MsgBox("The text file was not written: the board's serial number and revision are not "
                            "known (" +
                                why + ").\r\n\r\nAny earlier file of that name is unchanged.",
                            MsgButtons::OK, "Calibrate", MsgIcon::Critical);
                return;
            }
        }
        // The bytes as the board last said them, on the link that every window on it shares.
        const clsQYModuleProperties& m = m_Window->Link().Status();
        QString text = header + "\r\n";
        QString values[12];
        for (int i = 0; i < 12; ++i) {
            // Each register is read twice and the second reply counts, judged as every
            // calibration read is (the first is not judged). When that read fails, nothing is
            // written: a file with an
            // empty field would only be refused when replayed, and an older file of the name
            // stays as it was. A lost line is raised by either read and said once.
            const QString cmd = QString(" RG") + "A" + kCalibrationRegisters[i];
            std::optional<LineFailure> failure = Exchange(cmd, values[i], true, false);
            if (!failure) {
                values[i].clear();
                failure = Exchange(cmd, values[i], false, false);
            }
            if (failure) {
                hourglass.End();
                UI().MsgBox("The text file was not written: reading calibration " + RegisterName(cmd) +
                                " failed (" + failure->why +
                                ").\r\n\r\nAny earlier file of that name is unchanged.",
                            MsgButtons::OK, "Calibrate", MsgIcon::Critical);
                return;
            }
            values[i] = values[i].left(2);
        }
        reading = false;
        text += "ZR4 O1A " + values[0] + " " + values[1] + " " + values[2] + "\r\n";
        text += "ZR4 O2A " + values[3] + " " + values[4] + " " + values[5] + "\r\n";
        text += "ZR4 GNA";
        for (int i = 6; i < 12; ++i)
            text += " " + values[i];
        text += "\r\n";
        text += QString::fromStdString("ZR4 CFG " + m.Config1(0) + " " + m.Config2(0) + " " + m.Config3(0) +
                                       " " + m.Config4(0)) +
                "\r\n";
        text += "//!!!CYCLE POWER!!!\r\n";
        QString error;
        if (!WriteFileAtomically(path, ToAnsi(text), &error))
            throw ZrError(ErrDownload, error.toStdString());
        FileWritten(path, nullptr);
    } catch (const ZrError& e) {
        hourglass.End();
        // The write says which file it could not write; a line that failed while the registers
        // were read (lost, closed, unexpected text) says that no file was written.
        ShowMenuError(reading ? ZrError(e.number(), e.description() + "  " + kNoFileWritten) : e);
        if (!m_Window->Link().PortOpen())
            DisableBoardControls();
        return;
    }
}

void frmCalibrate::cmdClose_Click() {
    close();
}

void ShowCalibrateDialog() {
    mdiZR4Setup* main = MainWindow();
    const std::optional<ActiveWindow> active = ActiveBoardWindow();
    // The dialog works on a connection window's module data; a project window has none.
    frmZR4ModuleWizard* window = active ? ConnectionWindowFor(*active, "Calibrate") : nullptr;
    if (!window)
        return;
    frmCalibrate dialog(window, main);
    dialog.Form_Load();
    dialog.exec();
}

} // namespace zr4
