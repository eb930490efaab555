/*
 * Keeps the program-wide table of generated lines and fills one channel's row at a time.
 * GenerateCommands empties the row, then adds lines in a fixed order through RowWriter: input
 * lines, output lines, the picture comment, the four sequences, VLST, CTRST and BRGHT, the
 * on-screen messages, and last the ADJ line. Lines starting with "//ZR4" carry settings as
 * comments beside the commands. RowWriter refuses a line past the row's end (error 9) or one
 * holding a control character, so a failure leaves only the lines made before it.
 */
#include "engine/GenerateCommands.h"

#include "base/VbCompat.h"
#include "engine/CommandGrammar.h"
#include "engine/InputCommands.h"
#include "engine/OsdCommands.h"
#include "engine/OutputCommands.h"
#include "engine/PanelCommands.h"
#include "engine/ProgramState.h"
#include "engine/SequenceCommands.h"
#include "model/clsQYModuleProperties.h"

namespace zr4 {

CommandLineTable& CommandLines() {
    static CommandLineTable table;
    return table;
}

namespace {

CommandLineRow& Row(int channel) {
    if (channel < 0 || channel > 1)
        RaiseSubscript();
    return CommandLines()[static_cast<std::size_t>(channel)];
}

// Fills a row from line 0 onward, never beyond its last line. A line holding a control character
// is refused rather than sent: the board would take it as the end of the line or of its reply.
class RowWriter {
  public:
    explicit RowWriter(CommandLineRow& row) : row_(row) {}
    void Add(std::string line) {
        // Room is checked before content; a refused line is neither stored nor counted.
        if (next_ >= row_.size())
            RaiseSubscript();
        if (HoldsControlCharacter(line))
            RaiseInvalidLine(line);
        row_[next_++] = std::move(line);
    }

  private:
    CommandLineRow& row_;
    std::size_t next_ = 0;
};

} // namespace

void ClearCommandLines(int channel) {
    Row(channel).fill(std::string());
}

void GenerateCommands(int channel, const clsQYModuleProperties& m, bool oldStyle) {
    ClearCommandLines(channel);
    RowWriter out(Row(channel));
    // One letter serves every input word of both channels, taken from the first InputLetter entry.
    const std::string& letter = ProgramState().InputLetter[0];
    const int c = channel;
    const int input = channel * 2;

    out.Add("//ZR4 InVesaStandard" + letter + "=" + m.InputVesaStandard(input));
    out.Add(BuildICACommand(m, c, letter));
    const std::string source = m.InputSource(input);
    // At most one converter line is added; a source other than these three exact texts adds none.
    if (source == "ADC")
        out.Add(BuildADCCommand(m, letter));
    else if (source == "DVI")
        out.Add(BuildDVICommand(m, letter));
    else if (source == "VIDEO")
        out.Add(BuildVideoCommand(m, letter));
    out.Add(BuildRGBCommand(m, c, letter));
    out.Add(BuildNVMCommand(m, c, letter));

    out.Add("//ZR4 OutVesaStandard=" + m.OutputVesaStandard(c));
    out.Add(BuildOTIMECommand(m, c));
    if (m.OutputDCSEnabled(c) == "1")
        out.Add(BuildOCSYNCCommand(m, c));
    out.Add(BuildOSYNCCommand(m, c));
    out.Add(BuildOFORMCommand(m, c));
    out.Add(BuildSCPCommand(m, c, letter));
    out.Add("//ZR4 PICTURE" + letter + "=" + m.AOIPictureFile(input));

    // Old firmware takes BLPU/BLPD where newer takes VIDG/VIDL; each sequence may yield several
    // lines, added in order.
    const char* words[4] = {"PNPU", "PNPD", oldStyle ? "BLPU" : "VIDG", oldStyle ? "BLPD" : "VIDL"};
    for (int s = 0; s < 4; ++s)
        for (std::string& line : BuildSequenceCommands(m, c, s, words[s]))
            out.Add(std::move(line));

    out.Add(BuildVLSTCommand(m, c));
    out.Add(BuildCTRSTCommand(m, c));
    out.Add(BuildBRGHTCommand(m, c));

    // Old style gives 1 option line and 3 text lines; otherwise 3 and 9.
    const int messages = oldStyle ? 1 : 3;
    for (int k = 1; k <= messages; ++k)
        out.Add(BuildOSDOptCommand(m, c, k));
    for (int k = 1; k <= messages; ++k)
        for (int l = 1; l <= 3; ++l)
            out.Add(BuildOSDTextCommand(m, c, k, l));

    out.Add(BuildADJCommand(m, c, letter));
}

} // namespace zr4
