#pragma once

#include <cstdint>

#include "resmgr/file_streamer.h"

// A streamer over memory it does not own: whoever makes one keeps the bytes
// alive for as long as it lives (as a rule by holding their block).
class MemoryStreamer : public IFileStreamer {
public:
    MemoryStreamer(const void* data, uint64_t size) : data_(static_cast<const char*>(data)), size_(size) {}

    uint64_t read(uint64_t count, void* destination) override;
    bool skip(int64_t distance) override;
    bool setOffset(uint64_t offset) override;
    uint64_t bytesRemaining() override { return size_ - offset_; }
    uint64_t size() override { return size_; }
    bool hasMemoryBlock() override { return true; }
    std::pair<const void*, uint64_t> memoryBlock() override { return {data_, size_}; }

private:
    const char* data_;
    uint64_t size_;
    uint64_t offset_ = 0;
};
