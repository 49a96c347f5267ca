#include "network/tcp_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/network_interface.h"
#include "network/tcp_bundle.h"
#include "tcp_test_support.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kVar4("var4", 7, InterfaceElement::LENGTH_VARIABLE, 4);

class BodyRecorder : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override
    {
        const int32_t n = data.remainingLength();
        bodies.emplace_back(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n));
    }
    std::vector<std::string> bodies;
};

class GoneListener : public ChannelListener {
public:
    void onChannelGone(Channel&) override { ++gone; }
    int gone = 0;
};

// The frame of a bundle holding one var4 message with body.
std::string frameOf(const std::string& body)
{
    std::string payload("\x00\x07", 2);
    const auto n = static_cast<uint32_t>(body.size());
    payload += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    payload += body;
    const auto length = static_cast<uint32_t>(payload.size());
    std::string frame;
    if (length < 0xFFFF)
        frame = std::string{char(length), char(length >> 8)};
    else
        frame = std::string("\xFF\xFF", 2) +
                std::string{char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    return frame + payload;
}

class TCPChannelTest : public ::testing::Test {
protected:
    TCPChannelTest()
    {
        networkInterface_.interfaceTable().serve(kVar4, kVar4.id(), &recorder_);
        ConnectedPair pair = connectLoopback(listener_);
        peer_ = std::move(pair.peer);
        endpoint_ = pair.endpoint.get();
        channel_ = new TCPChannel(networkInterface_, std::move(pair.endpoint));
        channel_->setListener(&gone_);
    }
    ~TCPChannelTest() override { channel_->destroyNow(); }

    void sendMessage(const std::string& body)
    {
        channel_->bundle().startMessage(kVar4);
        channel_->bundle().addBlob(body.data(), static_cast<int32_t>(body.size()));
        channel_->send();
    }
    bool run(const std::function<bool()>& done) { return runUntil(main_, done); }

    EventDispatcher main_;
    NetworkInterface networkInterface_{&main_};
    LoopbackListener listener_;
    Fd peer_;
    Endpoint* endpoint_ = nullptr;
    SmartPointer<TCPChannel> channel_;
    BodyRecorder recorder_;
    GoneListener gone_;
};

TEST_F(TCPChannelTest, FirstWriteCarriesThePreambleAndLaterOnesDoNot)
{
    sendMessage("hello");
    const std::string first = readExactly(peer_.get(), 9 + 2 + 11);
    EXPECT_EQ(first, std::string("\x07\x00TCP\r\n\r\n", 9) + frameOf("hello"));
    sendMessage("again");
    EXPECT_EQ(readExactly(peer_.get(), 2 + 11), frameOf("again"));
    EXPECT_EQ(channel_->numPacketsSent(), 2u);
    EXPECT_EQ(channel_->channelType(), Channel::TCP);
}

TEST_F(TCPChannelTest, FrameHeaderTurnsLongAt65535Bytes)
{
    // A bundle of flags, id and 4-byte length around the body.
    for (const size_t bundleSize : {size_t{65534}, size_t{65535}}) {
        SCOPED_TRACE(bundleSize);
        const std::string body(bundleSize - 6, 'b');
        sendMessage(body);
        std::string expected = frameOf(body);
        if (bundleSize == 65534)
            expected = std::string("\x07\x00TCP\r\n\r\n", 9) + expected;
        std::string got;
        ASSERT_TRUE(run([&] {
            got += readAvailable(peer_.get(), 0);
            return got.size() >= expected.size();
        }));
        EXPECT_EQ(got.substr(0, 16), expected.substr(0, 16));
        EXPECT_EQ(got, expected);
    }
}

TEST_F(TCPChannelTest, PartialWritesQueueInOrderAndDrain)
{
    const int small = 4096;
    ::setsockopt(endpoint_->fileno(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    ::setsockopt(peer_.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string expected("\x07\x00TCP\r\n\r\n", 9);
    for (int i = 0; i < 40; ++i) {
        const std::string body = std::to_string(i) + std::string(1500, char('a' + i % 26));
        sendMessage(body);
        expected += frameOf(body);
    }
    EXPECT_TRUE(channel_->hasSendBuffer());
    std::string got;
    ASSERT_TRUE(run([&] {
        got += readAvailable(peer_.get(), 0);
        return got.size() >= expected.size() && !channel_->hasSendBuffer();
    })) << got.size()
        << " of " << expected.size();
    EXPECT_TRUE(got == expected);
    EXPECT_FALSE(channel_->hasSendBuffer());
}

TEST_F(TCPChannelTest, FramesAreDispatchedWhenWholeHoweverTheyArrive)
{
    // Two frames in one write.
    sendAll(peer_.get(), frameOf("one") + frameOf("two"));
    ASSERT_TRUE(run([&] { return recorder_.bodies.size() == 2; }));

    // A frame byte by byte, and a long-header frame split inside its length.
    const std::string split = frameOf("three");
    for (size_t i = 0; i < split.size(); ++i) {
        EXPECT_EQ(recorder_.bodies.size(), 2u);
        sendAll(peer_.get(), split.substr(i, 1));
        main_.runOnce();
    }
    ASSERT_TRUE(run([&] { return recorder_.bodies.size() == 3; }));
    const std::string big(70000, 'L');
    const std::string longFrame = frameOf(big);
    sendAll(peer_.get(), longFrame.substr(0, 4));
    for (int i = 0; i < 20; ++i)
        main_.runOnce();
    EXPECT_EQ(recorder_.bodies.size(), 3u);
    sendAll(peer_.get(), longFrame.substr(4));
    ASSERT_TRUE(run([&] { return recorder_.bodies.size() == 4; }));
    EXPECT_EQ(recorder_.bodies[0], "one");
    EXPECT_EQ(recorder_.bodies[1], "two");
    EXPECT_EQ(recorder_.bodies[2], "three");
    EXPECT_EQ(recorder_.bodies[3], big);
    EXPECT_EQ(channel_->numPacketsReceived(), 4u);
}

TEST_F(TCPChannelTest, DispatchErrorInOneFrameKeepsTheNext)
{
    ScopedCapture capture;
    sendAll(peer_.get(), std::string("\x02\x00\x05\x00", 4) + frameOf("after"));
    ASSERT_TRUE(run([&] { return recorder_.bodies.size() == 1; }));
    EXPECT_EQ(capture.matching("Error while while dispatching messages: REASON_CORRUPTED_PACKET").size(), 1u);
    EXPECT_FALSE(channel_->isDestroyed());
}

TEST_F(TCPChannelTest, ZeroLengthAndOversizedFramesEndTheConnection)
{
    channel_->maxFrameLength(1000);
    ScopedCapture capture;
    sendAll(peer_.get(), std::string("\x00\x00", 2));
    ASSERT_TRUE(run([&] { return channel_->isDestroyed(); }));
    EXPECT_EQ(capture.matching("Refusing frame of 0 bytes").size(), 1u);

    ConnectedPair pair = connectLoopback(listener_);
    SmartPointer<TCPChannel> second = new TCPChannel(networkInterface_, std::move(pair.endpoint));
    second->maxFrameLength(1000);
    sendAll(pair.peer.get(), std::string("\xFF\xFF\xE9\x03\x00\x00", 6));
    ASSERT_TRUE(run([&] { return second->isDestroyed(); }));
    second.reset();
    EXPECT_EQ(capture.matching("Refusing frame of 1001 bytes (limit 1000)").size(), 1u);
}

TEST_F(TCPChannelTest, GracefulShutdownEndsCleanlyWhenThePeerCloses)
{
    ScopedCapture capture;
    channel_->destroy();
    EXPECT_FALSE(channel_->isConnected());
    EXPECT_FALSE(channel_->isDestroyed());
    // The peer sees our end of sending, then closes its own side.
    char byte;
    pollfd p{peer_.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_EQ(::recv(peer_.get(), &byte, 1, 0), 0);
    peer_.reset();
    ASSERT_TRUE(run([&] { return gone_.gone == 1; }));
    EXPECT_EQ(capture.matching("TCPChannel::handlePeerDisconnect( tcp:127.0.0.1:").size(), 1u);
    EXPECT_EQ(capture.matching("): Shutdown cleanly").size(), 1u);
}

TEST_F(TCPChannelTest, PeerClosingFirstIsADisconnectAndASilentPeerIsLeftAfterASecond)
{
    {
        ScopedCapture capture;
        peer_.reset();
        ASSERT_TRUE(run([&] { return gone_.gone == 1; }));
        EXPECT_EQ(capture.matching("Disconnected by peer").size(), 1u);
    }
    ScopedFakeClock clock;
    ConnectedPair pair = connectLoopback(listener_);
    SmartPointer<TCPChannel> second = new TCPChannel(networkInterface_, std::move(pair.endpoint));
    GoneListener listener;
    second->setListener(&listener);
    second->destroy();
    main_.runOnce();
    EXPECT_EQ(listener.gone, 0);
    clock.advanceMs(1001);
    main_.runOnce();
    EXPECT_EQ(listener.gone, 1);
    EXPECT_TRUE(second->isDestroyed());
}

TEST_F(TCPChannelTest, ShutdownWaitsForTheQueueToDrain)
{
    const int small = 4096;
    ::setsockopt(endpoint_->fileno(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    size_t total = 9;
    for (int i = 0; i < 10; ++i) {
        const std::string body(6000, 'q');
        sendMessage(body);
        total += frameOf(body).size();
    }
    ASSERT_TRUE(channel_->hasSendBuffer());
    channel_->destroy();
    EXPECT_TRUE(channel_->isShuttingDown());
    std::string got;
    ASSERT_TRUE(run([&] {
        got += readAvailable(peer_.get(), 0);
        return got.size() >= total;
    }));
    EXPECT_EQ(got.size(), total);
    char byte;
    pollfd p{peer_.get(), POLLIN, 0};
    ASSERT_TRUE(run([&] { return ::poll(&p, 1, 0) == 1; }));
    EXPECT_EQ(::recv(peer_.get(), &byte, 1, 0), 0);
}

} // namespace
} // namespace OV::Mercury
