#include "cstdmf/memory_istream.h"

#include "cstdmf/log.h"

MemoryIStream::MemoryIStream(const void* start, int32_t length)
    : read_(static_cast<const uint8_t*>(start)), end_(read_ + (length > 0 ? length : 0))
{
}

MemoryIStream::~MemoryIStream()
{
    if (read_ != end_)
        OV_LOGF(Logging::Level::Info, nullptr, "MemoryIStream::~MemoryIStream: There are still %d bytes left\n",
                int32_t(end_ - read_));
}

const void* MemoryIStream::retrieve(int32_t nBytes)
{
    if (nBytes >= 0 && nBytes <= end_ - read_) {
        const uint8_t* result = read_;
        read_ += nBytes;
        return result;
    }
    error(true);
    read_ = end_;
    return scratchFor(nBytes);
}

uint8_t MemoryIStream::peek()
{
    if (read_ < end_)
        return *read_;
    error(true);
    return 0xFF;
}
