#include "network/traffic_stats.h"

#include "cstdmf/log.h"
#include "network/channel.h"
#include "network/network_interface.h"

namespace OV::Mercury {

namespace {

OVTrafficStatNode* node = nullptr;

} // namespace

OVTrafficStatNode* OVTrafficStatNode::instance()
{
    return node;
}

void OVTrafficStatNode::setInstance(OVTrafficStatNode* instance)
{
    node = instance;
}

OVTrafficStatNode::TrafficMap* OVTrafficStatNode::registerInterface(NetworkInterface* networkInterface,
                                                                    const Address& address, bool isExternal)
{
    if (node == nullptr)
        return nullptr;
    InterfaceRecord& record = node->interfaces_[networkInterface];
    record.address = address;
    record.isExternal = isExternal;
    return &record.traffic;
}

void OVTrafficStatNode::registerInterface(const Address& address)
{
    if (node == nullptr)
        return;
    for (auto& [networkInterface, record] : node->interfaces_) {
        if (record.isExternal)
            continue;
        record.traffic[address].name = "<NONE>";
        OV_LOGF(Logging::Level::Info, nullptr, "OVTrafficStatNode::registerInterface: %s->%s\n", address.c_str(),
                "<NONE>");
    }
}

void countSentMessage(const Channel* channel, uint8_t id, int32_t length)
{
    if (node == nullptr || channel == nullptr)
        return;
    OVTrafficStatNode::MessageCounts& counts = node->messageCounts(channel->networkInterface().isExternal(), id);
    counts.messages += 1;
    counts.bytes += static_cast<uint64_t>(length) + 2;
}

} // namespace OV::Mercury
