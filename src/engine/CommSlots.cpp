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

} // namespace zr4
