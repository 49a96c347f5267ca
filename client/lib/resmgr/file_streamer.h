#pragma once

#include <cstdint>
#include <utility>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

// Reads one file piece by piece from a current offset. Callers loop while
// bytesRemaining() is not 0, reading a chunk at a time.
class IFileStreamer : public SafeReferenceCountBase<StandardDeleter> {
public:
    // Copies up to `count` bytes from the offset and advances past them;
    // answers how many (0 at the end).
    virtual uint64_t read(uint64_t count, void* destination) = 0;
    // Moves the offset either way; false, offset unchanged, when that would
    // leave the file.
    virtual bool skip(int64_t distance) = 0;
    // False, offset unchanged, when past the end.
    virtual bool setOffset(uint64_t offset) = 0;
    virtual uint64_t bytesRemaining() = 0;
    virtual uint64_t size() = 0;
    // True when the whole content lies in memory and memoryBlock() gives it.
    virtual bool hasMemoryBlock() = 0;
    // The whole content, independent of the offset; (null, 0) when not in
    // memory.
    virtual std::pair<const void*, uint64_t> memoryBlock() = 0;
};

using IFileStreamerPtr = SmartPointer<IFileStreamer>;
