#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "network/address.h"

namespace OV::Mercury {

class Channel;
class NetworkInterface;

// Traffic per interface, source address and message id. Nothing in the
// client creates a node, so the counting points below stay idle unless a
// tool installs one.
class OVTrafficStatNode {
public:
    struct TrafficEntry {
        std::string name;
        uint64_t bytes = 0;
        uint64_t packets = 0;
        uint32_t freshness = 0;
    };
    using TrafficMap = std::map<Address, TrafficEntry>;

    struct MessageCounts {
        uint64_t messages = 0;
        uint64_t bytes = 0;
    };

    // The process-wide node, or null.
    static OVTrafficStatNode* instance();
    static void setInstance(OVTrafficStatNode* node);

    // The interface's traffic map, or null without a node.
    static TrafficMap* registerInterface(NetworkInterface* networkInterface, const Address& address, bool isExternal);
    // Names an anonymous peer in the maps of the internal interfaces.
    static void registerInterface(const Address& address);

    MessageCounts& messageCounts(bool isExternal, uint8_t id) { return messageCounts_[isExternal ? 1 : 0][id]; }

private:
    struct InterfaceRecord {
        TrafficMap traffic;
        Address address;
        bool isExternal = true;
    };

    std::map<NetworkInterface*, InterfaceRecord> interfaces_;
    MessageCounts messageCounts_[2][256];
};

// Counts one message written on a channel's bundle (nothing without a node).
void countSentMessage(const Channel* channel, uint8_t id, int32_t length);

} // namespace OV::Mercury
