#pragma once

#include "resmgr/file_streamer.h"
#include "resmgr/pack_decoder_storage.h"

namespace pfs {

// A streamer over one pack entry, reading through the decoder it carries.
class PFSFileStreamer final : public IFileStreamer {
public:
    // `size` is the entry's content size; the caller constructs and opens
    // the decoder in decoder().
    explicit PFSFileStreamer(uint64_t size) : size_(size) {}

    DecoderStorage& decoder() { return decoder_; }

    uint64_t read(uint64_t count, void* destination) override;
    bool skip(int64_t distance) override;
    bool setOffset(uint64_t offset) override;
    uint64_t bytesRemaining() override;
    uint64_t size() override { return size_; }
    bool hasMemoryBlock() override { return decoder_->hasMemoryBlock(); }
    std::pair<const void*, uint64_t> memoryBlock() override { return decoder_->memoryBlock(); }

private:
    uint64_t size_;
    DecoderStorage decoder_;
};

} // namespace pfs
