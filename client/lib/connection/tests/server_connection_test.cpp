#include "connection/server_connection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "network/network_interface.h"
#include "session_test_support.h"

namespace OV::testing {
namespace {

using Mercury::testing::bytesOf;
using Mercury::testing::le32;

constexpr uint32_t kKey = 0x1234ABCD;

std::vector<PeerMessage> allMessages(SessionFixture& session)
{
    std::vector<PeerMessage> all;
    for (auto& [packet, messages] : session.received())
        all.insert(all.end(), messages.begin(), messages.end());
    return all;
}

TEST(ServerConnection, SessionStartPrimesEveryBundleWithTheKey)
{
    SessionFixture session;
    EXPECT_FALSE(session.connection.isOnline());
    session.logOn(kKey);
    EXPECT_TRUE(session.connection.isOnline());
    EXPECT_EQ(session.connection.playerID(), 0);
    ASSERT_EQ(session.handler.tickResets.size(), 1u);
    EXPECT_EQ(session.connection.numPrimerMessages(), 1);

    // A bundle of nothing but its primer is not worth sending.
    EXPECT_TRUE(allMessages(session).empty());

    session.connection.enableEntities();
    EXPECT_TRUE(session.connection.entitiesEnabled());
    const auto packets = session.received();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(packets[0].first.flags & RawCodec::IS_RELIABLE);
    ASSERT_EQ(packets[0].second.size(), 2u);
    EXPECT_EQ(packets[0].second[0].id, 1);
    EXPECT_EQ(packets[0].second[0].body, le32(kKey));
    EXPECT_EQ(packets[0].second[1].id, 9);
    EXPECT_TRUE(logged(session.log, "ServerConnection::enableEntities: Enabling entities"));
}

TEST(ServerConnection, HeartbeatsOnlyAfterEntitiesAreEnabled)
{
    SessionFixture session;
    session.logOn(kKey);
    session.received();

    session.connection.setHeartbeatInterval(100);
    session.clock.advanceMs(101);
    session.connection.processInput();
    EXPECT_TRUE(session.received().empty());

    session.connection.enableEntities();
    session.received();
    for (int beat = 0; beat < 2; ++beat) {
        session.clock.advanceMs(101);
        session.connection.processInput();
        const auto packets = session.received();
        ASSERT_EQ(packets.size(), 1u) << beat;
        EXPECT_FALSE(packets[0].first.lastReliableSeq) << "a heartbeat carries no last reliable number";
        ASSERT_EQ(packets[0].second.size(), 2u);
        EXPECT_EQ(packets[0].second[0].id, 1);
        EXPECT_EQ(packets[0].second[1].id, 12);
    }

    session.connection.setHeartbeatInterval(0);
    session.clock.advanceMs(500);
    session.connection.processInput();
    EXPECT_TRUE(session.received().empty());
}

TEST(ServerConnection, SendWindowOverflowDropsTheChannel)
{
    SessionFixture session;
    session.logOn(kKey);
    // The first send (the session start) was reliable only through the
    // key, which rides; every update request drives a reliable packet.
    const auto reliableSends = [&](int count) {
        for (int i = 0; i < count; ++i) {
            session.connection.requestEntityUpdate(5, {});
            session.connection.send();
        }
    };
    reliableSends(1024);
    EXPECT_TRUE(session.connection.isOnline());
    EXPECT_FALSE(logged(session.log, "has overflowed"));
    reliableSends(1);
    EXPECT_FALSE(session.connection.isOnline());
    EXPECT_EQ(session.connection.handler(), nullptr);
    EXPECT_TRUE(logged(session.log, "ServerConnection::onChannelSend(0): Disconnecting since channel"));
    EXPECT_TRUE(logged(session.log, "ServerConnection::onChannelGone(0): Disconnecting due to dead channel"));
    EXPECT_EQ(session.condemned.size(), 1u);
}

TEST(ServerConnection, EntityMethodsUseTheRangesAndSubIndices)
{
    ProtocolRecord protocol;
    protocol.numExposedBaseMethods = 120;
    protocol.numExposedCellMethods = 3;
    SessionFixture session(protocol);
    session.logOn(kKey);
    session.received();
    session.connection.playerID(77);

    struct Case {
        int32_t method;
        EntityID entity;
        bool isBase;
        uint8_t id;
        Bytes prefix; // what comes before the argument byte
    };
    const Case cases[] = {
        {5, 77, true, 141, {}},
        {117, 77, true, 253, {}},
        {118, 77, true, 254, bytesOf({0})},
        {119, 77, true, 254, bytesOf({1})},
        {2, 77, false, 18, le32(0)},
        {1, 901, false, 17, le32(901)},
    };
    for (const Case& c : cases) {
        Mercury::Bundle* bundle =
            session.connection.startServerEntityMessage(c.method, c.entity, c.isBase, /*useSideBundle*/ false);
        ASSERT_NE(bundle, nullptr);
        *static_cast<uint8_t*>(bundle->reserve(1)) = 0xA5;
        session.connection.send();
        const auto messages = allMessages(session);
        ASSERT_EQ(messages.size(), 2u) << c.method;
        EXPECT_EQ(messages[1].id, c.id) << c.method;
        Bytes body = c.prefix;
        body.push_back(0xA5);
        EXPECT_EQ(messages[1].body, body) << c.method;
    }

    EXPECT_EQ(session.connection.startServerEntityMessage(0, 901, true, false), nullptr);
    EXPECT_TRUE(logged(session.log, "Can only call base methods on the connected entity"));
}

TEST(ServerConnection, SideBundleEndsWithSendToCellAfterACellMessage)
{
    ProtocolRecord protocol;
    protocol.numExposedBaseMethods = 4;
    protocol.numExposedCellMethods = 4;
    SessionFixture session(protocol);
    session.logOn(kKey);
    session.received();

    session.connection.startServerEntityMessage(1, 0, true, /*useSideBundle*/ true);
    session.connection.sendSideBundle();
    std::vector<uint8_t> ids;
    for (const PeerMessage& message : allMessages(session))
        ids.push_back(message.id);
    EXPECT_EQ(ids, (std::vector<uint8_t>{1, 137}));

    session.connection.startServerEntityMessage(1, 55, false, true);
    session.connection.sendSideBundle();
    ids.clear();
    for (const PeerMessage& message : allMessages(session))
        ids.push_back(message.id);
    EXPECT_EQ(ids, (std::vector<uint8_t>{1, 17, 13}));
}

TEST(ServerConnection, MovesPackTheirDirectionAndChooseTheirForm)
{
    SessionFixture session;
    session.logOn(kKey);
    session.received();
    session.connection.playerID(7);
    session.connection.spaceID(3);

    session.connection.addMove(0, 0, 0, {1, 2, 3}, 0, 0, 0, true, {1, 2, 3});
    EXPECT_TRUE(logged(session.log, "Tried to add a move for entity id 7 that we do not control"));
    session.connection.addMove(7, 4, 0, {1, 2, 3}, 0, 0, 0, true, {1, 2, 3});
    EXPECT_TRUE(logged(session.log, "ServerConnection::addMove: Attempted to move 7 from space 3 to space 4"));
    session.connection.send();
    EXPECT_TRUE(allMessages(session).empty());

    session.connection.setEntityControlled(7, true);
    session.connection.setEntityControlled(8, true);
    const float halfPi = 1.5707964f;
    // First own move: explicit (the on-ground flag starts unknown).
    session.connection.addMove(0, 0, 0, {1, 2, 3}, halfPi, 0, 0, true, {9, 9, 9});
    // Same flag: implicit; pitch beyond its range is clamped.
    session.connection.addMove(0, 0, 0, {1, 2, 3}, -halfPi, 2.0f, 0, true, {8, 8, 8});
    // A ward on its known vehicle, then on a new one.
    session.connection.addMove(8, 0, 0, {1, 2, 3}, 0, 0, halfPi, false, {});
    session.connection.addMove(8, 0, 12, {1, 2, 3}, 0, 0, 0, false, {});
    session.connection.send();
    const auto messages = allMessages(session);
    ASSERT_EQ(messages.size(), 5u);

    const Bytes position = [] {
        Bytes bytes;
        for (float f : {1.0f, 2.0f, 3.0f}) {
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            Mercury::testing::append(bytes, le32(bits));
        }
        return bytes;
    }();
    Bytes explicitMove = le32(0);
    Mercury::testing::append(explicitMove, position);
    Mercury::testing::append(explicitMove, bytesOf({0x40, 0, 0, 0, 1, 0}));
    EXPECT_EQ(messages[1].id, 3);
    EXPECT_EQ(messages[1].body, explicitMove);

    Bytes implicitMove = position;
    // yaw -512 in 11 bits, pitch 1023 in 11 bits, roll 0.
    Mercury::testing::append(implicitMove, bytesOf({0xC0, 0x0F, 0xFC, 0x00, 1}));
    EXPECT_EQ(messages[2].id, 2);
    EXPECT_EQ(messages[2].body, implicitMove);

    Bytes wardMove = le32(8);
    Mercury::testing::append(wardMove, position);
    // roll 256 in 10 bits.
    Mercury::testing::append(wardMove, bytesOf({0, 0, 0x01, 0x00}));
    EXPECT_EQ(messages[3].id, 4);
    EXPECT_EQ(messages[3].body, wardMove);

    EXPECT_EQ(messages[4].id, 5);
    EXPECT_EQ(messages[4].body.size(), 29u);

    EXPECT_EQ(session.connection.moveCount(), 2);
    EXPECT_EQ(session.connection.sentMove(0), Vector3(9, 9, 9));
    EXPECT_EQ(session.connection.sentMove(1), Vector3(8, 8, 8));
}

TEST(ServerConnection, DisconnectTellsTheServerAndCondemnsTheInterface)
{
    SessionFixture session;
    session.logOn(kKey);
    session.received();
    session.connection.disconnect();
    const auto messages = allMessages(session);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].id, 11);
    EXPECT_EQ(messages[1].body, bytesOf({0}));
    EXPECT_FALSE(session.connection.isOnline());
    EXPECT_EQ(session.connection.handler(), nullptr);
    EXPECT_EQ(session.connection.sessionKey(), 0u);
    EXPECT_EQ(session.connection.networkInterfaceIfAny(), nullptr);
    EXPECT_EQ(session.condemned.size(), 1u);

