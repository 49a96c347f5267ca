#pragma once

// LoginApp and BaseApp for the log-on tests: raw UDP sockets that read the
// client's requests with a message splitter of their own and answer with
// replies they encode themselves.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "network/tests/raw_udp_peer.h"

namespace OV::testing {

using Mercury::testing::append;
using Mercury::testing::Bytes;
using Mercury::testing::le16;
using Mercury::testing::le32;
using Mercury::testing::RawCodec;
using Mercury::testing::RawPacket;
using Mercury::testing::RawUdpPeer;

struct RequestMessage {
    uint8_t id;
    std::optional<int32_t> replyId;
    Bytes body;
};

struct ReceivedRequest {
    Mercury::Address from;
    size_t datagramSize = 0;
    RawPacket packet;
    std::vector<RequestMessage> messages;

    const RequestMessage* find(uint8_t id) const
    {
        for (const RequestMessage& message : messages)
            if (message.id == id)
                return &message;
        return nullptr;
    }
};

// Splits a packet's messages: the ids in fixedLengths have that payload,
// every other id a two-byte length first. A message starting at the
// packet's request offset (counted from the flags) carries a reply id and
// the offset of the next request.
inline std::vector<RequestMessage> splitRequests(const RawPacket& packet, const std::map<uint8_t, int>& fixedLengths)
{
    std::vector<RequestMessage> messages;
    const Bytes& bytes = packet.messages;
    std::optional<size_t> nextRequest;
    if (packet.firstRequestOffset)
        nextRequest = *packet.firstRequestOffset;
    size_t at = 0;
    const auto take = [&](size_t n) {
        if (at + n > bytes.size())
            throw std::runtime_error("message runs past the packet");
        uint32_t value = 0;
        for (size_t i = 0; i < n; ++i)
            value |= uint32_t(bytes[at + i]) << (8 * i);
        at += n;
        return value;
    };
    while (at < bytes.size()) {
        const size_t start = at + 2;
        RequestMessage message;
        message.id = static_cast<uint8_t>(take(1));
        const auto fixed = fixedLengths.find(message.id);
        const size_t length = fixed != fixedLengths.end() ? static_cast<size_t>(fixed->second) : take(2);
        if (nextRequest && *nextRequest == start) {
            message.replyId = static_cast<int32_t>(take(4));
            const uint32_t next = take(2);
            nextRequest = next != 0 ? std::optional<size_t>(next) : std::nullopt;
        }
        if (at + length > bytes.size())
            throw std::runtime_error("message body runs past the packet");
        message.body.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
        at += length;
        messages.push_back(std::move(message));
    }
    return messages;
}

inline const std::map<uint8_t, int>& loginFixedLengths()
{
    static const std::map<uint8_t, int> lengths{{1, 0}};
    return lengths;
}

inline const std::map<uint8_t, int>& baseAppFixedLengthsForRequests()
{
    static const std::map<uint8_t, int> lengths{{0, 7}, {1, 4}, {9, 0}, {11, 1}, {12, 0}, {13, 0}};
    return lengths;
}

// The reply message: id 255, a four-byte length that counts the reply id,
// the reply id, the body.
inline Bytes replyMessage(int32_t replyId, const Bytes& body)
{
    Bytes message{255};
    append(message, le32(static_cast<uint32_t>(body.size() + 4)));
    append(message, le32(static_cast<uint32_t>(replyId)));
    append(message, body);
    return message;
}

inline Bytes packedString(const std::string& text)
{
    Bytes bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// A LoginApp success (status LOGGED_ON) with its record in the clear.
inline Bytes successBody(const Mercury::Address& baseApp, uint32_t sessionKey, const std::string& serverMsg = "")
{
    Bytes body{1};
    append(body, le32(baseApp.ipv4AddressBytes()));
    append(body, le16(baseApp.port()));
    append(body, le16(0));
    append(body, le32(sessionKey));
    if (!serverMsg.empty())
        append(body, packedString(serverMsg));
    return body;
}

class ServerPeer {
public:
    explicit ServerPeer(const std::map<uint8_t, int>& fixedLengths) : fixedLengths_(fixedLengths) {}

    const Mercury::Address& address() const { return socket.address(); }

    // The next request, pumping the client until one comes.
    std::optional<ReceivedRequest> next(const std::function<void()>& pump, int passes = 400)
    {
        for (int pass = 0; pass < passes; ++pass) {
            if (auto datagram = socket.receive(pass == 0 ? 0 : 1)) {
                const RawPacket packet = RawCodec::decode(datagram->bytes);
                // Off-channel reliable packets are acknowledged as they come;
                // their resends are not handed out again.
                if ((packet.flags & RawCodec::IS_RELIABLE) && !(packet.flags & RawCodec::ON_CHANNEL) && packet.seq) {
                    RawPacket ack;
                    ack.acks.push_back(*packet.seq);
                    socket.send(datagram->from, ack);
                    if (!seen_.insert(*packet.seq).second)
                        continue;
                }
                ReceivedRequest request;
                request.from = datagram->from;
                request.datagramSize = datagram->bytes.size();
                request.packet = RawCodec::decode(datagram->bytes);
                // A fragment's messages are split only once whole; the
                // tests look at fragments by their flags alone.
                if (!request.packet.fragment)
                    request.messages = splitRequests(request.packet, fixedLengths_);
                return request;
            }
            pump();
        }
        return std::nullopt;
    }

    // Answers once-off: acknowledges the request's packet when it was
    // reliable.
    void replyOnceOff(const ReceivedRequest& request, int32_t replyId, const Bytes& body)
    {
        RawPacket packet;
        packet.messages = replyMessage(replyId, body);
        if (request.packet.flags & RawCodec::IS_RELIABLE)
            packet.acks.push_back(*request.packet.seq);
        socket.send(request.from, packet);
    }

    // Answers on the channel the client opened to this peer.
    void replyOnChannel(const ReceivedRequest& request, int32_t replyId, const Bytes& body)
    {
        RawPacket packet;
        packet.flags = RawCodec::ON_CHANNEL | RawCodec::IS_RELIABLE;
        packet.messages = replyMessage(replyId, body);
        packet.seq = channelSeq_++;
        socket.send(request.from, packet);
    }

    RawUdpPeer socket;

private:
    const std::map<uint8_t, int>& fixedLengths_;
    uint32_t channelSeq_ = 0;
    std::set<uint32_t> seen_;
};

} // namespace OV::testing
