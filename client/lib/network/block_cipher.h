#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace OV::Mercury {

// A block cipher: one block at a time, keyed at construction and never
// changed afterwards, so one cipher may be shared by several users.
class BlockCipher : public SafeReferenceCountBase<> {
public:
    // Input and output may be the same block; false when the cipher has no
    // key.
    virtual bool encryptBlock(const uint8_t* in, uint8_t* out) const = 0;
    virtual bool decryptBlock(const uint8_t* in, uint8_t* out) const = 0;
    // The raw key bytes.
    virtual const std::string& key() const = 0;
    virtual size_t blockSize() const = 0;
};

using BlockCipherPtr = SmartPointer<BlockCipher>;

} // namespace OV::Mercury
