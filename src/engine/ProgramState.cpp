/*
 * Keeps one program-wide state in a function-local static; resetting assigns a fresh ProgramWide,
 * and the input index is derived from it.
 */
#include "engine/ProgramState.h"

#include "base/VbCompat.h"

#include <cstdint>

namespace zr4 {

ProgramWide& ProgramState() {
    static ProgramWide state;
    return state;
}

void ResetProgramState() {
    ProgramState() = ProgramWide{};
}

int CurrentInputIndex() {
    const ProgramWide& s = ProgramState();
    return Index16(static_cast<std::int64_t>(s.CurrentChannel) * 2 + s.CurrentInput);
}

} // namespace zr4
