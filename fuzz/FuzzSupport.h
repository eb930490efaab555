#pragma once

// What the fuzz targets share: a new module built once (each input starts from an assigned copy,
// the same state at a fraction of the construction's cost), and a check that stops the run with
// a crash, so that libFuzzer keeps the input, when a property that must hold does not.

#include "engine/VesaStandards.h"
#include "model/clsQYModuleProperties.h"

#include <cstdio>
#include <cstdlib>

namespace zr4::fuzz {

inline const clsQYModuleProperties& NewModule() {
    static const clsQYModuleProperties pristine = [] {
        BuildVesaStandards();
        return clsQYModuleProperties();
    }();
    return pristine;
}

inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

} // namespace zr4::fuzz
