/*
 * Reads one text line into channel 0 of a module. Empty lines are skipped, and lines starting "//"
 * may carry the connection number or a few module settings. Any other line must read "ZR4 <word>
 * ..." with at least three words, and its upper-cased word picks the parser for that command word.
 * MatchFrameCountsToClock runs separately after a whole read: for a FSYNC or EXT source it
 * searches frame counts so that the computed pixel clock equals the clock the line carried.
 */
#include "engine/ParseReply.h"

#include "base/VbCompat.h"
#include "engine/CommandGrammar.h"
#include "engine/InputCommands.h"
#include "engine/OsdCommands.h"
#include "engine/OutputCommands.h"
#include "engine/PanelCommands.h"
#include "engine/SequenceCommands.h"
#include "engine/StatusReplies.h"
#include "engine/VesaStandards.h"
#include "model/clsQYModuleProperties.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zr4 {

namespace {

void ParseConnectionLine(const std::vector<std::string>& words, clsQYModuleProperties& m) {
    constexpr std::size_t kKeyLength = 13; // "//CONNECTION="
    // The value follows the key inside the same word, or in the next word when the first word is
    // only the key. A missing or non-numeric value leaves the connection unchanged.
    std::string value = words[0].size() > kKeyLength ? words[0].substr(kKeyLength)
                        : words.size() > 1           ? words[1]
                                                     : std::string();
    if (IsNumeric(value))
        m.Connection(value);
}

void ParseModuleComment(std::string_view line, const std::vector<std::string>& words,
                        clsQYModuleProperties& m) {
    // The caller guarantees at least three words, so words[2] exists. Keys match in any case.
    std::string key = ToUpper(words[1]);
    if (key == "HORIZSYNCWIDTHA" && IsNumeric(words[2]))
        m.InputHPulseWidth(0, words[2]);
    if (key == "HORIZSYNCWIDTHB" && IsNumeric(words[2]))
        m.InputHPulseWidth(1, words[2]);
    if (key == "INVESASTANDARDA" || key == "INVESASTANDARDB") {
        // The name is the rest of the line, not one word. It is stored only when it is a known
        // standard name, and its last key letter picks channel 0 for A and 1 for B.
        std::string name = RestOfLine(line);
        if (IsVesaStandardName(name))
            m.InputVesaStandard(key.back() == 'A' ? 0 : 1, name);
    }
    if (key == "OUTVESASTANDARD") {
        std::string name = RestOfLine(line);
        if (IsOutputVesaStandardName(name))
            m.OutputVesaStandard(0, name);
    }
    // Picture file names are stored without any check.
    if (key == "PICTUREA")
        m.AOIPictureFile(0, RestOfLine(line));
    if (key == "PICTUREB")
        m.AOIPictureFile(1, RestOfLine(line));
}

void ParseCommentLine(std::string_view line, const std::vector<std::string>& words,
                      clsQYModuleProperties& m) {
    // The key matches in any case. substr clamps a shorter first word, so it simply fails to
    // match.
    if (ToUpper(std::string_view(words[0]).substr(0, 13)) == "//CONNECTION=") {
        ParseConnectionLine(words, m);
        return;
    }
    // The marker is matched in its exact case, unlike the keys.
    if (words.size() >= 3 && words[0] == "//ZR4")
        ParseModuleComment(line, words, m);
}

// IBDA, ADCPHASEA, SAVE, APPLY and RESTORE are accepted and ignored, and any other unknown word
// refuses the line. The old and new sequence words share slots 2 and 3, and the flag is true only
// for BLPU and BLPD. The OSD digit comes from the word itself: OSD2 gives 2 and OSDOPT3 gives 3.
void Dispatch(const std::string& word, const CommandFields& f, clsQYModuleProperties& m) {
    if (word == "ICA")
        ParseICA(f, m);
    else if (word == "ADCA")
        ParseADC(f, m);
    else if (word == "DVIA" || word == "DVIB")
        ParseDVI(f, m, word == "DVIA" ? 0 : 1);
    else if (word == "VIDA" || word == "VIDB")
        ParseVideo(f, m, word == "VIDA" ? 0 : 1);
    else if (word == "IBDA" || word == "ADCPHASEA")
        return;
    else if (word == "ADJA")
        ParseADJ(f, m);
    else if (word == "NVMA")
        ParseNVM(f, m);
    else if (word == "RGBA")
        ParseRGB(f, m);
    else if (word == "SCPA")
        ParseSCP(f, m);
    else if (word == "OTIME")
        ParseOTIME(f, m);
    else if (word == "OCSYNC")
        ParseOCSYNC(f, m);
    else if (word == "OSYNC")
        ParseOSYNC(f, m);
    else if (word == "OFORM")
        ParseOFORM(f, m);
    else if (word == "PNPU")
        ParseSequenceStep(f, m, 0, false);
    else if (word == "PNPD")
        ParseSequenceStep(f, m, 1, false);
    else if (word == "BLPU" || word == "VIDG")
        ParseSequenceStep(f, m, 2, word == "BLPU");
    else if (word == "BLPD" || word == "VIDL")
        ParseSequenceStep(f, m, 3, word == "BLPD");
    else if (word == "VLST")
        ParseVLST(f, m);
    else if (word == "CTRST")
        ParseCTRST(f, m);
    else if (word == "BRGHT")
        ParseBRGHT(f, m);
    else if (word == "OSD1" || word == "OSD2" || word == "OSD3")
        ParseOSDText(f, m, word[3] - '0');
    else if (word == "OSDOPT1" || word == "OSDOPT2" || word == "OSDOPT3")
        ParseOSDOpt(f, m, word[6] - '0');
    else if (word == "STATUS")
        ParseStatus(f, m);
    else if (word == "MEAS2")
        ParseMeas2(f, m);
    else if (word == "MEAS")
        ParseMeas(f, m);
    else if (word == "SAVE" || word == "APPLY" || word == "RESTORE")
        return;
    else
        f.Refuse();
}

} // namespace

