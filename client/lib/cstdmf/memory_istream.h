#pragma once

#include <cstdint>

#include "cstdmf/binary_istream.h"

// Reads a caller's block of memory [start, end), which it does not own.
// Destroying it with bytes unread is reported, since a parser that stops
// early has usually misread the data.
class MemoryIStream : public BinaryIStream {
public:
    MemoryIStream(const void* start, int32_t length);
    MemoryIStream(const MemoryIStream&) = delete;
    MemoryIStream& operator=(const MemoryIStream&) = delete;
    ~MemoryIStream() override;

    const void* retrieve(int32_t nBytes) override;
    int32_t remainingLength() const override { return int32_t(end_ - read_); }
    void finish() override { read_ = end_; }
    uint8_t peek() override;

private:
    const uint8_t* read_;
    const uint8_t* end_;
};
