#pragma once

#include <map>

#include "cstdmf/timer_handle.h"
#include "network/address.h"

namespace OV::Mercury {

class EventDispatcher;

// Addresses whose channels went away in the last minute: late packets from
// them are ignored rather than reported.
class RecentlyDeadChannels final : public TimerHandler {
public:
    static constexpr int64_t kMemoryMicros = 60000000;

    explicit RecentlyDeadChannels(EventDispatcher& dispatcher) : dispatcher_(dispatcher) {}
    RecentlyDeadChannels(const RecentlyDeadChannels&) = delete;
    RecentlyDeadChannels& operator=(const RecentlyDeadChannels&) = delete;
    ~RecentlyDeadChannels() override;

    void add(const Address& address);
    bool isRecentlyDead(const Address& address) const { return channels_.count(address) != 0; }
    size_t size() const { return channels_.size(); }

private:
    void handleTimeout(TimerHandle handle, void* arg) override;

    std::map<Address, TimerHandle> channels_;
    EventDispatcher& dispatcher_;
};

} // namespace OV::Mercury
