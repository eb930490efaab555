#pragma once

namespace zr4 {

// Registers the contrast and backlight page as the wizard's fifth step and the contrast table
// editor as the Maintenance menu's command. Keeps whatever pages were registered before.
void RegisterContrastPages();

} // namespace zr4
