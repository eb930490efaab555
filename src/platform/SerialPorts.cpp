/*
 * Keeps one array of serial-port controls for the program, built on first use, creating each
 * control when its index is first asked for. Building the array registers a slot-pool callback
 * that closes the port of a slot given back.
 */
#include "platform/SerialPorts.h"

#include "base/VbCompat.h"
#include "engine/CommSlots.h"

#include <array>
#include <memory>

namespace zr4 {

namespace {

struct PortArray {
    PortArray() {
        CommSlots().closePort = [this](int index) {
            if (auto& p = ports[static_cast<std::size_t>(index)])
                p->Close();
        };
    }
    // The callback is cleared here so that the pool cannot call into the array once it is gone.
    ~PortArray() { CommSlots().closePort = nullptr; }
    std::array<std::unique_ptr<SerialLine>, CommSlotPool::kSlots> ports;
};

PortArray& Array() {
    static PortArray array;
    return array;
}

} // namespace

SerialLine& MSComm(int index) {
    if (index < 0 || index >= CommSlotPool::kSlots)
        throw ZrError(ErrNoControlElement,
                      "Control array element '" + std::to_string(index) + "' doesn't exist");
    auto& p = Array().ports[static_cast<std::size_t>(index)];
    // Created on first access; the close loops skip slots with no control.
    if (!p)
        p = std::make_unique<SerialLine>();
    return *p;
}

void CloseAllCommPorts() {
    for (auto& p : Array().ports)
        if (p)
            p->Close();
}

} // namespace zr4
