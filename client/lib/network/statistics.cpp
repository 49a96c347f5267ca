#include "network/statistics.h"

#include <cstddef>

namespace OV::Mercury {

IntrusiveStat::IntrusiveStat(StatContainer& holder) : holder_(holder)
{
    if (holder_ == nullptr)
        holder_ = new std::vector<IntrusiveStat*>;
    index_ = static_cast<int64_t>(holder_->size());
    holder_->push_back(this);
}

IntrusiveStat::~IntrusiveStat()
{
    if (holder_ == nullptr || index_ < 0)
        return;
    // The last statistic takes this one's place; order is not kept.
    IntrusiveStat* last = holder_->back();
    (*holder_)[static_cast<size_t>(index_)] = last;
    last->index_ = index_;
    holder_->pop_back();
    if (holder_->empty()) {
        delete holder_;
        holder_ = nullptr;
    }
}

void IntrusiveStat::update(double elapsedSeconds)
{
    const uint64_t delta = value_ - previous_;
    previous_ = value_;
    for (Rate& rate : rates_)
        rate.average = (1.0f - rate.bias) * static_cast<float>(static_cast<double>(delta) / elapsedSeconds) +
                       rate.bias * rate.average;
}

} // namespace OV::Mercury
