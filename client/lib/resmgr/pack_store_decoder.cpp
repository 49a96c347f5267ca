#include "resmgr/pack_store_decoder.h"

namespace pfs {

BinaryPtr StoreDecoder::decode(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    accessor_ = std::move(accessor);
    BinaryPtr block(new BinaryBlock(nullptr, fileData.unpackedSize));
    if (block->length() != fileData.unpackedSize)
        return nullptr;
    const int64_t got = accessor_->read(block->data(), block->length(), 0);
    if (got < 0 || static_cast<uint64_t>(got) < block->length())
        return nullptr;
    return block;
}

bool StoreDecoder::open(IFileRawAccessorPtr accessor, const FileData&)
{
    accessor_ = std::move(accessor);
    size_ = static_cast<int64_t>(accessor_->size());
    position_ = 0;
    return true;
}

int64_t StoreDecoder::read(void* buffer, uint64_t count)
{
    const int64_t got = accessor_->read(buffer, count, static_cast<uint64_t>(position_));
    if (got > 0)
        position_ += got;
    return got;
}

bool StoreDecoder::setOffset(int64_t position)
{
    if (position < 0)
        position = 0;
    if (position > size_)
        return false;
    position_ = position;
    return true;
}

std::pair<const void*, uint64_t> StoreDecoder::memoryBlock()
{
    const void* data = accessor_->data();
    if (data == nullptr)
        return {nullptr, 0};
    return {data, accessor_->size()};
}

} // namespace pfs
