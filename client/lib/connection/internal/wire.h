#pragma once

// Little-endian fields of the server protocol on the core streams.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"

namespace OV::wire {

template <class T>
requires std::is_arithmetic_v<T>
void put(BinaryOStream& stream, T value)
{
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(stream.reserve(sizeof(T)), &value, sizeof(T));
}

// A short stream raises its error flag and gives 0.
template <class T>
requires std::is_arithmetic_v<T> T get(BinaryIStream& stream)
{
    T value{};
    std::memcpy(&value, stream.retrieve(sizeof(T)), sizeof(T));
    return value;
}

} // namespace OV::wire
