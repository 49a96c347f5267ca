#include "resmgr/file_handle_streamer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

FileHandleStreamer::~FileHandleStreamer()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

uint64_t FileHandleStreamer::read(uint64_t count, void* destination)
{
    if (count == 0)
        return 0;
    return std::fread(destination, 1, static_cast<size_t>(count), file_);
}

bool FileHandleStreamer::skip(int64_t distance)
{
    return fseeko(file_, distance, SEEK_CUR) == 0;
}

bool FileHandleStreamer::setOffset(uint64_t offset)
{
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint64_t FileHandleStreamer::bytesRemaining()
{
    const off_t position = ftello(file_);
    if (position < 0 || position >= size_)
        return 0;
    return static_cast<uint64_t>(size_ - position);
}

uint32_t streamCrc32(IFileStreamerPtr streamer)
{
    if (!streamer)
        return 0;
    constexpr uint64_t kChunk = 131072;
    unsigned char buffer[kChunk];
    uLong crc = crc32(0L, Z_NULL, 0);
    while (streamer->bytesRemaining() != 0) {
        const uint64_t got = streamer->read(kChunk, buffer);
        if (got == 0)
            break;
        crc = crc32(crc, buffer, static_cast<uInt>(got));
    }
    streamer.reset();
    return static_cast<uint32_t>(crc);
}
