#include "network/recently_dead_channels.h"

#include "network/event_dispatcher.h"

namespace OV::Mercury {

RecentlyDeadChannels::~RecentlyDeadChannels()
{
    for (auto& [address, timer] : channels_)
        timer.cancel();
}

void RecentlyDeadChannels::add(const Address& address)
{
    TimerHandle& timer = channels_[address];
    timer.cancel();
    timer = dispatcher_.addOnceOffTimer(kMemoryMicros, this, nullptr, "UnnamedTimer");
}

void RecentlyDeadChannels::handleTimeout(TimerHandle handle, void*)
{
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
        if (it->second.node() == handle.node()) {
            channels_.erase(it);
            return;
        }
    }
}

} // namespace OV::Mercury
