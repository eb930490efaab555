#pragma once

namespace zr4 {

// Maintenance > Download Font Table: writes the on-screen-display font into the active child
// window's board, one acknowledged byte at a time.
void mnuFontDownload_Click();

} // namespace zr4
