#pragma once

#include <cstdint>
#include <cstdio>

#include "resmgr/file_streamer.h"

// A streamer over an open file that it owns and closes. Positions are 64-bit.
class FileHandleStreamer : public IFileStreamer {
public:
    // Takes over `file`; `size` is the file's length when the streamer is made.
    FileHandleStreamer(std::FILE* file, int64_t size) : file_(file), size_(size) {}
    ~FileHandleStreamer() override;

    FileHandleStreamer(const FileHandleStreamer&) = delete;
    FileHandleStreamer& operator=(const FileHandleStreamer&) = delete;

    uint64_t read(uint64_t count, void* destination) override;
    bool skip(int64_t distance) override;
    bool setOffset(uint64_t offset) override;
    uint64_t bytesRemaining() override;
    uint64_t size() override { return size_ > 0 ? static_cast<uint64_t>(size_) : 0; }
    bool hasMemoryBlock() override { return false; }
    std::pair<const void*, uint64_t> memoryBlock() override { return {nullptr, 0}; }

private:
    std::FILE* file_;
    int64_t size_;
};

// zlib's CRC-32 (starting value 0) of everything the streamer still has to
// give; 0 for a null streamer. Stops when the streamer delivers nothing, so a
// file that shrank cannot make it spin.
uint32_t streamCrc32(IFileStreamerPtr streamer);
