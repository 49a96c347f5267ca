#include "network/condemned_channels.h"

#include "cstdmf/log.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/timestamp.h"
#include "network/udp_channel.h"

namespace OV::Mercury {

namespace {

constexpr int64_t kCheckPeriodMicros = 60000000;

} // namespace

CondemnedChannels::~CondemnedChannels()
{
    timer_.cancel();
}

void CondemnedChannels::finish(UDPChannel& channel)
{
    if (!channel.isDestroyed())
        channel.Channel::destroy();
}

bool CondemnedChannels::shouldDelete(UDPChannel& channel) const
{
    if (channel.oldestUnacked() == SEQ_NONE || channel.hasRemoteFailed())
        return true;
    const uint64_t now = EventTimeStampProvider::getEventTimestamp();
    const auto timeout = static_cast<uint64_t>(kTimeoutSeconds * stampsPerSecond());
    if (now - channel.lastReceivedTime() <= timeout || now - channel.lastReliableSendTime() <= timeout)
        return false;
    OV_LOGF(Logging::Level::Info, "Network", "CondemnedChannels::handleTimeout: Condemned channel %s has timed out.\n",
            channel.c_str());
    return true;
}

void CondemnedChannels::add(UDPChannel& channel)
{
    if (shouldDelete(channel)) {
        finish(channel);
        return;
    }
    channels_.insert(&channel);
    if (!timer_.isSet())
        timer_ =
            channel.networkInterface().dispatcher().addTimer(kCheckPeriodMicros, this, nullptr, "CondemnedChannels");
}

void CondemnedChannels::removeChannel(UDPChannel& channel)
{
    channels_.erase(&channel);
}

bool CondemnedChannels::deleteFinishedChannels()
{
    for (auto it = channels_.begin(); it != channels_.end();) {
        UDPChannel* channel = *it;
        if (shouldDelete(*channel)) {
            it = channels_.erase(it);
            finish(*channel);
        } else {
            ++it;
        }
    }
    if (!channels_.empty())
        return false;
    timer_.cancel();
    return true;
}

bool CondemnedChannels::hasUnackedPackets() const
{
    for (const UDPChannel* channel : channels_)
        if (channel->oldestUnacked() != SEQ_NONE)
            return true;
    return false;
}

void CondemnedChannels::handleTimeout(TimerHandle, void*)
{
    deleteFinishedChannels();
}

} // namespace OV::Mercury