    // The interface lives until the inactivity time-out has passed.
    session.clock.advanceMs(59000);
    session.condemned.processOnce();
    EXPECT_EQ(session.condemned.size(), 1u);
    session.clock.advanceMs(2000);
    session.condemned.processOnce();
    EXPECT_EQ(session.condemned.size(), 0u);

    // A later log-on gets a fresh interface.
    session.logOn(kKey);
    EXPECT_TRUE(session.connection.isOnline());
}

TEST(ServerConnectionParams, MtuRequests)
{
    struct Case {
        uint16_t mtu;
        uint16_t stored;
        bool dontFragment;
        const char* logText;
    };
    const Case cases[] = {
        {1500, 1500, false, nullptr},
        {576, 576, false, nullptr},
        {1501, 1300, false, "Too big MTU value (1501 bytes) is requested. Ignoring request."},
        {575, 1300, false, "Too small MTU value (575 bytes) is requested. Ignoring request."},
        {0, 1300, true, nullptr},
    };
    for (const Case& c : cases) {
        SessionFixture session;
        ServerConnectionParams params;
        params.mask = ServerConnectionParams::MTU;
        params.mtu = c.mtu;
        session.connection.updateParams(params);
        EXPECT_EQ(session.connection.params().mtu, c.stored) << c.mtu;
        EXPECT_EQ(session.connection.dontFragment(), c.dontFragment) << c.mtu;
        if (c.logText != nullptr) {
            EXPECT_TRUE(logged(session.log, c.logText)) << c.mtu;
        }
    }

    SessionFixture online;
    online.logOn(kKey);
    ServerConnectionParams params;
    params.mask = ServerConnectionParams::MTU;
    params.mtu = 1000;
    online.connection.updateParams(params);
    EXPECT_EQ(online.connection.params().mtu, 1300);
    EXPECT_TRUE(logged(online.log, "Attempt to update mtu after connection is established"));
}

