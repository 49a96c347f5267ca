#include "connection/client_messages.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace OV::testing
