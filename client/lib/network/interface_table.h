#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cstdmf/timer_handle.h"
#include "network/input_message_handler.h"
#include "network/interface_element.h"

namespace OV::Mercury {

class EventDispatcher;

// A count smoothed once a second: each second's count weighs in at
// (1 - weight) and fades to 5 % after five seconds.
struct SmoothedCount {
    static constexpr float kInitialWeight = 0.54928029f; // 0.05 ^ (1/5)

    float weight = kInitialWeight;
    float average = 0.0f;
    uint32_t count = 0;

    void tick()
    {
        average = (1.0f - weight) * static_cast<float>(count) + weight * average;
        count = 0;
    }
};

// Maps each message id of an interface to its element and handler.
class InterfaceTable final : public TimerHandler {
public:
    struct Entry {
        InterfaceElement element;
        InputMessageHandler* handler = nullptr;
        SmoothedCount messages;
        SmoothedCount bytes;
    };

    explicit InterfaceTable(EventDispatcher& dispatcher);
    InterfaceTable(const InterfaceTable&) = delete;
    InterfaceTable& operator=(const InterfaceTable&) = delete;
    ~InterfaceTable() override;

    const InterfaceElement& element(uint8_t id) const { return entries_[id].element; }
    InputMessageHandler* handler(uint8_t id) const { return entries_[id].handler; }
    void serve(const InterfaceElement& element, uint8_t id, InputMessageHandler* handler);
    Entry& entry(uint8_t id) { return entries_[id]; }

    const std::string& name() const { return name_; }
    int32_t id() const { return id_; }

private:
    void handleTimeout(TimerHandle handle, void* arg) override;

    std::string name_;
    int32_t id_ = 0;
    std::array<Entry, 256> entries_;
    TimerHandle timer_;
};

} // namespace OV::Mercury
