#pragma once

#include <cstdint>

#include "cstdmf/binary_istream.h"

// The one-byte compression marker in front of entity-creation data and
// replay chunks. Only type 0 (none) exists: the data that follows reads
// straight through. Any other type comes from outside and is refused by
// raising the error flag, so the message or chunk fails like a short read.
class CompressionIStream final : public BinaryIStream {
public:
    explicit CompressionIStream(BinaryIStream& in);

    const void* retrieve(int32_t nBytes) override;
    int32_t remainingLength() const override;
    void finish() override;
    uint8_t peek() override;

    bool isValid() const { return valid_; }

private:
    BinaryIStream& in_;
    bool valid_;
};
