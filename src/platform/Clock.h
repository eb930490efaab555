#pragma once

#include <cstdint>

namespace zr4 {

// The millisecond clock and sleeps, behind one interface so that time-out paths can be
// tested in milliseconds.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t Ms() = 0;           // milliseconds since an arbitrary start
    virtual void Sleep(std::int64_t ms) = 0; // blocks the calling thread
};

Clock& SystemClock();        // the clock the program uses
void SetClock(Clock* clock); // nullptr restores the steady clock

} // namespace zr4
