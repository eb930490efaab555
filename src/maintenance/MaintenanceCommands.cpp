/*
 * Fills five slots of the shell's services table with the maintenance command handlers; a second
 * call stores the same functions again.
 */
#include "maintenance/MaintenanceCommands.h"

#include "maintenance/EdidCommands.h"
#include "maintenance/FontDownload.h"
#include "maintenance/FpgaDownload.h"
#include "maintenance/frmFPGAspeed.h"
#include "shell/ShellServices.h"

namespace zr4 {

void RegisterMaintenanceCommands(ShellServices& services) {
    services.updateFPGA = mnuFPGA_Click;
    services.fpgaSpeed = mnuFPGAspeed_Click;
    services.fontDownload = mnuFontDownload_Click;
    services.loadEDID = mnuLoadEDID_Click;
    services.readEDID = mnuReadEDID_Click;
}

} // namespace zr4
