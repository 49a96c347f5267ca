#pragma once

#include <map>

#include "network/address.h"

namespace OV::Mercury {

class NetworkInterface;
class UDPChannel;

// The UDP channels of one network interface by remote address. It holds no
// references: a channel enters when it takes an address and leaves when it
// drops it.
class ChannelMap {
public:
    explicit ChannelMap(NetworkInterface& networkInterface) : networkInterface_(networkInterface) {}
    ChannelMap(const ChannelMap&) = delete;
    ChannelMap& operator=(const ChannelMap&) = delete;

    // False, with the map unchanged, when the address already has a channel.
    bool add(UDPChannel& channel);
    // Remembers an external channel's address as recently dead; a channel
    // that is not in the map is a fatal error.
    void remove(UDPChannel& channel);
    // The channel to a host address, or null.
    UDPChannel* find(const Address& address) const;
    // Condemns the anonymous channel to address.
    void delAnonymous(const Address& address);
    // Destroys the anonymous and condemned channels; the others are
    // reported as still registered.
    void destroyOwnedChannels();

    size_t size() const { return channels_.size(); }
    const std::map<Address, UDPChannel*>& channels() const { return channels_; }

private:
    NetworkInterface& networkInterface_;
    std::map<Address, UDPChannel*> channels_;
};

} // namespace OV::Mercury
