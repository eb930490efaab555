#pragma once

// Helpers every test may use, with no Qt: the number of a raised error and a run under a
// comma-decimal locale.

#include "base/VbCompat.h"

#include <clocale>
#include <cstdint>
#include <string>

namespace zr4::test {

// The number of the ZrError the call raised, 0 when it returned normally; the error's
// description goes to *text when asked for.
template <typename F> std::int64_t ErrorOf(F&& f, std::string* text = nullptr) {
    try {
        f();
    } catch (const ZrError& e) {
        if (text)
            *text = e.description();
        return e.number();
    }
    return 0;
}

// Runs the body in the C locale and again in a locale whose decimal separator is the comma,
// when the machine has one.
template <typename F> void InBothLocales(F body) {
    body();
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            body();
            std::setlocale(LC_ALL, "C");
            return;
        }
    }
}

} // namespace zr4::test
