#pragma once

#include <cstdint>
#include <set>

#include "cstdmf/timer_handle.h"

namespace OV::Mercury {

class UDPChannel;

// Channels their owner has let go, kept until their last reliable packets
// are acknowledged, their peer is gone, or a minute passes without news.
// Each is held by its own self-reference, which finishing drops. No channel
// of this client is indexed, so one container holds them all.
class CondemnedChannels final : public TimerHandler {
public:
    static constexpr double kTimeoutSeconds = 60.0;

    CondemnedChannels() = default;
    CondemnedChannels(const CondemnedChannels&) = delete;
    CondemnedChannels& operator=(const CondemnedChannels&) = delete;
    ~CondemnedChannels() override;

    void add(UDPChannel& channel);
    // Takes the channel out without finishing it.
    void removeChannel(UDPChannel& channel);
    bool shouldDelete(UDPChannel& channel) const;
    // True when no channel is left.
    bool deleteFinishedChannels();

    size_t size() const { return channels_.size(); }
    bool hasUnackedPackets() const;

private:
    void handleTimeout(TimerHandle handle, void* arg) override;
    static void finish(UDPChannel& channel);

    std::set<UDPChannel*> channels_;
    TimerHandle timer_;
};

} // namespace OV::Mercury
