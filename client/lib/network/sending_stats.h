#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cstdmf/timer_handle.h"
#include "network/statistics.h"

namespace OV::Mercury {

class EventDispatcher;

// What a network interface sends, updated once a second.
class SendingStats final : public TimerHandler {
public:
    enum Stat : size_t {
        BYTES_SENT,
        BYTES_RESENT,
        PACKETS_SENT,
        PACKETS_RESENT,
        PIGGYBACKS_SENT,
        PIGGYBACK_BYTES_SENT,
        PIGGYBACK_OVERHEAD,
        PACKETS_SENT_OFF_CHANNEL,
        BUNDLES_SENT,
        MESSAGES_SENT,
        RELIABLE_MESSAGES_SENT,
        FAILED_SENDS,
        UNUSED,
        NUM_STATS
    };

    SendingStats();
    SendingStats(const SendingStats&) = delete;
    SendingStats& operator=(const SendingStats&) = delete;
    ~SendingStats() override;

    void startTimer(EventDispatcher& dispatcher);
    void stopTimer();

    IntrusiveStat& operator[](Stat stat) { return *stats_[stat]; }
    StatContainer container() const { return container_; }

private:
    void handleTimeout(TimerHandle handle, void* arg) override;

    TimerHandle timer_;
    StatContainer container_ = nullptr;
    std::array<std::unique_ptr<IntrusiveStat>, NUM_STATS> stats_;
};

} // namespace OV::Mercury
