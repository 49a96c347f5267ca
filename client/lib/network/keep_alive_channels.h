#pragma once

#include <cstdint>

#include "network/monitored_channels.h"

namespace OV::Mercury {

// Sends a reliable empty bundle on each member that has heard nothing for
// twice the period, and fails one that has heard nothing for a minute. A
// long stall of the timer itself (the process stopped, say) suspends the
// time-outs for a minute rather than failing every channel.
class KeepAliveChannels final : public MonitoredChannels {
public:
    static constexpr float kDefaultPeriod = 2.5f;
    static constexpr double kTimeoutSeconds = 60.0;

private:
    void handleTimeout(TimerHandle handle, void* arg) override;
    MonitoredPosition& channelIter(UDPChannel& channel) const override { return channel.keepAlivePosition(); }
    float defaultPeriod() const override { return kDefaultPeriod; }

    uint64_t lastInvocationTime_ = 0;
    uint64_t suspendedSince_ = 0;
};

} // namespace OV::Mercury
