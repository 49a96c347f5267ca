#pragma once

#include <set>

#include "network/frequent_task.h"
#include "network/udp_channel.h"

namespace OV::Mercury {

// Channels whose send waits for the end of the dispatcher's pass. It holds
// a reference to each until the send.
class DelayedChannels final : public FrequentTask {
public:
    DelayedChannels() : FrequentTask("DelayedChannels") {}

    void add(UDPChannel& channel) { channels_.insert(UDPChannelPtr(&channel)); }
    // Sends on the channel now if it was waiting.
    void sendIfDelayed(UDPChannel& channel);
    void doTask() override;

    size_t size() const { return channels_.size(); }

private:
    struct ByPointer {
        bool operator()(const UDPChannelPtr& a, const UDPChannelPtr& b) const { return a.get() < b.get(); }
    };
    std::set<UDPChannelPtr, ByPointer> channels_;
};

} // namespace OV::Mercury
