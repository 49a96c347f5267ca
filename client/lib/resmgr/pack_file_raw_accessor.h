#pragma once

#include <cstddef>
#include <cstdint>

#include "resmgr/file_raw_accessor.h"
#include "resmgr/pack_accessor.h"

namespace pfs::details {

// The stored bytes of one entry of a volume: `size` bytes at `offset`.
// Reads go to the shared volume; the entry can also be mapped into memory,
// lazily and limited to its own range.
class PackFileRawAccessor final : public IFileRawAccessor {
public:
    PackFileRawAccessor(PackAccessorPtr pack, uint64_t offset, uint64_t size)
        : pack_(std::move(pack)), offset_(offset), size_(size)
    {
    }
    ~PackFileRawAccessor() override;

    int64_t read(void* buffer, uint64_t count, uint64_t position) override;
    int64_t write(const void* buffer, uint64_t count, uint64_t position) override;
    uint64_t size() override { return size_; }
    const void* data() override { return mappedData_ ? mappedData_ : createMemoryMapping(); }

    // Maps the entry read-only; null after logging when the volume is shorter
    // than the entry. A refusal of the system to map is fatal. Not to be called
    // on one accessor from two threads at once.
    const void* createMemoryMapping();

private:
    PackAccessorPtr pack_;
    uint64_t offset_;
    uint64_t size_;
    const char* mappedData_ = nullptr;
    void* viewBase_ = nullptr;
    size_t viewLength_ = 0;
};

} // namespace pfs::details
