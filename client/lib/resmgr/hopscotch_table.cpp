#include "resmgr/hopscotch_table.h"

#include <new>

namespace resmgr {

template <class Key>
int32_t HopscotchTable<Key>::insert(Key key)
{
    if (capacity_ <= 0)
        return -1;
    const uint32_t capacity = static_cast<uint32_t>(capacity_);
    const uint32_t home = static_cast<uint32_t>(key % capacity);
    auto wrap = [capacity](uint64_t at) { return static_cast<uint32_t>(at % capacity); };

    uint32_t distance = 0;
    while (distance < capacity && (buckets_[wrap(uint64_t(home) + distance)].neighbourhood & kHopscotchOccupied)) {
        ++distance;
    }
    if (distance == capacity)
        return -1;

    // Move the free bucket back towards home: the entry that may move into it
    // is one homed 30 buckets before it.
    while (distance >= kHopscotchReach) {
        const uint32_t candidate = wrap(uint64_t(home) + distance - (kHopscotchReach - 1));
        const uint32_t hops = buckets_[candidate].neighbourhood & ~kHopscotchOccupied;
        if (hops == 0)
            return -1;
        const uint32_t c = static_cast<uint32_t>(__builtin_ctz(hops));
        const uint32_t from = wrap(uint64_t(candidate) + c);
        const uint32_t to = wrap(uint64_t(candidate) + (kHopscotchReach - 1));
        buckets_[to].key = buckets_[from].key;
        buckets_[to].neighbourhood |= kHopscotchOccupied;
        values_[to] = values_[from];
        buckets_[candidate].neighbourhood =
            (buckets_[candidate].neighbourhood | 1u << (kHopscotchReach - 1)) & ~(1u << c);
        buckets_[from].neighbourhood &= ~kHopscotchOccupied;
        distance = distance - (kHopscotchReach - 1) + c;
    }

    const uint32_t at = wrap(uint64_t(home) + distance);
    buckets_[at].key = key;
    buckets_[at].neighbourhood |= kHopscotchOccupied;
    buckets_[home].neighbourhood |= 1u << distance;
    return static_cast<int32_t>(at);
}

template <class Key>
bool HopscotchTable<Key>::rehash(int32_t primeIndex)
{
    std::unique_ptr<Bucket[]> oldBuckets = std::move(buckets_);
    std::unique_ptr<uint32_t[]> oldValues = std::move(values_);
    const int32_t oldCapacity = capacity_;
    const int32_t oldPrimeIndex = primeIndex_;

    for (int32_t k = primeIndex < 0 ? 0 : primeIndex; k < kHopscotchPrimeCount; ++k) {
        const uint32_t capacity = kHopscotchPrimes[k];
        buckets_.reset(new (std::nothrow) Bucket[capacity]());
        values_.reset(new (std::nothrow) uint32_t[capacity]());
        if (!buckets_ || !values_)
            break;
        capacity_ = static_cast<int32_t>(capacity);
        primeIndex_ = k;
        bool placed = true;
        for (int32_t i = 0; i < oldCapacity && placed; ++i) {
            if (!(oldBuckets[i].neighbourhood & kHopscotchOccupied))
                continue;
            const int32_t at = insert(oldBuckets[i].key);
            placed = at >= 0;
            if (placed)
                values_[at] = oldValues[i];
        }
        if (placed)
            return true;
    }
    // Past the last prime (or out of memory): the old map stays in use.
    buckets_ = std::move(oldBuckets);
    values_ = std::move(oldValues);
    capacity_ = oldCapacity;
    primeIndex_ = oldPrimeIndex;
    return false;
}

template <class Key>
bool HopscotchTable<Key>::set(Key key, uint32_t value)
{
    int32_t at = find(key);
    while (at < 0) {
        at = insert(key);
        if (at < 0 && !rehash(primeIndex_ + 1))
            return false;
    }
    values_[at] = value;
    return true;
}

template <class Key>
void HopscotchTable<Key>::clear()
{
    for (int32_t i = 0; i < capacity_; ++i)
        buckets_[i] = Bucket{};
}

template class HopscotchTable<uint64_t>;
template class HopscotchTable<uint32_t>;

} // namespace resmgr
