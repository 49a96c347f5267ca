#include "resmgr/memory_streamer.h"

#include <algorithm>
#include <cstring>

#include "cstdmf/log.h"

uint64_t MemoryStreamer::read(uint64_t count, void* destination)
{
    const uint64_t n = std::min(count, size_ - offset_);
    if (n != 0)
        std::memcpy(destination, data_ + offset_, static_cast<size_t>(n));
    offset_ += n;
    return n;
}

bool MemoryStreamer::skip(int64_t distance)
{
    // Signed 128-bit sum, so that no distance wraps around.
    const __int128 position = static_cast<__int128>(offset_) + distance;
    if (position < 0 || position > static_cast<__int128>(size_)) {
        OV_LOG(Logging::Level::Error, "Other",
               "MemoryStreamer::skip - Trying to skip outside the memory block, seek pos: {}, valid range: 0 - {}\n",
               static_cast<int64_t>(position), size_);
        return false;
    }
    offset_ = static_cast<uint64_t>(position);
    return true;
}

bool MemoryStreamer::setOffset(uint64_t offset)
{
    if (offset > size_) {
        OV_LOG_TEXT(Logging::Level::Error, "Other",
                    "MemoryStreamer::setOffset - Trying to set the offset past the end of the memory block\n");
        return false;
    }
    offset_ = offset;
    return true;
}
