// Bundles of 100 packed avatar updates (alias, full position, yaw, pitch
// and roll: 13 bytes each) through a logged-on connection into a handler
// that does nothing, against the same bundles through an interface whose
// handler for the id only reads the bytes: what the decoding costs on top
// of the transport's dispatch.

#include <benchmark/benchmark.h>

#include <cstring>

#include "connection/condemned_interfaces.h"
#include "connection/server_connection.h"
#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/interface_element.h"
#include "network/network_interface.h"
#include "network/packet.h"
#include "network/packet_receiver.h"
#include "network/udp_channel.h"

namespace {

using namespace OV;

constexpr uint8_t kUpdateId = 45; // avatarUpdateAliasFullPosYawPitchRoll
constexpr int kUpdates = 100;
const Mercury::Address kServer = Mercury::Address::ipv4(127, 0, 0, 1, 20000);

class NothingHandler final : public ServerMessageHandler {
public:
    void onBasePlayerCreate(EntityID, EntityTypeID, const std::string&, BinaryIStream&) override {}
    void onCellPlayerCreate(EntityID, SpaceID, uint16_t, EntityID, const Vector3&, float, float, float,
                            BinaryIStream&) override
    {
    }
    void onEntityLeave(EntityID, const CacheStamps&) override {}
    void onEntityCreate(EntityID, EntityTypeID, const std::string&, SpaceID, EntityID, const std::string&,
                        const Vector3&, float, float, float, BinaryIStream&) override
    {
    }
    void onEntityProperties(EntityID, BinaryIStream&) override {}
    void onEntityMethod(EntityID, int32_t, BinaryIStream&) override {}
    void onEntityMethodWithContext(EntityID, int32_t, BinaryIStream&, const MethodCallContext&) override {}
    void onEntityProperty(EntityID, int32_t, BinaryIStream&) override {}
    void onNestedEntityProperty(EntityID, BinaryIStream&, bool) override {}
    int32_t getEntityMethodStreamSize(EntityID, int32_t) const override { return -2; }
    int32_t getEntityPropertyStreamSize(EntityID, int32_t) const override { return -2; }
    void onEntityNonVolatileMove(EntityID, EntityID, const Vector3&, float, float, float) override {}
    void onEntityPackerChanged(EntityID, const std::string&) override {}
    void onEntityDetailedVolatileData(EntityID, EntityID, const Vector3&, float, float, float) override {}
    int32_t getVolatileDataStreamSizeWithoutPeek(EntityID, PositionType, DirectionType) const override { return 0; }
    void onEntityPackedVolatileData(EntityID, EntityID, PositionType, DirectionType, BinaryIStream&) override {}
    void onSpaceCreate(SpaceID, uint16_t) override {}
    void onSpaceDestroy(SpaceID) override {}
    void onSpaceProperty(SpaceID, int32_t, BinaryIStream&) override {}
    void onNestedSpaceProperty(SpaceID, BinaryIStream&, bool) override {}
    void addSpaceGeometryMapping(SpaceID, const Mercury::Address&, const SpaceGeometryMapping&) override {}
    void removeSpaceGeometryMapping(SpaceID, const Mercury::Address&) override {}
    void onTimeTickSync(double) override {}
    void onTimeTickReset(double) override {}
};

class ReadOnly final : public Mercury::InputMessageHandler {
public:
    void handleMessage(const Mercury::Address&, Mercury::MessageHeader& header, BinaryIStream& data) override
    {
        benchmark::DoNotOptimize(data.retrieve(header.length));
    }
    int32_t getMessageStreamSize(Mercury::NetworkInterface&, const Mercury::Address&, uint8_t) override { return 14; }
};

// Flags 0, then the updates with varied bits.
Mercury::PacketPtr bundle()
{
    Mercury::PacketPtr packet(new Mercury::Packet);
    uint8_t* at = packet->data();
    *at++ = 0;
    *at++ = 0;
    for (int i = 0; i < kUpdates; ++i) {
        *at++ = kUpdateId;
        for (int b = 0; b < 13; ++b)
            *at++ = static_cast<uint8_t>(i * 31 + b * 7);
    }
    packet->msgEndOffset = static_cast<int32_t>(at - packet->data());
    return packet;
}

void receive(Mercury::NetworkInterface& networkInterface, const Mercury::PacketPtr& original)
{
    Mercury::PacketPtr packet(new Mercury::Packet);
    std::memcpy(packet->data(), original->data(), static_cast<size_t>(original->msgEndOffset));
    packet->msgEndOffset = original->msgEndOffset;
    Mercury::PacketReceiver& receiver = networkInterface.packetReceiver();
    receiver.processPacket(kServer, packet, &receiver.stats());
}

void BM_PackedAvatarUpdatesDecoded(benchmark::State& state)
{
    Mercury::EventDispatcher dispatcher;
    CondemnedInterfaces condemned(dispatcher);
    ServerConnection connection(condemned, {});
    NothingHandler handler;
    auto* channel = new Mercury::UDPChannel(connection.networkInterface(), kServer, Mercury::UDPChannel::EXTERNAL);
    connection.takeBaseAppChannel(*channel, 1);
    connection.startSession(&handler);
    const Mercury::PacketPtr packet = bundle();
    for (auto _ : state)
        receive(connection.networkInterface(), packet);
    state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_PackedAvatarUpdatesDecoded);

void BM_PackedAvatarUpdatesOnlyRead(benchmark::State& state)
{
    Mercury::EventDispatcher dispatcher;
    Mercury::NetworkInterface networkInterface(&dispatcher);
    ReadOnly reader;
    networkInterface.interfaceTable().serve(
        Mercury::InterfaceElement("avatarUpdate", kUpdateId, Mercury::InterfaceElement::LENGTH_FROM_HANDLER, 0),
        kUpdateId, &reader);
    const Mercury::PacketPtr packet = bundle();
    for (auto _ : state)
        receive(networkInterface, packet);
    state.SetItemsProcessed(state.iterations() * kUpdates);
}
BENCHMARK(BM_PackedAvatarUpdatesOnlyRead);

} // namespace
