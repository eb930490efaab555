#pragma once

#include <string>

namespace zr4 {

// Program-wide variables shared by the windows, the pages and the engine. One instance for
// the program; tests reset it with ResetProgramState().
struct ProgramWide {
    int CurrentChannel = 0;
    int CurrentInput = 0;
    std::string InputLetter[2] = {"A", "B"};
    bool FeedbackHigh = false;
    bool ConfigureEnabled = false;
    int FPGADownloadSpeed = 0;
    bool OldSequencesSeen = false;
    bool SequenceStyleChanged = false;
    // The contrast table editor's command prefixes, one per table row (filled at each opening).
    std::string GainTableCommands1[33];
    std::string GainTableCommands2[17];
    std::string GainTableCommands3[33];
};

ProgramWide& ProgramState();
void ResetProgramState();

// The module's index of the input the input pages work on: CurrentChannel x 2 + CurrentInput.
int CurrentInputIndex();

} // namespace zr4
