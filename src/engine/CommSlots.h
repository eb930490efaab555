#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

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

// One taken slot of a pool: the holder talks through it while it lives, and it goes back to its
// pool (closing its port) when the holder gives it back or ends. Moving hands the slot on; the
// moved-from handle holds none.
class CommSlot {
  public:
    CommSlot() = default; // holds none
    // The lowest free slot of the pool, or a handle holding none when all are taken.
    static CommSlot Take(CommSlotPool& pool = CommSlots());

    ~CommSlot() { GiveBack(); }
    CommSlot(CommSlot&& other) noexcept;
    CommSlot& operator=(CommSlot&& other) noexcept;
    CommSlot(const CommSlot&) = delete;
    CommSlot& operator=(const CommSlot&) = delete;

    // The slot's index, -1 when the handle holds none.
    std::int16_t Index() const { return index_; }
    explicit operator bool() const { return index_ >= 0; }
    // Gives the slot back now, closing its port; the handle holds none afterwards.
    void Release();

  private:
    CommSlot(CommSlotPool& pool, std::int16_t index) : pool_(&pool), index_(index) {}
    // Release that cannot throw, for the end of the handle and for a move onto it.
    void GiveBack() noexcept;

    CommSlotPool* pool_ = nullptr;
    std::int16_t index_ = -1;
};

} // namespace zr4
