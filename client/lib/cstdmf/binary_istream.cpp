#include "cstdmf/binary_istream.h"

namespace {
// Shared by every stream; nobody writes to it.
alignas(16) const uint8_t zeroScratch[BinaryIStream::kScratchSize] = {};
} // namespace

const void* BinaryIStream::scratchFor(int32_t nBytes)
{
    return nBytes >= 0 && nBytes <= kScratchSize ? zeroScratch : nullptr;
}
