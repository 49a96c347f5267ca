#include "network/packet_sender.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <string>

#include "loopback_support.h"
#include "network/c_runtime_rand.h"
#include "network/endpoint.h"
#include "network/once_off_sender.h"
#include "network/packet_loss_parameters.h"
#include "network/sending_stats.h"
#include "raw_udp_peer.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kPing("ping", 30, InterfaceElement::LENGTH_FIXED, 0);
const InterfaceElement kBlob("blob", 31, InterfaceElement::LENGTH_VARIABLE, 2);

// A socket whose sends fail with a chosen error, counting the tries.
class FailingEndpoint final : public Endpoint {
public:
    explicit FailingEndpoint(int error, int result = -1) : error_(error), result_(result) {}
    int implSendTo(const void*, size_t, int, const sockaddr*, socklen_t) override
    {
        ++tries;
        errno = error_;
        return result_;
    }
    int tries = 0;

private:
    int error_;
    int result_;
};

class PacketSending : public ::testing::Test {
protected:
    void sendPing(Reliability reliability = RELIABLE_NO)
    {
        UDPBundle bundle;
        bundle.startMessage(kPing, reliability);
        ours_.networkInterface.packetSender().send(peer_.address(), bundle, nullptr);
    }
    PacketLossParameters& loss() { return ours_.networkInterface.packetLossParameters(); }
    SendingStats& stats() { return ours_.networkInterface.sendingStats(); }

    ScopedFakeClock clock_;
    ScopedCapture log_;
    RawUdpPeer peer_;
    LoopbackInterface ours_;
};

TEST_F(PacketSending, ArtificialLossDropsAgainstTheCRuntimeRange)
{
    loss().lossRatio(0.5f);
    EXPECT_EQ(loss().lossPerMillion(), 500000);
    EXPECT_EQ(log_.matching("Loss ratio set to 0.50").size(), 1u);

    cRuntimeSrand(11);
    int expectedDrops = 0;
    for (int i = 0; i < 200; ++i)
        expectedDrops += cRuntimeRand() < 16383 ? 1 : 0;
    cRuntimeSrand(11);
    for (int i = 0; i < 200; ++i)
        sendPing();
    EXPECT_EQ(peer_.receivePackets().size(), static_cast<size_t>(200 - expectedDrops));
    EXPECT_EQ(log_.matching("due to artificial loss").size(), static_cast<size_t>(expectedDrops));
    // Dropped packets count as sent.
    EXPECT_EQ(stats()[SendingStats::PACKETS_SENT].total(), 200u);
    EXPECT_EQ(stats()[SendingStats::BYTES_SENT].total(), 200u * (2 + 1 + 28));
}

TEST_F(PacketSending, LatencyDelaysByTheWholeRange)
{
    loss().minLatency(0.05f);
    loss().maxLatency(0.05f);
    sendPing();
    ours_.pump();
    EXPECT_FALSE(peer_.receive());
    clock_.advanceMs(49);
    ours_.pump();
    EXPECT_FALSE(peer_.receive());
    clock_.advanceMs(1);
    ours_.pump();
    EXPECT_TRUE(peer_.receive());

    loss().minLatency(0.0f);
    loss().maxLatency(0.001f);
    sendPing();
    EXPECT_TRUE(peer_.receive());
}

TEST_F(PacketSending, CRuntimeRandMatchesTheWindowsSequence)
{
    cRuntimeSrand(1);
    EXPECT_EQ(cRuntimeRand(), 41);
    EXPECT_EQ(cRuntimeRand(), 18467);
    EXPECT_EQ(cRuntimeRand(), 6334);
}

TEST_F(PacketSending, OnceOffPacketIsSentFiftyOneTimesThenGivenUp)
{
    sendPing(RELIABLE_DRIVER);
    size_t sends = peer_.receivePackets().size();
    for (int step = 0; step < 60; ++step) {
        clock_.advanceMs(200);
        ours_.pump();
        sends += peer_.receivePackets().size();
    }
    EXPECT_EQ(sends, 51u);
    EXPECT_EQ(ours_.networkInterface.onceOffSender().numPending(), 0u);
    EXPECT_EQ(log_.matching("Discarding #1 after 50 retries").size(), 1u);
    EXPECT_EQ(stats()[SendingStats::PACKETS_RESENT].total(), 50u);
}

