#pragma once

namespace zr4 {

struct ShellServices;

// Puts the board maintenance commands into the main window's Maintenance menu.
void RegisterMaintenanceCommands(ShellServices& services);

} // namespace zr4
