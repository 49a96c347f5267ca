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

void SendingStats::stopTimer()
{
    timer_.cancel();
}

void SendingStats::handleTimeout(TimerHandle, void*)
{
    for (IntrusiveStat* stat : *container_)
        stat->update(1.0);
}

} // namespace OV::Mercury
