#pragma once

// A BaseApp for the connection tests: a raw UDP socket that reads the
// client's packets with the transport tests' own decoder and splits their
// messages with a table of BaseApp message lengths written out here, apart
// from the connection's own tables.

#include <map>
#include <string>
#include <vector>

#include "connection/condemned_interfaces.h"
#include "connection/login_handler.h"
#include "connection/server_connection.h"
#include "connection/server_message_handler.h"
#include "cstdmf/tests/app_log_capture.h"
#include "network/event_dispatcher.h"
#include "network/tests/raw_udp_peer.h"
#include "network/tests/test_support.h"
#include "network/udp_channel.h"

namespace OV::testing {

using Mercury::testing::Bytes;
using Mercury::testing::RawCodec;
using Mercury::testing::RawPacket;
using Mercury::testing::RawUdpPeer;

struct PeerMessage {
    uint8_t id;
    Bytes body;
};

// Payload sizes of the BaseApp's fixed-length messages; every other id has
// a two-byte length before its payload.
inline const std::map<uint8_t, int>& baseAppFixedLengths()
{
    static const std::map<uint8_t, int> lengths{{0, 7}, {1, 4}, {2, 17}, {3, 22}, {4, 20}, {5, 29}, {6, 0},
                                                {7, 4}, {9, 0}, {10, 4}, {11, 1}, {12, 0}, {13, 0}};
    return lengths;
}

// Splits the messages of one packet (plain messages only, no requests).
inline std::vector<PeerMessage> splitBaseAppMessages(const Bytes& bytes)
{
    std::vector<PeerMessage> messages;
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t id = bytes[at++];
        size_t length;
        const auto fixed = baseAppFixedLengths().find(id);
        if (fixed != baseAppFixedLengths().end()) {
            length = static_cast<size_t>(fixed->second);
        } else {
            if (at + 2 > bytes.size())
                throw std::runtime_error("message length runs past the packet");
            length = bytes[at] | (bytes[at + 1] << 8);
            at += 2;
        }
        if (at + length > bytes.size())
            throw std::runtime_error("message runs past the packet");
        messages.push_back(
            {id, Bytes(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length))});
        at += length;
    }
    return messages;
}

// Records the handler calls the session tests look at.
class RecordingMessageHandler : public ServerMessageHandler {
public:
    void onBasePlayerCreate(EntityID, EntityTypeID, const std::string&, BinaryIStream& data) override { data.finish(); }
    void onCellPlayerCreate(EntityID, SpaceID, uint16_t, EntityID, const Vector3&, float, float, float,
                            BinaryIStream& data) override
    {
        data.finish();
    }
    void onEntityLeave(EntityID id, const CacheStamps& stamps) override { leaves.emplace_back(id, stamps); }
    void onEntityCreate(EntityID id, EntityTypeID, const std::string&, SpaceID, EntityID, const std::string&,
                        const Vector3&, float yaw, float, float, BinaryIStream& data) override
    {
        creates.emplace_back(id, yaw);
        data.finish();
    }
    void onEntityControl(EntityID id, bool controlled) override { controls.emplace_back(id, controlled); }
    void onSwitchBaseApp(const SmartPointer<LoginHandler>& loginHandler) override { switches.push_back(loginHandler); }
    void onEntityProperties(EntityID, BinaryIStream& data) override { data.finish(); }
    void onEntityMethod(EntityID id, int32_t index, BinaryIStream& data) override
    {
        const int32_t n = data.remainingLength();
        const auto* bytes = static_cast<const uint8_t*>(data.retrieve(n));
        methods.push_back({id, index, Bytes(bytes, bytes + n)});
    }
    void onEntityMethodWithContext(EntityID, int32_t, BinaryIStream& data, const MethodCallContext&) override
    {
        data.finish();
    }
    void onEntityProperty(EntityID id, int32_t index, BinaryIStream& data) override
    {
        const int32_t n = data.remainingLength();
        const auto* bytes = static_cast<const uint8_t*>(data.retrieve(n));
        properties.push_back({id, index, Bytes(bytes, bytes + n)});
    }
    void onNestedEntityProperty(EntityID, BinaryIStream& data, bool) override { data.finish(); }
    int32_t getEntityMethodStreamSize(EntityID, int32_t) const override { return -2; }
    int32_t getEntityPropertyStreamSize(EntityID, int32_t) const override { return -2; }
    void onEntityNonVolatileMove(EntityID, EntityID, const Vector3&, float, float, float) override {}
    void onEntityPackerChanged(EntityID, const std::string&) override {}
    void onEntityDetailedVolatileData(EntityID, EntityID, const Vector3&, float, float, float) override {}
    int32_t getVolatileDataStreamSizeWithoutPeek(EntityID, PositionType, DirectionType) const override { return 0; }
    void onEntityPackedVolatileData(EntityID, EntityID, PositionType, DirectionType, BinaryIStream& data) override
    {
        data.finish();
    }
    void onSpaceCreate(SpaceID, uint16_t) override {}
    void onSpaceDestroy(SpaceID) override {}
    void onSpaceProperty(SpaceID, int32_t, BinaryIStream& data) override { data.finish(); }
    void onNestedSpaceProperty(SpaceID, BinaryIStream& data, bool) override { data.finish(); }
    void addSpaceGeometryMapping(SpaceID, const Mercury::Address&, const SpaceGeometryMapping&) override {}
    void removeSpaceGeometryMapping(SpaceID, const Mercury::Address&) override {}
    void onTimeTickSync(double period) override { tickSyncs.push_back(period); }
    void onTimeTickReset(double time) override { tickResets.push_back(time); }
    void onEntitiesReset(bool keepPlayerOnBase) override { entitiesResets.push_back(keepPlayerOnBase); }
    void onDisconnect() override { ++disconnects; }
    void onEntityMoveWithError(EntityID id, EntityID vehicleID, const Vector3& position, const Vector3& error,
                               float yaw, float pitch, float roll, bool) override
    {
        moves.push_back({id, vehicleID, position, error, yaw, pitch, roll});
    }
    void onEntityVolatileDataReceived(EntityID id) override { volatileReceived.push_back(id); }

