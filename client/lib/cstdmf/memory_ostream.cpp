#include "cstdmf/memory_ostream.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr int64_t kMaxSize = std::numeric_limits<int32_t>::max();

// The smallest whole multiple of the capacity above the size needed, capped
// to what 32-bit sizes can express (the cap is never below what is needed).
int64_t grownCapacity(int64_t needed, int64_t capacity)
{
    const int64_t size = (needed / capacity + 1) * capacity;
    return size < kMaxSize ? size : kMaxSize;
}

} // namespace

MemoryOStream::MemoryOStream(int32_t capacity)
{
    if (capacity < 1)
        capacity = 1;
    bufferStart_ = static_cast<uint8_t*>(::operator new(size_t(capacity)));
    writePos_ = readPos_ = bufferStart_;
    capacityEnd_ = bufferStart_ + capacity;
}

MemoryOStream::~MemoryOStream()
{
    ::operator delete(bufferStart_);
    bufferStart_ = nullptr;
}

void* MemoryOStream::grow(int32_t nBytes)
{
    const int64_t written = writePos_ - bufferStart_;
    if (nBytes < 0 || written + nBytes > kMaxSize)
        throw std::length_error("MemoryOStream: stream would reach 2 GiB");

    const int64_t capacity = capacityEnd_ - bufferStart_;
    if (!keepReadData_) {
        const int64_t unread = writePos_ - readPos_;
        const int64_t live = unread + nBytes;
        if (live < capacity) {
            std::memmove(bufferStart_, readPos_, size_t(unread));
            readPos_ = bufferStart_;
            writePos_ = bufferStart_ + live;
            return bufferStart_ + unread;
        }
        const int64_t newSize = grownCapacity(live, capacity);
        auto* fresh = static_cast<uint8_t*>(::operator new(size_t(newSize)));
        std::memcpy(fresh, readPos_, size_t(unread));
        ::operator delete(bufferStart_);
        bufferStart_ = readPos_ = fresh;
        writePos_ = fresh + live;
        capacityEnd_ = fresh + newSize;
        return fresh + unread;
    }

    const int64_t newSize = grownCapacity(written + nBytes, capacity);
    auto* fresh = static_cast<uint8_t*>(::operator new(size_t(newSize)));
    std::memcpy(fresh, bufferStart_, size_t(written));
    readPos_ = fresh + (readPos_ - bufferStart_);
    ::operator delete(bufferStart_);
    bufferStart_ = fresh;
    writePos_ = fresh + written + nBytes;
    capacityEnd_ = fresh + newSize;
    return fresh + written;
}

BinaryOStream::Placeholder MemoryOStream::reservePlaceholder(int32_t nBytes)
{
    const int32_t offset = size();
    reserve(nBytes);
    return {this, uint64_t(uint32_t(offset))};
}

void* MemoryOStream::placeholderData(const Placeholder& placeholder)
{
    return bufferStart_ + int32_t(uint32_t(placeholder.position));
}

const void* MemoryOStream::retrieve(int32_t nBytes)
{
    if (nBytes >= 0 && nBytes <= writePos_ - readPos_) {
        const uint8_t* result = readPos_;
        readPos_ += nBytes;
        return result;
    }
    error(true);
    readPos_ = writePos_;
    return scratchFor(nBytes);
}

uint8_t MemoryOStream::peek()
{
    if (readPos_ < writePos_)
        return *readPos_;
    error(true);
    return 0xFF;
}
