#include "cstdmf/binary_ostream.h"

#include <cstring>

void BinaryOStream::addBlob(const void* data, int32_t nBytes)
{
    void* room = reserve(nBytes);
    if (nBytes > 0)
        std::memcpy(room, data, size_t(nBytes));
}

BinaryOStream::Placeholder BinaryOStreamImmovable::reservePlaceholder(int32_t nBytes)
{
    return {this, reinterpret_cast<uint64_t>(reserve(nBytes))};
}

void* BinaryOStreamImmovable::placeholderData(const Placeholder& placeholder)
{
    return reinterpret_cast<void*>(placeholder.position);
}
