#include "engine/CommSlots.h"

#include "base/VbCompat.h"

namespace zr4 {

std::int16_t CommSlotPool::FindFreeComm() {
    int i = 0;
    while (i < kSlots - 1 && tags_[static_cast<std::size_t>(i)] == "used")
        ++i;
    if (i == kSlots - 1)
        return -1;
    tags_[static_cast<std::size_t>(i)] = "used";
    return static_cast<std::int16_t>(i);
}

void CommSlotPool::ReleaseComm(std::int16_t index) {
    if (index < 0 || index >= kSlots)
        throw ZrError(ErrNoControlElement,
                      "Control array element '" + std::to_string(index) + "' doesn't exist");
    tags_[static_cast<std::size_t>(index)].clear();
    if (closePort)
        closePort(index);
}

CommSlotPool& CommSlots() {
    static CommSlotPool pool;
    return pool;
}

CommSlot CommSlot::Take(CommSlotPool& pool) {
    const std::int16_t index = pool.FindFreeComm();
    return index < 0 ? CommSlot() : CommSlot(pool, index);
}

CommSlot::CommSlot(CommSlot&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), index_(std::exchange(other.index_, -1)) {}

CommSlot& CommSlot::operator=(CommSlot&& other) noexcept {
    if (this != &other) {
        GiveBack();
        pool_ = std::exchange(other.pool_, nullptr);
        index_ = std::exchange(other.index_, -1);
    }
    return *this;
}

void CommSlot::Release() {
    if (index_ < 0)
        return;
    // The handle holds none before the pool is told, so a failing close cannot give it back twice.
    CommSlotPool* pool = std::exchange(pool_, nullptr);
    pool->ReleaseComm(std::exchange(index_, std::int16_t{-1}));
}

void CommSlot::GiveBack() noexcept {
    try {
        Release();
    } catch (...) {
        // The pool freed the slot before closing its port; an ending handle has nobody to tell.
    }
}

} // namespace zr4