void ParseReply(std::string_view line, clsQYModuleProperties& moduleinfo) {
    if (line.empty() || line == "\r\n")
        return;
    // Such a byte would travel on to the board inside a command line.
    if (HoldsControlCharacter(line))
        RaiseInvalidLine(line);
    std::vector<std::string> words = SplitCommandLine(line);
    // A prefix test: the line is a comment only when its first word starts with "//".
    if (words[0].rfind("//", 0) == 0) {
        ParseCommentLine(line, words, moduleinfo);
        return;
    }
    // "zr4" is accepted in any case. A line with fewer than three words is invalid.
    if (words.size() < 3 || ToUpper(words[0]) != "ZR4")
        RaiseInvalidLine(line);
    CommandFields fields(line, words);
    Dispatch(ToUpper(words[1]), fields, moduleinfo);
}

// Any other source returns an empty result, whose held and sent are equal, so Kept is true.
FrameSyncClock MatchFrameCountsToClock(clsQYModuleProperties& m) {
    const std::string source = m.SyncSource(0);
    if (source != "FSYNC" && source != "EXT")
        return {};
    // The stored clock (the one the line gave) is what the channel reads under CLOCK.
    m.SyncSource(0, "CLOCK");
    const std::string clock = m.OutputPixelClock(0);
    m.SyncSource(0, source);
    const FrameSyncClock kept{source, clock, clock};
    const std::string inFrames = m.OutputInFrames(0);
    const std::string outFrames = m.OutputOutFrames(0);
    try {
        // The counts already held produce the carried clock, so nothing changes.
        if (m.OutputPixelClock(0) == clock)
            return kept;
        m.OutputInFrames(0, "1");
        m.OutputOutFrames(0, "1");
        // With counts 1:1 the computed clock is the base, and ratio is carried clock divided by
        // base; e.g. 148.5 over 74.25 gives 2. For each in count, only out counts within one of
        // round(ratio*in) are tried, and a ratio of 0 (base not positive) skips the search.
        const double oneToOne = Val(m.OutputPixelClock(0));
        const double ratio = oneToOne > 0 ? Val(clock) / oneToOne : 0;
        constexpr int kMostFrames = 255;
        for (int in = 1; ratio > 0 && in <= kMostFrames; ++in) {
            const long near = std::lround(ratio * in);
            for (long out = std::max(1L, near - 1); out <= std::min<long>(kMostFrames, near + 1); ++out) {
                m.OutputInFrames(0, std::to_string(in));
                m.OutputOutFrames(0, std::to_string(out));
                // The computed clock text must equal the carried text exactly.
                if (m.OutputPixelClock(0) == clock)
                    return kept;
            }
        }
    } catch (const ZrError&) {
        // Timing values the clock cannot be worked out from: the generator will say so.
        m.OutputInFrames(0, inFrames);
        m.OutputOutFrames(0, outFrames);
        return kept;
    }
    // No counts matched, so the original counts come back, and the result reports the clock those
    // counts produce.
    m.OutputInFrames(0, inFrames);
    m.OutputOutFrames(0, outFrames);
    try {
        return {source, clock, m.OutputPixelClock(0)};
    } catch (const ZrError&) {
        return kept;
    }
}

} // namespace zr4
