#include "network/sending_stats.h"

#include "network/event_dispatcher.h"
#include "network/timestamp.h"

namespace OV::Mercury {

namespace {

template <size_t N>
void destroyInReverse(std::array<std::unique_ptr<IntrusiveStat>, N>& stats)
{
    for (size_t i = N; i-- > 0;)
        stats[i].reset();
}

} // namespace

SendingStats::SendingStats()
{
    for (auto& stat : stats_)
        stat = std::make_unique<IntrusiveStat>(container_);
}

SendingStats::~SendingStats()
{
    destroyInReverse(stats_);
    timer_ = TimerHandle();
}

void SendingStats::startTimer(EventDispatcher& dispatcher)
{
    timer_ = dispatcher.addTimer(1000000, this, nullptr, "SendingStats");
}

void SendingStats::stopTimer() { timer_.cancel(); }

void SendingStats::handleTimeout(TimerHandle, void*)
{
    for (IntrusiveStat* stat : *container_)
        stat->update(1.0);
}

ReceivingStats::ReceivingStats()
{
    for (auto& stat : stats_)
        stat = std::make_unique<IntrusiveStat>(container_);
}

ReceivingStats::~ReceivingStats() { destroyInReverse(stats_); }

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
