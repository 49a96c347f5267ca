#include "network/monitored_channels.h"

#include "network/event_dispatcher.h"
#include "network/network_interface.h"

namespace OV::Mercury {

MonitoredChannels::~MonitoredChannels()
{
    timer_.cancel();
}

void MonitoredChannels::addChannel(UDPChannel& channel)
{
    MonitoredPosition& position = channelIter(channel);
    if (position)
        return;
    position = channels_.insert(channels_.end(), &channel);
    if (!timer_.isSet())
        setPeriod(defaultPeriod(), channel.networkInterface().dispatcher());
}

void MonitoredChannels::removeChannel(UDPChannel& channel)
{
    MonitoredPosition& position = channelIter(channel);
    if (!position)
        return;
    channels_.erase(*position);
    position.reset();
}

void MonitoredChannels::setPeriod(float seconds, EventDispatcher& dispatcher)
{
    timer_.cancel();
    if (seconds > 0.0f)
        timer_ = dispatcher.addTimer(static_cast<int64_t>(seconds * 1000000.0f), this, nullptr, "MonitoredChannels");
    period_ = seconds;
}

} // namespace OV::Mercury
