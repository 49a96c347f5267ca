#pragma once

// Helpers for the wire-format tests: byte strings written out by hand,
// and a packet chain built from datagrams.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "network/packet.h"

namespace OV::Mercury::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

inline void append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

inline Bytes le32(uint32_t value)
{
    return bytesOf({int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF), int(value >> 24)});
}

inline Bytes le16(uint16_t value)
{
    return bytesOf({value & 0xFF, value >> 8});
}

// The datagram a prepared packet would send.
inline Bytes datagram(const Packet& packet)
{
    return Bytes(packet.data(), packet.data() + packet.totalSize());
}

// A received packet: the datagram's bytes with the message end at its end.
inline PacketPtr receivedPacket(const Bytes& bytes)
{
    PacketPtr packet(new Packet);
    std::memcpy(packet->data(), bytes.data(), bytes.size());
    packet->msgEndOffset = static_cast<int32_t>(bytes.size());
    return packet;
}

inline std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
        text += ' ';
    }
    return text;
}

} // namespace OV::Mercury::testing
