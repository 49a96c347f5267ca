#pragma once

// A scripted peer for the transport tests: a plain UDP socket on loopback
// with its own small packet encoder and decoder, written from the packet
// format tables alone (PACKETS.md), so that a misreading shared by both
// ends of our own transport cannot pass.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "network/address.h"
#include "wire_test_support.h"

namespace OV::Mercury::testing {

// One packet as the tables describe it. Footers that are present set their
// flag when encoded; decoding fills them from the flags.
struct RawPacket {
    uint16_t flags = 0;
    Bytes messages;
    std::optional<std::pair<uint32_t, uint32_t>> fragment; // first, last
    std::optional<uint16_t> firstRequestOffset;
    std::optional<uint32_t> lastReliableSeq;
    std::optional<uint32_t> seq;
    std::vector<uint32_t> acks; // the first acknowledgement first
    std::optional<uint32_t> cumulativeAck;
    // Each a complete packet; the first is the one at the datagram's end.
    std::vector<Bytes> piggybacks;
    bool addChecksum = false;
};

class RawCodec {
public:
    static constexpr uint16_t HAS_REQUESTS = 0x0001, HAS_PIGGYBACKS = 0x0002, HAS_ACKS = 0x0004, ON_CHANNEL = 0x0008,
                              IS_RELIABLE = 0x0010, IS_FRAGMENT = 0x0020, HAS_SEQUENCE_NUMBER = 0x0040,
                              INDEXED_CHANNEL = 0x0080, HAS_CHECKSUM = 0x0100, CREATE_CHANNEL = 0x0200,
                              HAS_CUMULATIVE_ACK = 0x0400, HAS_CHANNEL_TIMESTAMP = 0x0800,
                              HAS_LAST_RELIABLE_SEQ = 0x1000;

    // Footers in datagram order, from the message end to the datagram's
    // end: fragment range, first request offset, last reliable sequence
    // number, sequence number, acknowledgements and their count,
    // cumulative acknowledgement, piggybacks, checksum.
    static Bytes encode(const RawPacket& packet)
    {
        uint16_t flags = packet.flags;
        Bytes footers;
        if (packet.fragment) {
            flags |= IS_FRAGMENT;
            append(footers, le32(packet.fragment->first));
            append(footers, le32(packet.fragment->second));
        }
        if (packet.firstRequestOffset) {
            flags |= HAS_REQUESTS;
            append(footers, le16(*packet.firstRequestOffset));
        }
        if (packet.lastReliableSeq) {
            flags |= HAS_LAST_RELIABLE_SEQ;
            append(footers, le32(*packet.lastReliableSeq));
        }
        if (packet.seq) {
            flags |= HAS_SEQUENCE_NUMBER;
            append(footers, le32(*packet.seq));
        }
        if (!packet.acks.empty()) {
            flags |= HAS_ACKS;
            for (size_t i = packet.acks.size(); i-- > 0;)
                append(footers, le32(packet.acks[i]));
            footers.push_back(static_cast<uint8_t>(packet.acks.size()));
        }
        if (packet.cumulativeAck) {
            flags |= HAS_CUMULATIVE_ACK;
            append(footers, le32(*packet.cumulativeAck));
        }
        if (!packet.piggybacks.empty()) {
            flags |= HAS_PIGGYBACKS;
            for (size_t i = packet.piggybacks.size(); i-- > 0;) {
                const Bytes& piggyback = packet.piggybacks[i];
                append(footers, piggyback);
                const auto length = static_cast<int16_t>(piggyback.size());
                const bool nearestMessages = i + 1 == packet.piggybacks.size();
                append(footers, le16(static_cast<uint16_t>(nearestMessages ? ~length : length)));
            }
        }
        if (packet.addChecksum)
            flags |= HAS_CHECKSUM;
        Bytes datagram = le16(flags);
        append(datagram, packet.messages);
        append(datagram, footers);
        if (packet.addChecksum) {
            uint32_t sum = 0;
            for (size_t i = 0; i < datagram.size(); i += 4) {
                uint32_t word = 0;
                for (size_t b = 0; b < 4 && i + b < datagram.size(); ++b)
                    word |= uint32_t(datagram[i + b]) << (8 * b);
                sum ^= word;
            }
            append(datagram, le32(sum));
        }
        return datagram;
    }

