#pragma once

#include <cstdint>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

// Random access to the stored bytes of one pack entry, positions counted
// from the entry's first byte.
class IFileRawAccessor : public SafeReferenceCountBase<StandardDeleter> {
public:
    // Up to `count` bytes at `position`; fewer near the end, 0 at or past it
    // and when the volume cannot be read.
    virtual int64_t read(void* buffer, uint64_t count, uint64_t position) = 0;
    // Bytes written; pack volumes are read-only, so 0 there.
    virtual int64_t write(const void* buffer, uint64_t count, uint64_t position) = 0;
    // Stored (packed) size of the entry.
    virtual uint64_t size() = 0;
    // The entry in memory, mapped on first use; null when it cannot be.
    virtual const void* data() = 0;
};

using IFileRawAccessorPtr = SmartPointer<IFileRawAccessor>;
