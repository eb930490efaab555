#pragma once

namespace zr4 {

// True while the busy pointer is shown: the connection windows' buttons then do nothing.
bool BusyPointerShown();
// The one program-wide pointer: the hourglass, or back to the normal pointer however often the
// hourglass was asked for.
void ShowBusyPointer();
void ResetMousePointer();

// The hourglass for the life of an operation; every way out shows the normal pointer again.
class BusyPointer {
  public:
    BusyPointer() { ShowBusyPointer(); }
    ~BusyPointer() { ResetMousePointer(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace zr4
