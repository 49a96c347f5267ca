#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace resmgr {

// The run-time store of one prototype type's records: 128 KiB pages that
// never move, so a record's address holds until the array goes. A page holds
// N records, then one free bit per record, then one link per group of 64
// records; groups with a free slot form a list through their links.
class PrototypeDynamicArray {
public:
    static constexpr uint32_t kPageBytes = 131072;
    static constexpr uint32_t kGroupSize = 64;
    // Record indices have 24 bits, all ones meaning "no record".
    static constexpr uint32_t kMaxRecords = 0xFFFFFF;
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    // The largest multiple of 64 that fits a page with its bits and links.
    static constexpr uint32_t recordsPerPage(uint32_t recordSize)
    {
        uint32_t n = kPageBytes / recordSize / kGroupSize * kGroupSize;
        while (uint64_t(n) * recordSize + n / 8 + n / 8 > kPageBytes)
            n -= kGroupSize;
        return n;
    }

    explicit PrototypeDynamicArray(uint32_t recordSize);
    ~PrototypeDynamicArray();
    PrototypeDynamicArray(const PrototypeDynamicArray&) = delete;
    PrototypeDynamicArray& operator=(const PrototypeDynamicArray&) = delete;

    // A free record index, the record's bytes left as they were; kNoSlot when
    // no page can be added.
    uint32_t allocate();
    void release(uint32_t index);

    bool isLive(uint32_t index) const;
    // The record's bytes; the index must be below capacity().
    char* record(uint32_t index) const;

    uint32_t recordSize() const { return recordSize_; }
    uint32_t recordsPerPage() const { return perPage_; }
    uint32_t liveCount() const { return live_; }
    uint32_t capacity() const { return static_cast<uint32_t>(pages_.size()) * perPage_; }
    size_t pageCount() const { return pages_.size(); }

    // Calls f(index, record) for every live record, lowest index first.
    template <class F>
    void forEachLive(F&& f) const
    {
        for (uint32_t i = 0; i < capacity(); ++i) {
            if (isLive(i))
                f(i, record(i));
        }
    }

private:
    uint64_t* freeWords(size_t page) const;
    int64_t* links(size_t page) const;
    int64_t& link(int64_t group) const;
    uint64_t& freeWord(int64_t group) const;
    bool addPage();

    uint32_t recordSize_;
    uint32_t perPage_;
    uint32_t groupsPerPage_;
    int64_t head_ = -1;
    uint32_t live_ = 0;
    std::vector<std::unique_ptr<char[]>> pages_;
};

} // namespace resmgr
