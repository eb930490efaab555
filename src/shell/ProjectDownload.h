#pragma once

#include "shell/ProjectSlots.h"

#include <QString>
#include <string>
#include <vector>

// What a project download sends and says, apart from the window that runs it: the check of every
// table, the reconciling of the power-sequence style with the connected board and its message,
// and the lines of one table.
namespace zr4 {

// Validates, in slot order, every slot whose file was found, as the setup pages would; the first
// slot that fails raises 0x80040006 with its display name followed by
// " is not a valid ZR4 file.  Please edit, remove, or change the file.". The validation texts are
// not shown.
void ValidateProjectTables(TableSlotArray& tableSlots);

// The outcome of matching the tables' power-sequence style to the board.
struct SequenceStyleResult {
    QString message;   // the message to show (OK only); empty when there is nothing to say
    bool stop = false; // the download must end after the message: nothing may be sent
};

// Converts (board 6.0 or later, `oldStyleBoard` false) or clears (board below 6.0) the sequences
// of every found slot whose style differs from the board's, in the slots' data objects only, and
// builds the message that lists those files, one "-" + path + CR LF entry each.
SequenceStyleResult ReconcileSequenceStyles(TableSlotArray& tableSlots, bool oldStyleBoard);

// The lines that one table sends between its selection and its reselection, in order: its
// command lines in the board's style as an Apply sends them (no empty or comment lines, and the
// on-screen-display lines only when the firmware label reads 3.6 or more), then "ZR4 Apply" and
// "ZR4 Save". Uses the program-wide command-line table of channel 0.
std::vector<std::string> TableDownloadLines(const clsQYModuleProperties& data, bool oldStyleBoard,
                                            const QString& firmwareLabel);

// The tables a download sends, in order: the slots whose file was found.
std::vector<int> TablesToDownload(const TableSlotArray& tableSlots);

// The tables a download passes over, in order: the slots the user filled whose file was not found
// or cannot be read. A slot never filled is not among them.
std::vector<int> TablesPassedOver(const TableSlotArray& tableSlots);

// The tables a download sends with another Frame Sync or External Sync clock than their file sets
// (no frame counts of 1 to 255 give the file's clock with its timing), in order.
std::vector<int> TablesWithAnotherClock(const TableSlotArray& tableSlots);

// The box at the end of a download that sent every table it could: "Tables saved successfully!"
// when every table the user filled was sent as its file sets it. Otherwise it names, one line each
// with its file, every table passed over (with the short reason the tree shows) and every table
// sent with another clock (with both clocks, as the table window's box names them). Files are
// named by a path shortened in its middle, so that every line keeps the file's name and reason.
QString DownloadClosingText(const TableSlotArray& tableSlots);

} // namespace zr4
