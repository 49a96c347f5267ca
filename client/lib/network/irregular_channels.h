#pragma once

#include "network/monitored_channels.h"

namespace OV::Mercury {

// Channels whose owner does not send regularly while they still wait for
// acknowledgements: a timer sends on them, which runs their resend checks.
class IrregularChannels final : public MonitoredChannels {
public:
    static constexpr float kDefaultPeriod = 1.0f;

private:
    void handleTimeout(TimerHandle handle, void* arg) override;
    MonitoredPosition& channelIter(UDPChannel& channel) const override { return channel.irregularPosition(); }
    float defaultPeriod() const override { return kDefaultPeriod; }
};

} // namespace OV::Mercury
