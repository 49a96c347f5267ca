#pragma once

#include <cstdint>
#include <string>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace pfs::details {

// One open pack volume, shared by every raw accessor on it. Each read
// carries its own absolute offset, so threads share the descriptor freely.
class PackAccessor : public SafeReferenceCountBase<StandardDeleter> {
public:
    // Takes over an open descriptor.
    explicit PackAccessor(int descriptor) : descriptor_(descriptor) {}
    ~PackAccessor() override;

    PackAccessor(const PackAccessor&) = delete;
    PackAccessor& operator=(const PackAccessor&) = delete;

    // Bytes read at `offset`: fewer than `count` only at the end of the
    // volume; 0 after logging when the system refuses the read.
    uint64_t read(void* buffer, uint64_t count, uint64_t offset) const;

    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

using PackAccessorPtr = SmartPointer<PackAccessor>;

// Opens a volume for reading; null after logging when it cannot be.
PackAccessorPtr openPackAccessor(const std::string& path);

} // namespace pfs::details
