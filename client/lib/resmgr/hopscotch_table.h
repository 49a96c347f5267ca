#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

// The open-addressed hash map of the prototype database, from a key (the
// 64-bit resource id or the 32-bit string id, used as its own hash) to a
// 32-bit value. An entry lies at most 30 buckets past its home (key mod
// capacity, wrapping), and each bucket's neighbourhood word tells which of
// the 31 buckets from it hold entries homed there. The buckets have the
// layout of the packed map in "content/assets.bin", so lookups run on the
// file's own buckets as well (hopscotchFind).
namespace resmgr {

template <class Key>
struct HopscotchBucket;

template <>
struct HopscotchBucket<uint64_t> {
    uint64_t key;
    uint32_t unused;
    uint32_t neighbourhood;
};

template <>
struct HopscotchBucket<uint32_t> {
    uint32_t key;
    uint32_t neighbourhood;
};

static_assert(sizeof(HopscotchBucket<uint64_t>) == 16 && sizeof(HopscotchBucket<uint32_t>) == 8);

inline constexpr uint32_t kHopscotchOccupied = 0x80000000u;
inline constexpr uint32_t kHopscotchReach = 31;
inline constexpr int32_t kHopscotchPrimeCount = 25;
inline constexpr uint32_t kHopscotchPrimes[kHopscotchPrimeCount] = {
    97,       193,      389,       769,       1543,      3079,      6151,      12289,   24593,
    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,   6291469, 12582917,
    25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

// The bucket holding `key` among `capacity` buckets, or -1. Buckets inside
// a file may lie at any address, so they are read byte-wise.
template <class Key>
int32_t hopscotchFind(const HopscotchBucket<Key>* buckets, uint32_t capacity, Key key)
{
    if (capacity == 0)
        return -1;
    auto bucketAt = [buckets](uint32_t index) {
        HopscotchBucket<Key> bucket;
        std::memcpy(&bucket, reinterpret_cast<const char*>(buckets) + uint64_t(index) * sizeof bucket, sizeof bucket);
        return bucket;
    };
    const uint32_t home = static_cast<uint32_t>(key % capacity);
    uint32_t hops = bucketAt(home).neighbourhood & ~kHopscotchOccupied;
    while (hops != 0) {
        const uint32_t i = static_cast<uint32_t>(__builtin_ctz(hops));
        hops &= hops - 1;
        const uint32_t at = static_cast<uint32_t>((uint64_t(home) + i) % capacity);
        if (bucketAt(at).key == key)
            return static_cast<int32_t>(at);
    }
    return -1;
}

// Value i of a map, read byte-wise for the same reason.
inline uint32_t hopscotchValue(const uint32_t* values, int32_t index)
{
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(values) + uint64_t(index) * 4, 4);
    return value;
}

template <class Key>
class HopscotchTable {
public:
    using Bucket = HopscotchBucket<Key>;

    HopscotchTable() = default;
    HopscotchTable(const HopscotchTable&) = delete;
    HopscotchTable& operator=(const HopscotchTable&) = delete;

    int32_t capacity() const { return capacity_; }
    int32_t primeIndex() const { return primeIndex_; }
    const Bucket* buckets() const { return buckets_.get(); }

    int32_t find(Key key) const { return hopscotchFind(buckets_.get(), static_cast<uint32_t>(capacity_), key); }

    // Places an absent key and answers its bucket; -1 when the neighbourhood
    // rule leaves no place at this capacity. The caller writes the value.
    int32_t insert(Key key);

    // Rebuilds at the capacity of that prime index (or the next ones when the
    // entries do not fit); false, the map as it was, past the last prime.
    bool rehash(int32_t primeIndex);

    // Finds or inserts the key, growing the map as needed, and sets its
    // value; false when the map cannot grow far enough.
    bool set(Key key, uint32_t value);

    uint32_t& valueAt(int32_t bucket) { return values_[bucket]; }
    uint32_t valueAt(int32_t bucket) const { return values_[bucket]; }
    Key keyAt(int32_t bucket) const { return buckets_[bucket].key; }
    bool occupied(int32_t bucket) const { return (buckets_[bucket].neighbourhood & kHopscotchOccupied) != 0; }

    // Forgets every entry, keeping the capacity.
    void clear();

private:
    std::unique_ptr<Bucket[]> buckets_;
    std::unique_ptr<uint32_t[]> values_;
    int32_t capacity_ = 0;
    int32_t primeIndex_ = -1;
};

extern template class HopscotchTable<uint64_t>;
extern template class HopscotchTable<uint32_t>;

} // namespace resmgr

namespace red::data {

// The packed form of a hopscotch map in "content/assets.bin": `capacity`
// buckets and as many values, value i belonging to bucket i.
template <typename Key, typename Value = uint32_t>
struct HashMapPrototype {
    uint32_t capacity = 0;
    uint32_t padding = 0;
    resmgr::HopscotchBucket<Key>* buckets = nullptr;
    Value* values = nullptr;
};
static_assert(sizeof(HashMapPrototype<uint64_t>) == 24);

} // namespace red::data
