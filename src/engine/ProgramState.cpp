#include "engine/ProgramState.h"

namespace zr4 {

ProgramWide& ProgramState() {
    static ProgramWide state;
    return state;
}

void ResetProgramState() { ProgramState() = ProgramWide{}; }

} // namespace zr4
