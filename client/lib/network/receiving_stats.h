#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/statistics.h"

namespace OV::Mercury {

// What a packet receiver receives; updated at most once a second.
class ReceivingStats {
public:
    enum Stat : size_t {
        BYTES_RECEIVED,
        PACKETS_RECEIVED,
        DUPLICATE_PACKETS_RECEIVED,
        PACKETS_RECEIVED_OFF_CHANNEL,
        BUNDLES_RECEIVED,
        MESSAGES_RECEIVED,
        OVERHEAD_BYTES_RECEIVED,
        CORRUPTED_PACKETS_RECEIVED,
        CORRUPTED_BUNDLES_RECEIVED,
        NUM_STATS
    };

    ReceivingStats();
    ReceivingStats(const ReceivingStats&) = delete;
    ReceivingStats& operator=(const ReceivingStats&) = delete;
    ~ReceivingStats();

    void update();
    IntrusiveStat& operator[](size_t stat) { return *stats_[stat]; }
    uint64_t lastUpdateTime() const { return lastUpdateTime_; }

private:
    StatContainer container_ = nullptr;
    std::array<std::unique_ptr<IntrusiveStat>, NUM_STATS> stats_;
    uint64_t lastUpdateTime_ = 0;
};

} // namespace OV::Mercury