    struct Move {
        EntityID id;
        EntityID vehicleID;
        Vector3 position;
        Vector3 error;
        float yaw;
        float pitch;
        float roll;
    };
    std::vector<Move> moves;
    std::vector<EntityID> volatileReceived;

    struct Call {
        EntityID id;
        int32_t index;
        Bytes data;
    };
    std::vector<Call> methods;
    std::vector<Call> properties;
    int disconnects = 0;
    std::vector<std::pair<EntityID, CacheStamps>> leaves;
    std::vector<std::pair<EntityID, float>> creates;
    std::vector<std::pair<EntityID, bool>> controls;
    std::vector<SmartPointer<LoginHandler>> switches;

    std::vector<double> tickSyncs;
    std::vector<double> tickResets;
    std::vector<bool> entitiesResets;
};

// A connection on a simulated clock whose BaseApp is a raw peer.
class SessionFixture {
public:
    SessionFixture(const ProtocolRecord& protocol = {})
        : condemned(condemnedDispatcher), connection(condemned, protocol)
    {
    }

    // A channel to the peer, handed over as a won BaseApp log-on would.
    void logOn(uint32_t sessionKey = 0x1234ABCD)
    {
        auto* channel =
            new Mercury::UDPChannel(connection.networkInterface(), peer.address(), Mercury::UDPChannel::EXTERNAL);
        connection.takeBaseAppChannel(*channel, sessionKey);
        connection.startSession(&handler);
    }

    // Every message of every datagram the peer has now, with its packet.
    std::vector<std::pair<RawPacket, std::vector<PeerMessage>>> received()
    {
        std::vector<std::pair<RawPacket, std::vector<PeerMessage>>> result;
        while (auto datagram = peer.receive(50)) {
            RawPacket packet = RawCodec::decode(datagram->bytes);
            auto messages = splitBaseAppMessages(packet.messages);
            result.emplace_back(std::move(packet), std::move(messages));
        }
        return result;
    }

    std::vector<uint8_t> receivedIds()
    {
        std::vector<uint8_t> ids;
        for (const auto& [packet, messages] : received())
            for (const PeerMessage& message : messages)
                ids.push_back(message.id);
        return ids;
    }

    Mercury::testing::ScopedFakeClock clock;
    OVTest::AppLogCapture log;
    RawUdpPeer peer;
    Mercury::EventDispatcher condemnedDispatcher;
    CondemnedInterfaces condemned;
    ServerConnection connection;
    RecordingMessageHandler handler;
};

inline bool logged(const OVTest::AppLogCapture& log, const std::string& text)
{
    for (const auto& record : log.records())
        if (record.text.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace OV::testing
