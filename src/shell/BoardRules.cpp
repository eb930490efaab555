/*
 * Turns the firmware fields and table byte of a board's status into numbers and flags, and decides
 * from them which lines an Apply sends, whether frame-ratio sync must warn about its clock, which
 * settings queries a load makes and how each reply becomes lines to parse. Every firmware check
 * builds on HexStatusValue: FirmwareVersion joins two readings into one decimal, while
 * FirmwareMajor and FirmwareBefore613 compare the integer readings. QueryWanted reads the module
 * at the query's turn, so earlier replies in the SettingsQueries order can decide later queries.
 * The text builders only format messages.
 */
#include "shell/BoardRules.h"

#include "base/VbCompat.h"
#include "engine/NumericHelpers.h"
#include "model/clsQYModuleProperties.h"

namespace zr4 {

// The joined text is read back with Val, so the revision's digits set its weight: config 3 with
// revision 6 gives "3.6", equal to kOsdFirmware, while revision 0A (10) gives "3.10", below it.
double FirmwareVersion(std::string_view fwConfig, std::string_view fwRev) {
    const std::string text =
        std::to_string(HexStatusValue(fwConfig)) + "." + std::to_string(HexStatusValue(fwRev));
    return Val(text);
}

int FirmwareMajor(std::string_view fwConfig) {
    return HexStatusValue(fwConfig);
}

// A board that did not answer is never older, whatever fwConfig holds; an answered major 5 gives
// true, 6 gives false.
bool IsOlderBoard(std::string_view fwConfig, bool boardAnswered) {
    return boardAnswered && FirmwareMajor(fwConfig) < 6;
}

// Val then CInt makes an integer before masking: 13 (binary 1101) gives table 5 with AUTO on, 6
// gives table 6 with AUTO off.
BoardTable TableFromStatus(std::string_view tableText) {
    const int value = CInt(Val(tableText));
    return {value & 7, (value & 8) != 0};
}

// substr never reads past a short line, so a one-character line is compared whole; the label goes
// through Val, so "3.5" drops every line starting "ZR4 OSD" and "3.6" keeps them.
bool ApplySendsLine(std::string_view line, std::string_view firmwareLabel) {
    if (line.empty() || line.substr(0, 2) == "//")
        return false;
    if (line.substr(0, 7) == "ZR4 OSD" && Val(firmwareLabel) < kOsdFirmware)
        return false;
    return true;
}

bool FirmwareBefore613(std::string_view fwConfig, std::string_view fwRev) {
    const int major = FirmwareMajor(fwConfig);
    return major < 6 || (major == 6 && HexStatusValue(fwRev) < 13);
}

// Output channel c is set against input 2c. Traced: 1 out to 1 in frame, output totals 2200 x 1125
// = 2475000, over an input line time of 14.8 and an input total of 1125 lines gives about 148.6,
// above the limit.
double FrameRatioClockMHz(const clsQYModuleProperties& m, int channel) {
    const int input = channel * 2;
    double clock = FloatDivide(Val(m.OutputOutFrames(channel)), Val(m.OutputInFrames(channel)));
    clock = clock * Val(m.OutputHTotal(channel)) * Val(m.OutputVTotal(channel));
    clock = FloatDivide(clock, Val(m.InputLineTime(input)));
    return FloatDivide(clock, Val(m.InputVTotal(input)));
}

bool FrameRatioClockWarning(const clsQYModuleProperties& m, int channel) {
    // The short-circuit skips the clock sum for firmware 6.13 and later and for any source but
    // "RATIO", so an unused timing's zero divisor raises nothing there.
    if (!FirmwareBefore613(m.FWConfig(channel), m.FWRev(channel)) || m.SyncSource(channel) != "RATIO")
        return false;
    return FrameRatioClockMHz(m, channel) > kFrameRatioClockLimitMHz;
}

std::vector<SettingsQuery> SettingsQueries(bool oldStyle) {
    using F = ReplyForm;
    using C = QueryCondition;
    // oldStyle swaps only two words, BLPU and BLPD for VIDG and VIDL; NVMA is the only optional
    // query.
    return {
        {"ICA", F::SingleLine, C::Always},
        {"ADCA", F::SingleLine, C::Always},
        {"DVIA", F::SingleLine, C::Always},
        {"VIDA", F::SingleLine, C::Always},
        {"ADJA", F::SingleLine, C::Always},
        {"RGBA", F::SingleLine, C::Always},
        {"NVMA", F::SingleLine, C::Always, true},
        {"SCPA", F::SingleLine, C::Always},
        {"OTIME", F::SingleLine, C::Always},
        {"OCSYNC", F::SingleLine, C::OutputDCSEnabled},
        {"OSYNC", F::SingleLine, C::Always},
        {"OFORM", F::SingleLine, C::Always},
        {"PNPU", F::MultiLine, C::Always},
        {"PNPD", F::MultiLine, C::Always},
        {oldStyle ? "BLPU" : "VIDG", F::MultiLine, C::Always},
        {oldStyle ? "BLPD" : "VIDL", F::MultiLine, C::Always},
        {"VLST", F::SingleLine, C::Always},
        {"CTRST", F::SingleLine, C::Always},
        {"BRGHT", F::SingleLine, C::Always},
        {"Status", F::SingleLine, C::Always},
        {"OSDOpt1", F::SingleLine, C::Osd},
        {"OSDOpt2", F::SingleLine, C::OsdNewStyle},
        {"OSDOpt3", F::SingleLine, C::OsdNewStyle},
        {"OSD1", F::Numbered, C::Osd},
        {"OSD2", F::Numbered, C::OsdNewStyle},
        {"OSD3", F::Numbered, C::OsdNewStyle},
    };
}

bool QueryWanted(const SettingsQuery& query, const clsQYModuleProperties& m, int channel, bool oldStyle) {
    switch (query.when) {
    case QueryCondition::Always:
        return true;
    case QueryCondition::OutputDCSEnabled:
        return CBoolText(m.OutputDCSEnabled(channel));
    case QueryCondition::Osd:
        // The status the board just sent is always read into channel 0.
        return FirmwareVersion(m.FWConfig(0), m.FWRev(0)) >= kOsdFirmware;
    case QueryCondition::OsdNewStyle:
        return !oldStyle && FirmwareVersion(m.FWConfig(0), m.FWRev(0)) >= kOsdFirmware;
    }
    // Reached only for a value outside the four enumerators, which asks nothing.
    return false;
}

std::vector<std::string> ReplyLinesFor(const SettingsQuery& query, const std::string& reply) {
    const std::string head = "ZR4 " + query.word + "=";
    // A single-line reply is kept whole, without splitting.
    if (query.form == ReplyForm::SingleLine)
        return {head + reply};
    const FieldSplitter fields(reply, "\r\n");
    std::vector<std::string> lines;
    // Takes fields 1, 3, 5 and so on, numbering the kept ones k = 1, 2, 3: an OSD2 reply keeping
    // "x" then "y" gives "ZR4 OSD2=1 x" and "ZR4 OSD2=2 y".
    for (int f = 1, k = 1; f <= fields.NF(); f += 2, ++k)
        lines.push_back(query.form == ReplyForm::Numbered ? head + std::to_string(k) + " " + fields.Field(f)
                                                          : head + fields.Field(f));
    return lines;
}

std::string TableRefusedText(const std::string& table, const std::string& reply) {
    return "Unexpected Response:  " + reply + "\r\n\r\nThe board refused to select table " + table +
           ": nothing more was sent to it.";
}

std::string TableMovedText(int shown, int board) {
    return "The ZR4 board is on table " + std::to_string(board) + ", not on table " + std::to_string(shown) +
           " as this window showed: nothing was written to it.  The window now shows table " +
           std::to_string(board) + "; its settings are not the board's.";
}

std::string TableRestartedText(int known, int board) {
    return "The ZR4 board is on table " + std::to_string(board) + ", not on table " + std::to_string(known) +
           " where it was: it restarted meanwhile and runs what table " + std::to_string(board) +
           " stores.  Nothing was written to it; this window's settings are not the board's.";
}

std::string SentButMovedText(int sentTo, int board) {
    return "The ZR4 board is on table " + std::to_string(board) + " after the settings were sent to table " +
           std::to_string(sentTo) +
           ": it restarted meanwhile and does not run them.  Apply again to send them.";
}

std::string RefusedQueriesText(const std::vector<std::string>& refused,
                               const std::vector<std::string>& unreadable) {
    // Puts ", " only between entries: {"ICA", "VIDA"} gives "ICA, VIDA".
    auto join = [](const std::vector<std::string>& queries) {
        std::string list;
        for (const std::string& q : queries)
            list += (list.empty() ? "" : ", ") + q;
        return list;
    };
    std::string text;
    if (!refused.empty())
        text = "The board refused these queries: " + join(refused) + ".";
    // A reply that is no error but cannot be read (garbled on the line) is no refusal.
    if (!unreadable.empty())
        text += (text.empty() ? "" : "\r\n") +
                std::string("The board's replies to these queries could not be read: ") + join(unreadable) +
                ".";
    // The closing advice follows every text after a blank line, whichever lists were given.
    return text +
           "\r\n\r\nTheir settings were not read and keep their default values in the wizard. The wizard is not synchronised with the board: check these settings before you press Apply.";
}

void RevalidateChannel(clsQYModuleProperties& m, int channel) {
    // The adjustments take the input index too, like the input setup.
    m.ValidateInputSetup(channel * 2);
    m.ValidateOutputSetup(channel);
    m.ValidateOutputContentSetup(channel);
    m.ValidateVideoAction(channel);
    m.ValidateBrightnessContrast(channel);
    m.ValidateAdjustments(channel * 2);
}

bool CBoolText(std::string_view text) {
    // Trimmed first, so " true " is True; the names match in any case before the numeric test, so
    // "FALSE" is false, "0.5" and "-1" are true, and "yes" raises.
    const std::string trimmed = Trim(text);
    if (EqualsNoCase(trimmed, "True"))
        return true;
    if (EqualsNoCase(trimmed, "False"))
        return false;
    if (!IsNumeric(trimmed))
        RaiseTypeMismatch();
    return CDbl(trimmed) != 0;
}

} // namespace zr4
