#include "network/channel_map.h"

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/network_interface.h"
#include "network/recently_dead_channels.h"
#include "network/udp_channel.h"

namespace OV::Mercury {

bool ChannelMap::add(UDPChannel& channel)
{
    return channels_.try_emplace(channel.addr(), &channel).second;
}

void ChannelMap::remove(UDPChannel& channel)
{
    if (channel.isExternal())
        if (RecentlyDeadChannels* recentlyDead = networkInterface_.recentlyDeadChannels())
            recentlyDead->add(channel.addr());
    if (channels_.erase(channel.addr()) == 0)
        CRITICAL_MSG("ChannelMap::remove: Channel not found %s!\n", channel.addr().c_str());
}

UDPChannel* ChannelMap::find(const Address& address) const
{
    // Only a host address can name a channel.
    if (!address.isSet())
        return nullptr;
    const auto it = channels_.find(address);
    return it != channels_.end() ? it->second : nullptr;
}

void ChannelMap::delAnonymous(const Address& address)
{
    const auto it = channels_.find(address);
    if (it == channels_.end()) {
        OV_LOGF(Logging::Level::Error, nullptr, "ChannelMap::delAnonymous: Couldn't find channel for address %s\n",
                address.c_str());
        return;
    }
    if (it->second->isAnonymous())
        it->second->condemn();
    else
        OV_LOGF(Logging::Level::Error, nullptr, "ChannelMap::delAnonymous: UDPChannel to %s is not anonymous!\n",
                address.c_str());
}

void ChannelMap::destroyOwnedChannels()
{
    for (auto it = channels_.begin(); it != channels_.end();) {
        UDPChannel* channel = (it++)->second;
        if (!channel->isDestroyed() && (channel->isAnonymous() || channel->isCondemned()))
            channel->Channel::destroy();
        else
            OV_LOGF(Logging::Level::Info, nullptr,
                    "ChannelMap::destroyOwnedChannels: Channel to %s is still registered\n", channel->c_str());
    }
}

} // namespace OV::Mercury