    // Strips in the receiver's order; throws on a datagram too short for
    // what its flags announce.
    static RawPacket decode(const Bytes& datagram)
    {
        RawPacket packet;
        if (datagram.size() < 2)
            throw std::runtime_error("datagram shorter than its flags");
        packet.flags = static_cast<uint16_t>(datagram[0] | (datagram[1] << 8));
        size_t end = datagram.size();
        const auto take = [&](size_t n) {
            if (end < 2 + n)
                throw std::runtime_error("footer runs into the flags");
            end -= n;
            uint32_t value = 0;
            for (size_t b = 0; b < n; ++b)
                value |= uint32_t(datagram[end + b]) << (8 * b);
            return value;
        };
        if (packet.flags & HAS_CHECKSUM) {
            take(4);
            packet.addChecksum = true;
        }
        if (packet.flags & HAS_PIGGYBACKS) {
            for (;;) {
                const auto length = static_cast<int16_t>(take(2));
                const bool last = length < 0;
                const size_t size = static_cast<uint16_t>(last ? ~length : length);
                if (end < 2 + size)
                    throw std::runtime_error("piggyback runs into the flags");
                end -= size;
                packet.piggybacks.emplace_back(datagram.begin() + static_cast<long>(end),
                                               datagram.begin() + static_cast<long>(end + size));
                if (last)
                    break;
            }
        }
        if (packet.flags & HAS_CHANNEL_TIMESTAMP)
            take(4);
        if (packet.flags & INDEXED_CHANNEL) {
            take(4);
            take(4);
        }
        if (packet.flags & HAS_CUMULATIVE_ACK)
            packet.cumulativeAck = take(4);
        if (packet.flags & HAS_ACKS) {
            const uint32_t count = take(1);
            for (uint32_t i = 0; i < count; ++i)
                packet.acks.push_back(take(4));
        }
        if (packet.flags & HAS_SEQUENCE_NUMBER)
            packet.seq = take(4);
        if (packet.flags & HAS_LAST_RELIABLE_SEQ)
            packet.lastReliableSeq = take(4);
        if (packet.flags & HAS_REQUESTS)
            packet.firstRequestOffset = static_cast<uint16_t>(take(2));
        if (packet.flags & IS_FRAGMENT) {
            const uint32_t last = take(4);
            const uint32_t first = take(4);
            packet.fragment = std::make_pair(first, last);
        }
        packet.messages.assign(datagram.begin() + 2, datagram.begin() + static_cast<long>(end));
        return packet;
    }
};

// A UDP socket on 127.0.0.1 that sends and receives whole datagrams.
class RawUdpPeer {
public:
    struct Datagram {
        Address from;
        Bytes bytes;
    };

    RawUdpPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("raw peer: no socket");
        socklen_t length = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
        address_ = Address::ipv4(127, 0, 0, 1, ntohs(local.sin_port));
    }
    ~RawUdpPeer() { ::close(fd_); }
    RawUdpPeer(const RawUdpPeer&) = delete;
    RawUdpPeer& operator=(const RawUdpPeer&) = delete;

    const Address& address() const { return address_; }

    void send(const Address& to, const Bytes& bytes)
    {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, to.sockAddr(), to.sockAddrLength());
    }
    void send(const Address& to, const RawPacket& packet) { send(to, RawCodec::encode(packet)); }

    // The next datagram, waiting at most timeoutMs for it.
    std::optional<Datagram> receive(int timeoutMs = 0)
    {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, timeoutMs) <= 0)
            return std::nullopt;
        Datagram datagram;
        datagram.bytes.resize(2048);
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t length = ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0)
            return std::nullopt;
        datagram.bytes.resize(static_cast<size_t>(length));
        datagram.from = Address::fromSockAddr(reinterpret_cast<const sockaddr*>(&from), fromLength);
        return datagram;
    }

    // Every datagram waiting now.
    std::vector<RawPacket> receivePackets()
    {
        std::vector<RawPacket> packets;
        while (auto datagram = receive())
            packets.push_back(RawCodec::decode(datagram->bytes));
        return packets;
    }

private:
    int fd_ = -1;
    Address address_;
};

} // namespace OV::Mercury::testing
