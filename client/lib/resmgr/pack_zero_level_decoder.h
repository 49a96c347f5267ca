#pragma once

#include "resmgr/pack_decoder.h"

namespace pfs {

// Kind 1 at level 0: a deflate stream of stored blocks only, in the layout
// the packer writes (see pack_format.txt). Nothing is inflated: the content
// is copied out of the stored blocks, their 5-byte headers skipped by
// arithmetic. An entry whose size by that layout is not the index's
// unpacked size is in another layout, and is refused (logged).
class ZeroLevelZLibDecoder final : public IDecoder {
public:
    ZeroLevelZLibDecoder() = default;

    // Content size of a stream of `storedSize` bytes in that layout.
    static int64_t contentSize(int64_t storedSize);
    // Where content byte `position` lies in the stream.
    static int64_t storedOffset(int64_t position);
    // How many content bytes from `position` on lie back to back in the stream.
    static int64_t contiguousRun(int64_t position);

    BinaryPtr decode(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    bool open(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    int64_t read(void* buffer, uint64_t count) override;
    bool setOffset(int64_t position) override;
    int64_t tell() override { return position_; }
    bool hasMemoryBlock() override { return false; }
    std::pair<const void*, uint64_t> memoryBlock() override { return {nullptr, 0}; }

private:
    // False when the entry is not in the layout.
    bool setUp(IFileRawAccessorPtr accessor, const FileData& fileData);

    IFileRawAccessorPtr accessor_;
    int64_t unpackedSize_ = 0;
    int64_t storedSize_ = 0;
    int64_t position_ = 0;
    bool initialised_ = false;
};

} // namespace pfs
