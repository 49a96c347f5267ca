#pragma once

#include "cstdmf/timer_handle.h"
#include "network/udp_channel.h"

namespace OV::Mercury {

class EventDispatcher;

// A set of UDP channels checked by one repeating timer. Each channel keeps
// its position in the set's list, so joining and leaving take constant
// time. The set holds no references. Its timer starts with the first
// channel and runs until the set is destroyed.
class MonitoredChannels : public TimerHandler {
public:
    MonitoredChannels() = default;
    MonitoredChannels(const MonitoredChannels&) = delete;
    MonitoredChannels& operator=(const MonitoredChannels&) = delete;
    ~MonitoredChannels() override;

    void addChannel(UDPChannel& channel);
    void removeChannel(UDPChannel& channel);
    void setPeriod(float seconds, EventDispatcher& dispatcher);

    bool contains(UDPChannel& channel) { return channelIter(channel).has_value(); }
    size_t size() const { return channels_.size(); }
    float period() const { return period_; }

protected:
    // The position the channel keeps for this set.
    virtual MonitoredPosition& channelIter(UDPChannel& channel) const = 0;
    virtual float defaultPeriod() const = 0;

    // Each channel in list order; the next entry is taken first, so the
    // visit may remove the channel.
    template <class Visit>
    void forEachChannel(Visit visit)
    {
        for (auto it = channels_.begin(); it != channels_.end();) {
            UDPChannel* channel = *it++;
            visit(*channel);
        }
    }

private:
    MonitoredChannelList channels_;
    float period_ = 0.0f;
    TimerHandle timer_;
};

} // namespace OV::Mercury
