#include "resmgr/pack_zero_level_decoder.h"

#include <algorithm>

#include "cstdmf/log.h"

namespace pfs {
namespace {

constexpr int64_t kHeader = 5;
// The first stored block holds this many content bytes, the second block
// the rest up to kAlignedStart, every later block one aligned kBlock stretch.
constexpr int64_t kFirstBlock = 65531;
constexpr int64_t kAlignedStart = 98304;
constexpr int64_t kBlock = 32768;

} // namespace

int64_t ZeroLevelZLibDecoder::contentSize(int64_t a)
{
    if (a <= 0)
        return 0;
    if (a <= 32510)
        return a - kHeader;
    if (a < kFirstBlock)
        return a - 2 * kHeader;
    const int64_t q = (a - 65541) / 32773;
    const int64_t r = (a - 65541) - 32773 * q;
    const int64_t extra = (q > 0 ? r - kHeader : r) >= 32511 ? 1 : 0;
    return a - 2 * kHeader - kHeader * (q + extra);
}

int64_t ZeroLevelZLibDecoder::storedOffset(int64_t d)
{
    if (d < kFirstBlock)
        return d + kHeader;
    if (d < kAlignedStart)
        return d + 2 * kHeader;
    return d + kHeader * (d / kBlock);
}

int64_t ZeroLevelZLibDecoder::contiguousRun(int64_t d)
{
    if (d < kFirstBlock)
        return kFirstBlock - d;
    return kBlock * (d / kBlock + 1) - d;
}

bool ZeroLevelZLibDecoder::setUp(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    if (initialised_)
        return true;
    const int64_t storedSize = static_cast<int64_t>(accessor->size());
    const int64_t unpackedSize = contentSize(storedSize);
    // A stream in another layout of stored blocks would be read with its
    // block headers in the content from the second block on.
    if (unpackedSize != int64_t{fileData.unpackedSize}) {
        OV_LOG(
            Logging::Level::Error, "Other",
            "Level-0 pack entry not in the packer's layout: {} stored bytes hold {} content bytes, the index says {}\n",
            storedSize, unpackedSize, fileData.unpackedSize);
        return false;
    }
    initialised_ = true;
    position_ = 0;
    accessor_ = std::move(accessor);
    storedSize_ = storedSize;
    unpackedSize_ = unpackedSize;
    return true;
}

int64_t ZeroLevelZLibDecoder::read(void* buffer, uint64_t count)
{
    char* out = static_cast<char*>(buffer);
    int64_t delivered = 0;
    while (count != 0 && position_ < unpackedSize_) {
        const int64_t n = std::min({static_cast<int64_t>(std::min<uint64_t>(count, INT64_MAX)),
                                    contiguousRun(position_), unpackedSize_ - position_});
        const int64_t got =
            accessor_->read(out + delivered, static_cast<uint64_t>(n), static_cast<uint64_t>(storedOffset(position_)));
        // A volume shorter than its index says: deliver what there is.
        if (got <= 0)
            break;
        position_ += got;
        delivered += got;
        count -= static_cast<uint64_t>(got);
    }
    return delivered;
}

BinaryPtr ZeroLevelZLibDecoder::decode(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    if (!setUp(std::move(accessor), fileData))
        return nullptr;
    BinaryPtr block(new BinaryBlock(nullptr, fileData.unpackedSize));
    if (block->length() != fileData.unpackedSize)
        return nullptr;
    if (read(block->data(), block->length()) != static_cast<int64_t>(block->length()))
        return nullptr;
    return block;
}

bool ZeroLevelZLibDecoder::open(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    return setUp(std::move(accessor), fileData);
}

bool ZeroLevelZLibDecoder::setOffset(int64_t position)
{
    if (position < 0)
        position = 0;
    if (position > storedSize_)
        return false;
    position_ = position;
    return true;
}

} // namespace pfs
