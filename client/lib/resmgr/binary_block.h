#pragma once

#include <cstdint>
#include <iosfwd>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

// A reference-counted block of bytes: either it owns its memory, or it views
// memory of another reference-counted object (in practice another block) and
// keeps that object alive while the view exists. Views cut a file's content
// into pieces without copying. The bytes themselves are unsynchronised: the
// XML reader writes into the block it parses, so a shared block must not be
// handed to it.
class BinaryBlock : public SafeReferenceCountBase<StandardDeleter> {
public:
    using OwnerPtr = SmartPointer<SafeReferenceCountBase<StandardDeleter>>;

    // With an owner: a view of `length` bytes at `source`. Without one: an
    // owned copy of `source`, or uninitialised room for `length` bytes when
    // `source` is null. An owning block always allocates at least one byte; a
    // failed allocation leaves data() null and length() 0.
    BinaryBlock(const void* source, uint64_t length, OwnerPtr owner = nullptr);

    // Reads up to `length` bytes from the stream's position. A shorter stream
    // gives a shorter block (the room past it is zeroed); the stream is left
    // after the bytes read.
    BinaryBlock(std::istream& stream, std::streamoff length);

    ~BinaryBlock() override;

    BinaryBlock(const BinaryBlock&) = delete;
    BinaryBlock& operator=(const BinaryBlock&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    const char* cdata() const { return data_; }
    uint64_t length() const { return length_; }
    bool isView() const { return !ownsData_; }

private:
    char* data_ = nullptr;
    uint64_t length_ = 0;
    OwnerPtr owner_;
    bool ownsData_ = false;
};

using BinaryPtr = SmartPointer<BinaryBlock>;
