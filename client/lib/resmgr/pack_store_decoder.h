#pragma once

#include "resmgr/pack_decoder.h"

namespace pfs {

// Kind 0: the stored bytes are the content.
class StoreDecoder final : public IDecoder {
public:
    StoreDecoder() = default;

    BinaryPtr decode(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    bool open(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    int64_t read(void* buffer, uint64_t count) override;
    bool setOffset(int64_t position) override;
    int64_t tell() override { return position_; }
    bool hasMemoryBlock() override { return true; }
    std::pair<const void*, uint64_t> memoryBlock() override;

private:
    IFileRawAccessorPtr accessor_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

} // namespace pfs
