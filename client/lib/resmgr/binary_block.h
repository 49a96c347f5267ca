#pragma once

#include <cstddef>
#include <vector>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

// A reference-counted block of bytes; it frees itself with its last reference.
class BinaryBlock : public SafeReferenceCountBase<StandardDeleter> {
public:
    BinaryBlock(const void* data, size_t length);

    const void* data() const { return bytes_.data(); }
    size_t len() const { return bytes_.size(); }

private:
    std::vector<unsigned char> bytes_;
};

using BinaryPtr = SmartPointer<BinaryBlock>;
