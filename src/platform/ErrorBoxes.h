#pragma once

#include <exception>

namespace zr4 {

class ZrError;

// An exception as the error boxes show it: one that is not a ZrError is error 51 with its text.
ZrError AsZrError(const std::exception& e);

// The error boxes, one per form. The page form ends in CR LF CR LF, "Error Number:  0x" and the
// number (a window's load, close, connection, downloads and pages); the menu form in CR CR,
// "Error number = 0x" and the number (a window's file commands).
void ShowPageError(const std::exception& e);
void ShowMenuError(const std::exception& e);
// The menu form in a box captioned "ZR4configure": the main window's menus, the maintenance
// commands and the project window's file commands.
void ShowProgramError(const std::exception& e);

// The end of an operation that may have shown the hourglass: the normal pointer first, then the
// box of that form.
void EndWithPageError(const std::exception& e);
void EndWithMenuError(const std::exception& e);
void EndWithProgramError(const std::exception& e);

} // namespace zr4
