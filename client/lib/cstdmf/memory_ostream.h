#pragma once

#include <cstdint>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"

// A growable buffer that owns its bytes and reads them back from the front.
//
// In keep mode (the default) every byte written stays addressable until
// reset. In compacting mode bytes already read are dropped when the buffer
// would otherwise grow, so a long-lived queue written at the back and read
// at the front stays as large as its unread part.
//
// Sizes are signed 32-bit; a request that would take the stream to 2 GiB
// or beyond throws std::length_error instead of wrapping.
class MemoryOStream : public BinaryOStream, public BinaryIStream {
public:
    // Creators that know no better pass 64; a capacity below 1 counts as 1.
    explicit MemoryOStream(int32_t capacity = 64);
    MemoryOStream(const MemoryOStream&) = delete;
    MemoryOStream& operator=(const MemoryOStream&) = delete;
    ~MemoryOStream() override;

    // BinaryOStream
    void* reserve(int32_t nBytes) override
    {
        if (nBytes >= 0 && nBytes <= capacityEnd_ - writePos_) {
            uint8_t* room = writePos_;
            writePos_ += nBytes;
            return room;
        }
        return grow(nBytes);
    }
    int32_t size() const override { return int32_t(writePos_ - bufferStart_); }
    Placeholder reservePlaceholder(int32_t nBytes) override;
    void* placeholderData(const Placeholder& placeholder) override;

    // BinaryIStream
    const void* retrieve(int32_t nBytes) override;
    int32_t remainingLength() const override { return int32_t(writePos_ - readPos_); }
    // Leaves the read position where it is.
    void finish() override {}
    uint8_t peek() override;

    const uint8_t* data() const { return bufferStart_; }
    int32_t capacity() const { return int32_t(capacityEnd_ - bufferStart_); }
    // Rewinds both positions so the same buffer is written again.
    void reset() { writePos_ = readPos_ = bufferStart_; }
    bool keepReadData() const { return keepReadData_; }
    void keepReadData(bool keep) { keepReadData_ = keep; }

private:
    void* grow(int32_t nBytes);

    uint8_t* bufferStart_;
    uint8_t* writePos_;
    uint8_t* capacityEnd_;
    uint8_t* readPos_;
    bool keepReadData_ = true;
};