// A port's refusal of an earlier datagram fails the socket's next send. When
// that send is a bundle's packets written in one call, the failure counts as
// one failed send, as it does when the packets go one by one, and every
// packet still goes once, in order.
TEST_F(PacketSending, RefusalTakenByPacketsWrittenTogetherCounts)
{
    Address closed;
    {
        RawUdpPeer gone;
        closed = gone.address();
    }
    Endpoint& socket = ours_.networkInterface.socket();
    const char probe = 0;
    ASSERT_EQ(socket.sendTo(&probe, 1, closed), 1);
    pollfd refused{socket.fileno(), 0, 0};
    ASSERT_EQ(::poll(&refused, 1, 2000), 1);
    ASSERT_TRUE(refused.revents & POLLERR);

    UDPBundle bundle;
    bundle.startMessage(kBlob, RELIABLE_NO);
    const std::string body(3000, 'x');
    bundle.addBlob(body.data(), static_cast<int>(body.size()));
    ours_.networkInterface.packetSender().send(peer_.address(), bundle, nullptr);

    ASSERT_GE(bundle.unitCount(), 2);
    EXPECT_EQ(stats()[SendingStats::FAILED_SENDS].total(), 1u);
    EXPECT_EQ(stats()[SendingStats::PACKETS_SENT].total(), static_cast<uint64_t>(bundle.unitCount()));
    for (const Packet* packet = bundle.firstPacket(); packet != nullptr; packet = packet->next.get()) {
        const auto datagram = peer_.receive();
        ASSERT_TRUE(datagram.has_value());
        EXPECT_EQ(datagram->bytes, Bytes(packet->data(), packet->data() + packet->totalSize()));
    }
    EXPECT_FALSE(peer_.receive().has_value());
}

class FailingSends : public PacketSending {
protected:
    Reason sendWith(FailingEndpoint& socket)
    {
        OnceOffSender onceOff;
        SendingStats sendingStats;
        PacketLossParameters lossParameters;
        PacketSender sender(socket, ours_.networkInterface, ours_.networkInterface.dispatcher(), onceOff, sendingStats,
                            lossParameters);
        PacketPtr packet(new Packet);
        packet->msgEndOffset = 3;
        const Reason reason = sender.basicSendWithRetries(peer_.address(), packet.get());
        failedSends = sendingStats[SendingStats::FAILED_SENDS].total();
        return reason;
    }
    uint64_t failedSends = 0;
};

TEST_F(FailingSends, FullQueueIsTriedFourTimesWithThreeWaits)
{
    FailingEndpoint socket(ENOBUFS);
    EXPECT_EQ(sendWith(socket), REASON_TRANSMIT_QUEUE_FULL);
    EXPECT_EQ(socket.tries, 4);
    EXPECT_EQ(failedSends, 4u);
    EXPECT_EQ(log_.matching("Transmit queue full, waiting for space...").size(), 3u);
}

TEST_F(FailingSends, RefusalIsTriedFourTimesQuietly)
{
    FailingEndpoint socket(ECONNREFUSED);
    ScopedCapture log;
    EXPECT_EQ(sendWith(socket), REASON_NO_SUCH_PORT);
    EXPECT_EQ(socket.tries, 4);
    EXPECT_TRUE(log.records().empty());
}

TEST_F(FailingSends, OtherFailuresEndAtOnce)
{
    FailingEndpoint tooLong(EMSGSIZE);
    EXPECT_EQ(sendWith(tooLong), REASON_MESSAGE_TOO_LONG);
    EXPECT_EQ(tooLong.tries, 1);
    EXPECT_EQ(log_.matching("Could not send: Message too long (packet size 3 bytes)").size(), 1u);

    FailingEndpoint partly(0, 2);
    EXPECT_EQ(sendWith(partly), REASON_GENERAL_NETWORK);
    EXPECT_EQ(log_.matching("length 3 does not match sent length 2").size(), 1u);
}

} // namespace
} // namespace OV::Mercury
