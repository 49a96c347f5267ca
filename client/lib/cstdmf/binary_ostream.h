#pragma once

#include <cstdint>

// The writing side of every byte stream. Writers ask for room at the end and
// store into it directly.
class BinaryOStream {
public:
    // A field reserved now and filled in once the data after it is written.
    // The position word means what the issuing stream says it means.
    struct Placeholder {
        BinaryOStream* stream = nullptr;
        uint64_t position = 0;
    };

    virtual ~BinaryOStream() = default;

    // Room for nBytes more bytes at the end; valid until the next call that
    // may grow the stream.
    virtual void* reserve(int32_t nBytes) = 0;
    // Bytes written so far, or -1 when the stream does not know.
    virtual int32_t size() const { return -1; }
    virtual void addBlob(const void* data, int32_t nBytes);
    virtual Placeholder reservePlaceholder(int32_t nBytes) = 0;
    virtual void* placeholderData(const Placeholder& placeholder) = 0;
};

// Base of streams whose reserved bytes never move, so a placeholder can
// simply remember where its bytes are.
class BinaryOStreamImmovable : public BinaryOStream {
public:
    Placeholder reservePlaceholder(int32_t nBytes) override;
    void* placeholderData(const Placeholder& placeholder) override;
};
