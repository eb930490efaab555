#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zr4 {

// The pool of serial-port slots: 61 elements, of which 0..59 are handed out. A slot is taken
// while its tag is "used". The platform layer attaches the real ports and is told to close
// one when its slot is given back.
class CommSlotPool {
  public:
    static constexpr int kSlots = 61;

    // Lowest free slot below 60, marked "used"; -1 when all are taken.
    std::int16_t FindFreeComm();
    // Clears the tag, then closes the slot's port (error 340 for an index outside 0..60).
    void ReleaseComm(std::int16_t index);

    const std::string& Tag(int index) const { return tags_.at(static_cast<std::size_t>(index)); }

    // Called by ReleaseComm with the slot whose port must be closed if it is open.
    std::function<void(int)> closePort;

  private:
    std::array<std::string, kSlots> tags_{};
};

CommSlotPool& CommSlots();

} // namespace zr4
