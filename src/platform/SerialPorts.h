#pragma once

#include "platform/SerialLine.h"

namespace zr4 {

// The main window's array of 61 serial-port controls, indices 0..60, which the slot pool
// hands out (zr4::CommSlots()). Giving a slot back closes its port. An index outside the
// array fails with error 340, like a control-array element that does not exist.
SerialLine& MSComm(int index);

// Closes every port of the array (at the program's end).
void CloseAllCommPorts();

} // namespace zr4
