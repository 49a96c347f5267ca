#include "resmgr/pfs_file_streamer.h"

namespace pfs {

uint64_t PFSFileStreamer::read(uint64_t count, void* destination)
{
    const int64_t got = decoder_->read(destination, count);
    return got > 0 ? static_cast<uint64_t>(got) : 0;
}

bool PFSFileStreamer::skip(int64_t distance)
{
    const int64_t target = decoder_->tell() + distance;
    if (target < 0 || static_cast<int64_t>(size_) < target)
        return false;
    return decoder_->setOffset(target);
}

bool PFSFileStreamer::setOffset(uint64_t offset)
{
    if (size_ < offset)
        return false;
    return decoder_->setOffset(static_cast<int64_t>(offset));
}

uint64_t PFSFileStreamer::bytesRemaining()
{
    const int64_t position = decoder_->tell();
    return position >= static_cast<int64_t>(size_) ? 0 : size_ - static_cast<uint64_t>(position);
}

} // namespace pfs
