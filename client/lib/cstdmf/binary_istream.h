#pragma once

#include <cstdint>

// The reading side of every byte stream. A read that cannot be satisfied
// raises the error flag, which the stream itself never clears; callers check
// it once after a whole parse instead of after every field.
class BinaryIStream {
public:
    virtual ~BinaryIStream() = default;

    // The next nBytes bytes, advancing the read position. Past the end the
    // error flag is raised and the result points at zeros (requests of up to
    // kScratchSize bytes) or is null (larger ones).
    virtual const void* retrieve(int32_t nBytes) = 0;
    virtual int32_t remainingLength() const = 0;
    // Abandons whatever is left to read.
    virtual void finish() = 0;
    // The next byte without advancing; 0xFF and the error flag at the end.
    virtual uint8_t peek() = 0;

    bool error() const { return error_; }
    void error(bool raised) { error_ = raised; }

    // Size of the shared zero-filled block handed out by reads past the end.
    static constexpr int32_t kScratchSize = 2048;

protected:
    // What a read past the end returns: zeros for small requests, else null.
    static const void* scratchFor(int32_t nBytes);

private:
    bool error_ = false;
};