TEST(ServerConnectionParams, RatioOverridesTheSendInterval)
{
    OVTest::AppLogCapture log;
    ServerConnectionParams params = ServerConnectionParams::defaults();
    ServerConnectionParams change;
    change.mask = ServerConnectionParams::MIN_SEND_INTERVAL | ServerConnectionParams::FREQUENCY_TO_SEND_RATIO |
                  ServerConnectionParams::UPDATE_FREQUENCY;
    change.minSendInterval = 0.5;
    change.frequencyToSendRatio = 4.0;
    change.updateFrequency = 30.0f;
    params.update(change, /*connected*/ true);
    // The frequency held before the update, 10 Hz, and not 30 while online.
    EXPECT_DOUBLE_EQ(params.minSendInterval, 1.0 / 40.0);
    EXPECT_EQ(params.updateFrequency, 10.0f);
    EXPECT_TRUE(logged(log, "both frequencyToSendRatio and minSendInterval are set"));
    params.update(change, false);
    EXPECT_EQ(params.updateFrequency, 30.0f);
}

TEST(ServerConnection, TransportNames)
{
    EXPECT_STREQ(transportName(0), "rawUDP");
    EXPECT_STREQ(transportName(1), "rawTCP");
    EXPECT_STREQ(transportName(2), "webSockets");
    EXPECT_STREQ(transportName(3), "dtls");
    EXPECT_STREQ(transportName(4), "(unknown)");
}

} // namespace
} // namespace OV::testing
