#include "connection/client_messages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "login_peer.h"
#include "session_test_support.h"

namespace OV::testing {
namespace {

using Mercury::testing::append;
using Mercury::testing::bytesOf;
using Mercury::testing::le32;

class ClientMessages : public ::testing::Test {
protected:
    ClientMessages() : session_(protocolWith95Methods()) { session_.logOn(kKey); }

    static ProtocolRecord protocolWith95Methods()
    {
        ProtocolRecord protocol;
        protocol.numExposedClientMethods = 95;
        return protocol;
    }

    // Sends one reliable bundle on the session channel, as the BaseApp.
    void fromServer(const Bytes& messages)
    {
        RawPacket packet;
        packet.flags = RawCodec::ON_CHANNEL | RawCodec::IS_RELIABLE;
        packet.messages = messages;
        packet.seq = seq_++;
        session_.peer.send(clientAddress(), packet);
        pump();
    }

    Mercury::Address clientAddress()
    {
        return Mercury::Address::ipv4(127, 0, 0, 1, session_.connection.networkInterface().address().hostPort());
    }

    void pump()
    {
        for (int pass = 0; pass < 20; ++pass) {
            session_.connection.processInput();
            usleep(500);
        }
    }

    static constexpr uint32_t kKey = 0xABCD;
    SessionFixture session_;
    uint32_t seq_ = 0;
};

TEST_F(ClientMessages, SelectionAddressesMethodsAndProperties)
{
    Bytes bundle = bytesOf({25});
    append(bundle, le32(4242));
    // Method 93 rides id 161 behind a one-byte length and its sub-index.
    append(bundle, bytesOf({161, 3, 0, 0xAA, 0xBB}));
    append(bundle, bytesOf({70, 2, 0, 0x01, 0x02}));
    append(bundle, bytesOf({254, 1, 0, 0x07}));
    fromServer(bundle);
    ASSERT_EQ(session_.handler.methods.size(), 2u);
    EXPECT_EQ(session_.handler.methods[0].id, 4242);
    EXPECT_EQ(session_.handler.methods[0].index, 93);
    EXPECT_EQ(session_.handler.methods[0].data, bytesOf({0xAA, 0xBB}));
    EXPECT_EQ(session_.handler.methods[1].index, 2);
    ASSERT_EQ(session_.handler.properties.size(), 1u);
    EXPECT_EQ(session_.handler.properties[0].index, 92);

    fromServer(bytesOf({26}));
    EXPECT_EQ(session_.connection.selectedEntityID(), session_.connection.playerID());
}

TEST_F(ClientMessages, TickSyncOnceAByteAndTheHeartbeatPeriod)
{
    fromServer(bytesOf({19, 5, 19, 5, 20, 1, 2}));
    ASSERT_EQ(session_.handler.tickSyncs.size(), 1u);
    EXPECT_EQ(session_.handler.tickSyncs[0], 0.1428571492433548);

    Bytes bundle = bytesOf({15});
    append(bundle, le32(100));
    fromServer(bundle);
    session_.connection.enableEntities();
    session_.received();
    session_.clock.advanceMs(101);
    session_.connection.processInput();
    bool heartbeat = false;
    for (const auto& [packet, messages] : session_.received())
        for (const PeerMessage& message : messages)
            heartbeat = heartbeat || message.id == 12;
    EXPECT_TRUE(heartbeat);
}

TEST_F(ClientMessages, AForeignSenderIsDroppedWithTheRestOfItsBundle)
{
    RawUdpPeer stranger;
    RawPacket packet;
    Bytes messages = bytesOf({25});
    append(messages, le32(77));
    append(messages, bytesOf({19, 9}));
    packet.messages = messages;
    stranger.send(clientAddress(), packet);
    pump();
    EXPECT_NE(session_.connection.selectedEntityID(), 77);
    EXPECT_TRUE(session_.handler.tickSyncs.empty());
    int drops = 0;
    for (const auto& record : session_.log.records())
        drops += record.text.find("Dropping packet from unexpected source: " +
                                  std::string(stranger.address().c_str())) != std::string::npos;
    EXPECT_EQ(drops, 1);
}

TEST_F(ClientMessages, LoggedOffTellsTheHandler)
{
    fromServer(bytesOf({63, 2}));
    EXPECT_EQ(session_.handler.disconnects, 1);
    EXPECT_TRUE(logged(session_.log, "The server has disconnected us. reason = 2"));
}

Bytes packed(const std::string& text)
{
    Bytes bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes floats(std::initializer_list<float> values)
{
    Bytes bytes;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        append(bytes, le32(bits));
    }
    return bytes;
}

// A variable-length message: id, two-byte length, payload.
Bytes message(uint8_t id, const Bytes& payload)
{
    Bytes bytes{id, static_cast<uint8_t>(payload.size() & 0xFF), static_cast<uint8_t>(payload.size() >> 8)};
    append(bytes, payload);
    return bytes;
}

Bytes createEntity(uint8_t compression, int32_t id, const std::string& packer, std::initializer_list<float> position,
                   const Bytes& direction)
{
    Bytes payload{compression};
    append(payload, le32(static_cast<uint32_t>(id)));
    append(payload, bytesOf({1, 0}));
    append(payload, packed(""));
    append(payload, packed(packer));
    append(payload, floats(position));
    append(payload, direction);
    return message(11, payload);
}

TEST_F(ClientMessages, ThePlayersFirstPositionIsTheReference)
{
    Bytes basePlayer = le32(500);
    append(basePlayer, bytesOf({1, 0}));
    append(basePlayer, packed(""));
    fromServer(message(5, basePlayer));
    EXPECT_EQ(session_.connection.playerID(), 500);

    // Yaw 0x400 in 11 bits is -pi.
    fromServer(createEntity(0, 500, "ov.default", {10.5f, -2.5f, 3.49f}, bytesOf({0x80, 0, 0, 0})));
    ASSERT_EQ(session_.handler.creates.size(), 1u);
    EXPECT_FLOAT_EQ(session_.handler.creates[0].second, -3.1415927f);
    EXPECT_EQ(session_.connection.referencePosition(), Vector3(11, -2, 3));
    // The player is not under control yet: the handler hears so.
    ASSERT_EQ(session_.handler.controls.size(), 1u);
    EXPECT_EQ(session_.handler.controls[0], std::make_pair(EntityID{500}, false));
}

TEST_F(ClientMessages, EntitiesThatCannotBeCreated)
{
    fromServer(createEntity(1, 600, "ov.default", {0, 0, 0}, bytesOf({0, 0, 0, 0})));
    EXPECT_TRUE(session_.handler.creates.empty());
    EXPECT_TRUE(logged(session_.log, "unsupported compression type 1"));
    EXPECT_TRUE(session_.connection.isOnline());

    fromServer(createEntity(0, 601, "ov.always_detailed", {0, 0, 0}, bytesOf({0, 0, 0, 0})));
    EXPECT_TRUE(session_.handler.creates.empty());
    EXPECT_TRUE(logged(session_.log, "ServerConnection::createEntity( 601 ): Disconnecting due to non-default"));
    EXPECT_FALSE(session_.connection.isOnline());
}

TEST_F(ClientMessages, LeavingPassesWholeStampsOnly)
{
    Bytes leave = le32(700);
    append(leave, bytesOf({1, 2, 3, 4, 5, 6}));
    fromServer(message(18, leave));
    ASSERT_EQ(session_.handler.leaves.size(), 1u);
    EXPECT_EQ(session_.handler.leaves[0].first, 700);
    EXPECT_EQ(session_.handler.leaves[0].second, CacheStamps{0x04030201});
}

TEST_F(ClientMessages, ZeroHertzIsRefused)
{
    Bytes notification = bytesOf({0, 0, 0, 7, 0, 0, 0});
    append(notification, le32(1));
    append(notification, le32(2));
    append(notification, le32(3));
    Bytes bundle{2};
    append(bundle, notification);
    fromServer(bundle);
    EXPECT_TRUE(logged(session_.log, "Refusing an update frequency of 0 Hz"));
    EXPECT_EQ(session_.connection.params().updateFrequency, 10.0f);
    EXPECT_EQ(session_.handler.tickResets.size(), 1u) << "only the session's own";
}

TEST_F(ClientMessages, AFlaggedSwitchResetsTheEntitiesOnceLoggedOn)
{
    ServerPeer newBaseApp(baseAppFixedLengthsForRequests());
    Bytes bundle{60};
    append(bundle, le32(newBaseApp.address().ipv4AddressBytes()));
    append(bundle, Mercury::testing::le16(newBaseApp.address().port()));
    append(bundle, bytesOf({0, 0, 1}));
    fromServer(bundle);
    ASSERT_EQ(session_.handler.switches.size(), 1u);
    const SmartPointer<LoginHandler> handler = session_.handler.switches[0];
    auto login = newBaseApp.next([&] { session_.connection.processInput(); });
    ASSERT_TRUE(login);
    const RequestMessage* request = login->find(0);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(Bytes(request->body.begin(), request->body.begin() + 4), le32(kKey));
    newBaseApp.replyOnChannel(*login, *request->replyId, le32(kKey + 1));
    for (int pass = 0; pass < 400 && !handler->isDone(); ++pass)
        session_.connection.processInput();
    ASSERT_TRUE(handler->isDone());
    EXPECT_EQ(handler->status(), LogOnStatus::LOGGED_ON);
    EXPECT_TRUE(session_.connection.isOnline());
    EXPECT_EQ(session_.connection.sessionKey(), kKey + 1);
    EXPECT_EQ(session_.handler.entitiesResets, std::vector<bool>{false});
}

TEST_F(ClientMessages, SwitchingBaseAppLogsOnThereWithTheOldKey)
{
    RawUdpPeer newBaseApp;
    Bytes bundle{60};
    append(bundle, le32(newBaseApp.address().ipv4AddressBytes()));
    append(bundle, Mercury::testing::le16(newBaseApp.address().port()));
    append(bundle, bytesOf({0, 0, 1}));
    fromServer(bundle);
    ASSERT_EQ(session_.handler.switches.size(), 1u);
    EXPECT_EQ(session_.connection.handler(), &session_.handler);
    EXPECT_TRUE(logged(session_.log, std::string("to ") + newBaseApp.address().c_str()));

    std::optional<RawUdpPeer::Datagram> datagram;
    for (int pass = 0; pass < 200 && !datagram; ++pass) {
        session_.connection.processInput();
        datagram = newBaseApp.receive(1);
    }
    ASSERT_TRUE(datagram);
    const RawPacket request = RawCodec::decode(datagram->bytes);
    // baseAppLogin: id 0, the request header, then the old key.
    ASSERT_GE(request.messages.size(), 11u);
    EXPECT_EQ(request.messages[0], 0);
    EXPECT_EQ(Bytes(request.messages.begin() + 7, request.messages.begin() + 11), le32(kKey));
    session_.handler.switches[0]->finish();
}

TEST_F(ClientMessages, PackedUpdatesStandOnTheReference)
{
    // relativePosition (10, 20, 30), then NoAlias OnGround Yaw for 800.
    Bytes bundle{22};
    append(bundle, floats({10, 20, 30}));
    bundle.push_back(39);
    append(bundle, le32(800));
    append(bundle, bytesOf({0, 0, 0, 0, 0, 0x80}));
    // Alias 0 (never written: entity 0), no position, no direction.
    append(bundle, bytesOf({56, 0}));
    fromServer(bundle);
    ASSERT_EQ(session_.handler.moves.size(), 2u);
    EXPECT_EQ(session_.handler.moves[0].id, 800);
    EXPECT_EQ(session_.handler.moves[0].position, Vector3(10, -12980, 30));
    EXPECT_FLOAT_EQ(session_.handler.moves[0].yaw, -3.1415927f);
    EXPECT_EQ(session_.handler.moves[1].position, Vector3(-13000, -13000, -13000));
    EXPECT_EQ(session_.connection.selectedEntityID(), 0);
}

// The alias record's floats sit at odd offsets: they are copied, not bound.
TEST_F(ClientMessages, DetailedUpdateByAlias)
{
    Bytes bundle = bytesOf({16});
    append(bundle, le32(901));
    bundle.push_back(7);
    bundle.push_back(29);
    bundle.push_back(7);
    append(bundle, floats({1, 2, 3, 0.1f, 0.2f, 0.3f}));
    fromServer(bundle);
    EXPECT_EQ(session_.connection.selectedEntityID(), 901);
}

TEST_F(ClientMessages, VolatilePropertiesOfTheSelectedEntity)
{
    Bytes bundle = bytesOf({25});
    append(bundle, le32(900));
    append(bundle, message(31, bytesOf({0xFF, 0x00, 0x01, 0x00, 0x05})));
    fromServer(bundle);
    ASSERT_EQ(session_.handler.properties.size(), 1u);
    EXPECT_EQ(session_.handler.properties[0].index, 256);
    EXPECT_EQ(session_.handler.properties[0].data, bytesOf({0x05}));
    EXPECT_EQ(session_.handler.volatileReceived, std::vector<EntityID>{900});
}

} // namespace
} // namespace OV::testing
