#include "network/receiving_stats.h"

#include "network/timestamp.h"

namespace OV::Mercury {

ReceivingStats::ReceivingStats()
{
    for (auto& stat : stats_)
        stat = std::make_unique<IntrusiveStat>(container_);
}

ReceivingStats::~ReceivingStats()
{
    for (size_t i = NUM_STATS; i-- > 0;)
        stats_[i].reset();
}

void ReceivingStats::update()
{
    const uint64_t now = EventTimeStampProvider::getEventTimestamp();
    if (now < lastUpdateTime_ + static_cast<uint64_t>(stampsPerSecond()))
        return;
    const double elapsed = static_cast<double>(now - lastUpdateTime_) * secondsPerStamp();
    for (IntrusiveStat* stat : *container_)
        if (elapsed > 0)
            stat->update(elapsed);
    lastUpdateTime_ = now;
}

} // namespace OV::Mercury
