#include "network/delayed_channels.h"

#include "cstdmf/log.h"

namespace OV::Mercury {

void DelayedChannels::sendIfDelayed(UDPChannel& channel)
{
    const auto it = channels_.find(UDPChannelPtr(&channel));
    if (it == channels_.end())
        return;
    const UDPChannelPtr waiting = *it;
    channels_.erase(it);
    waiting->send();
}

void DelayedChannels::doTask()
{
    // Sends may add channels again; they wait for the next pass.
    std::set<UDPChannelPtr, ByPointer> due;
    due.swap(channels_);
    for (const UDPChannelPtr& channel : due) {
        if (channel->isDead())
            continue;
        if (channel->hasAddress())
            channel->send();
        else
            OV_LOGF(Logging::Level::Error, nullptr,
                    "DelayedChannels::doTask: Channel with index %d has been reset. hasUnsentData = %d\n",
                    channel->indexedId(), channel->hasUnsentData() ? 1 : 0);
    }
}

} // namespace OV::Mercury
