#pragma once

#include <memory>
#include <vector>

#include "resmgr/pack_decoder.h"

namespace pfs {

// Kind 2: a table of 64 KiB blocks, each stored or deflated on its own (see
// pack_format.txt). Whole reads hand every deflated block but the last to
// the "Immediate queue" and wait for them; streams decode the block they end
// in into a buffer of their own and the blocks they cross straight into the
// caller's buffer.
class BlockDecoder final : public IDecoder {
public:
    static constexpr uint64_t kBlockSize = 65536;

    BlockDecoder();
    ~BlockDecoder() override;

    BinaryPtr decode(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    bool open(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    int64_t read(void* buffer, uint64_t count) override;
    bool setOffset(int64_t position) override;
    int64_t tell() override { return position_; }
    bool hasMemoryBlock() override { return false; }
    std::pair<const void*, uint64_t> memoryBlock() override { return {nullptr, 0}; }

private:
    struct Inflater;

    // Reads and checks the descriptors of the blocks the content needs.
    bool readTable(const FileData& fileData);
    uint64_t blockContentSize(uint64_t index) const;
    // Decodes block `index` without its first `skip` bytes into `destination`;
    // a deflated block may go to a worker when `mayDelegate`.
    bool decodeBlock(uint64_t index, uint64_t skip, char* destination, bool mayDelegate);
    // Waits for this decoder's blocks on workers; false when one failed.
    bool waitForWorkers();

    std::unique_ptr<Inflater> inflater_;
    int64_t position_ = 0;
    int64_t offsetInBlock_ = 0;
    uint64_t blockIndex_ = 0;
    char* blockBuffer_ = nullptr;
    int64_t blockFill_ = 0;
    uint64_t blockCount_ = 0;
    uint64_t unpackedSize_ = 0;
    std::vector<uint32_t> table_;
    // Offset in the entry of each block's stored bytes.
    std::vector<uint64_t> blockStarts_;
    IFileRawAccessorPtr accessor_;
    bool opened_ = false;
    bool useWorkers_ = false;
};

} // namespace pfs
