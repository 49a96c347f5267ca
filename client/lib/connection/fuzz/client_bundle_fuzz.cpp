// Bundles from the BaseApp through the client interface: the input is one
// datagram's messages, received from the session's server by a logged-on
// connection whose message handler keeps nothing and sizes entity data
// from the input's first byte.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "connection/condemned_interfaces.h"
#include "connection/server_connection.h"
#include "connection/server_message_handler.h"
#include "network/event_dispatcher.h"
#include "network/packet.h"
#include "network/packet_receiver.h"
#include "network/udp_channel.h"

namespace {

using namespace OV;

// Sizes per the fuzzed mode: fixed, or variable with a 1- or 2-byte length.
class SizingHandler final : public ServerMessageHandler {
public:
    int32_t size = -2;

    void onBasePlayerCreate(EntityID, EntityTypeID, const std::string&, BinaryIStream& data) override { data.finish(); }
    void onCellPlayerCreate(EntityID, SpaceID, uint16_t, EntityID, const Vector3&, float, float, float,
                            BinaryIStream& data) override
    {
        data.finish();
    }
    void onEntityLeave(EntityID, const CacheStamps&) override {}
    void onEntityCreate(EntityID, EntityTypeID, const std::string&, SpaceID, EntityID, const std::string&,
                        const Vector3&, float, float, float, BinaryIStream& data) override
    {
        data.finish();
    }
    void onEntityProperties(EntityID, BinaryIStream& data) override { data.finish(); }
    void onEntityMethod(EntityID, int32_t, BinaryIStream& data) override { data.finish(); }
    void onEntityMethodWithContext(EntityID, int32_t, BinaryIStream& data, const MethodCallContext&) override
    {
        data.finish();
    }
    void onEntityProperty(EntityID, int32_t, BinaryIStream& data) override { data.finish(); }
    void onNestedEntityProperty(EntityID, BinaryIStream& data, bool) override { data.finish(); }
    int32_t getEntityMethodStreamSize(EntityID, int32_t) const override { return size; }
    int32_t getEntityPropertyStreamSize(EntityID, int32_t) const override { return size; }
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
    void onTimeTickSync(double) override {}
    void onTimeTickReset(double) override {}
};

const Mercury::Address kServer = Mercury::Address::ipv4(127, 0, 0, 1, 20000);

struct World {
    World() : condemned(dispatcher), connection(condemned, protocol())
    {
        // A BaseApp switch must send nothing anywhere: it has no attempts.
        ServerConnectionParams params;
        params.mask = ServerConnectionParams::LOGIN_REQUEST_ATTEMPTS;
        params.loginRequestAttempts = 0;
        connection.updateParams(params);
    }

    // A message can end the session (a switch, an unknown packer): the next
    // input gets a new one.
    void ensureSession()
    {
        if (connection.isOnline())
            return;
        condemned.processOnce();
        auto* channel = new Mercury::UDPChannel(connection.networkInterface(), kServer, Mercury::UDPChannel::EXTERNAL);
        connection.takeBaseAppChannel(*channel, 0x1234);
        connection.startSession(&handler);
    }

    static ProtocolRecord protocol()
    {
        ProtocolRecord record;
        record.numExposedClientMethods = 300;
        return record;
    }

    Mercury::EventDispatcher dispatcher;
    CondemnedInterfaces condemned;
    ServerConnection connection;
    SizingHandler handler;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    if (size < 1 || size > 1400)
        return 0;
    world.ensureSession();
    static constexpr int32_t kSizes[] = {-1, -2, 0, 3};
    world.handler.size = kSizes[data[0] & 3];
    Mercury::PacketPtr packet(new Mercury::Packet);
    // Flags 0: an unreliable packet off the channel, from the server.
    packet->data()[0] = 0;
    packet->data()[1] = 0;
    std::memcpy(packet->data() + 2, data + 1, size - 1);
    packet->msgEndOffset = static_cast<int32_t>(size + 1);
    Mercury::PacketReceiver& receiver = world.connection.networkInterface().packetReceiver();
    receiver.processPacket(kServer, packet, &receiver.stats());
    return 0;
}
