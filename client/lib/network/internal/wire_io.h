#pragma once

// Little-endian fields and length-prefixed texts on the engine's byte
// streams, for the machine daemon's messages.

#include <cstdint>
#include <cstring>
#include <string>

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"

namespace OV::wire {

template <class T>
T get(BinaryIStream& in)
{
    const auto* bytes = static_cast<const uint8_t*>(in.retrieve(sizeof(T)));
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

template <class T>
void put(BinaryOStream& out, T value)
{
    auto* bytes = static_cast<uint8_t*>(out.reserve(sizeof(T)));
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Four bytes kept in the order they travel (addresses, network-order ports).
inline uint32_t getRaw32(BinaryIStream& in)
{
    uint32_t value;
    std::memcpy(&value, in.retrieve(4), 4);
    return value;
}

inline void putRaw32(BinaryOStream& out, uint32_t value)
{
    std::memcpy(out.reserve(4), &value, 4);
}

inline uint16_t getRaw16(BinaryIStream& in)
{
    uint16_t value;
    std::memcpy(&value, in.retrieve(2), 2);
    return value;
}

inline void putRaw16(BinaryOStream& out, uint16_t value)
{
    std::memcpy(out.reserve(2), &value, 2);
}

// One length byte up to 254, else 0xFF and three length bytes.
inline int32_t stringPrefixSize(size_t length)
{
    return length <= 254 ? 1 : 4;
}

inline void putString(BinaryOStream& out, const std::string& text)
{
    const auto length = static_cast<uint32_t>(text.size());
    if (length <= 254) {
        put<uint8_t>(out, static_cast<uint8_t>(length));
    } else {
        put<uint8_t>(out, 0xFF);
        auto* bytes = static_cast<uint8_t*>(out.reserve(3));
        for (int i = 0; i < 3; ++i)
            bytes[i] = static_cast<uint8_t>(length >> (8 * i));
    }
    if (length > 0)
        std::memcpy(out.reserve(static_cast<int32_t>(length)), text.data(), length);
}

// A text whose length runs past the stream sets its error flag and reads
// as empty.
inline std::string getString(BinaryIStream& in)
{
    uint32_t length = get<uint8_t>(in);
    if (length == 0xFF) {
        const auto* bytes = static_cast<const uint8_t*>(in.retrieve(3));
        length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16;
    }
    if (length == 0 || in.error())
        return {};
    if (length > static_cast<uint32_t>(in.remainingLength())) {
        in.retrieve(in.remainingLength() + 1);
        return {};
    }
    return std::string(static_cast<const char*>(in.retrieve(static_cast<int32_t>(length))), length);
}

} // namespace OV::wire
