// A TCP channel under the WebSocket filter against a raw RFC 6455 peer on
// loopback.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>

#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/tcp_channel.h"
#include "network/websocket_stream_filter.h"
#include "tcp_test_support.h"
#include "test_support.h"
#include "websocket_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kLogin("login", 9, InterfaceElement::LENGTH_VARIABLE, 2);

class Recorder : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override
    {
        const int32_t n = data.remainingLength();
        bodies.emplace_back(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n));
    }
    std::vector<std::string> bodies;
};

TEST(WebSocketChannel, LoginBeforeTheAnswerThenFramesBothWays)
{
    EventDispatcher main;
    NetworkInterface networkInterface(&main);
    Recorder recorder;
    networkInterface.interfaceTable().serve(kLogin, kLogin.id(), &recorder);
    LoopbackListener listener;
    ConnectedPair pair = connectLoopback(listener);
    SmartPointer<TCPChannel> channel(new TCPChannel(networkInterface, std::move(pair.endpoint)));
    SmartPointer<NetworkStream> adaptor(new TCPChannelStreamAdaptor(*channel));
    SmartPointer<StreamFilter> filter(new WebSocketStreamFilter(adaptor, networkInterface.dispatcher(), "login", ""));
    adaptor.reset();
    channel->installFilter(filter);
    EXPECT_EQ(channel->channelType(), Channel::WEBSOCKET);
    EXPECT_EQ(std::string(channel->c_str()).rfind("ws-server+tcp:127.0.0.1:", 0), 0u);

    channel->bundle().startMessage(kLogin);
    channel->bundle().addBlob("credentials", 11);
    channel->send();

    std::string request;
    ASSERT_TRUE(runUntil(main, [&] {
        request += readAvailable(pair.peer.get(), 0);
        return request.find("\r\n\r\n") != std::string::npos;
    }));
    // The answer and a first frame arrive in one write.
    const std::string tcpFrame = std::string("\x0F\x00\x00\x09\x0B\x00", 6) + "welcome-msg";
    sendAll(pair.peer.get(), switchingProtocols(acceptFor(keyOf(request))) + encodeFrame(2, tcpFrame));
    ASSERT_TRUE(runUntil(main, [&] { return recorder.bodies.size() == 1; }));
    EXPECT_EQ(recorder.bodies[0], "welcome-msg");

    std::string wire;
    Frame login;
    ASSERT_TRUE(runUntil(main, [&] {
        wire += readAvailable(pair.peer.get(), 0);
        return decodeFrame(wire, login);
    }));
    EXPECT_TRUE(login.masked);
    EXPECT_EQ(login.opcode, 2);
    EXPECT_EQ(login.payload, std::string("\x07\x00TCP\r\n\r\n\x0F\x00\x00\x09\x0B\x00", 15) + "credentials");

    sendAll(pair.peer.get(), encodeFrame(9, "ping!"));
    Frame pong;
    ASSERT_TRUE(runUntil(main, [&] {
        wire += readAvailable(pair.peer.get(), 0);
        return decodeFrame(wire, pong);
    }));
    EXPECT_EQ(pong.opcode, 10);
    EXPECT_EQ(pong.payload, "ping!");

    // Closing runs the close handshake before the socket is shut.
    channel->destroy();
    Frame close;
    ASSERT_TRUE(runUntil(main, [&] {
        wire += readAvailable(pair.peer.get(), 0);
        return decodeFrame(wire, close);
    }));
    EXPECT_EQ(close.opcode, 8);
    EXPECT_FALSE(channel->isDestroyed());
    sendAll(pair.peer.get(), encodeFrame(8, std::string("\x03\xE8", 2)));
    pair.peer.reset();
    ASSERT_TRUE(runUntil(main, [&] { return channel->isDestroyed(); }));
}

// Reads the peer's socket until our side closes it, driving the dispatcher
// meanwhile; false when no end came within five seconds.
bool readUntilClosed(EventDispatcher& dispatcher, int fd, std::string& bytes)
{
    bool closed = false;
    runUntil(dispatcher, [&] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                bytes.append(buffer, static_cast<size_t>(n));
                continue;
            }
            closed = n == 0;
            return closed;
        }
    });
    return closed;
}

// A filter that fails a read on a real channel still puts its close frame
// on the wire before the connection ends, whichever role it plays.
TEST(WebSocketChannel, CloseFramesOfFailedReadsReachThePeer)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint16_t code;
    };
    const Case cases[] = {
        {"text message", encodeFrame(1, "hello"), 1002},
        {"continuation first", encodeFrame(0, "orphan"), 1002},
        {"oversized message", encodeFrame(2, std::string(2000, 'x')), 1009},
    };
    for (const bool isClient : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(isClient ? "client " : "server ") + c.name);
            EventDispatcher main;
            NetworkInterface networkInterface(&main);
            LoopbackListener listener;
            ConnectedPair pair = connectLoopback(listener);
            SmartPointer<TCPChannel> channel(new TCPChannel(networkInterface, std::move(pair.endpoint)));
            SmartPointer<NetworkStream> adaptor(new TCPChannelStreamAdaptor(*channel));
            SmartPointer<WebSocketStreamFilter> filter(
                isClient ? new WebSocketStreamFilter(adaptor, networkInterface.dispatcher(), "login", "")
                         : new WebSocketStreamFilter(adaptor, networkInterface.dispatcher(), nullptr));
            adaptor.reset();
            filter->maxMessageSize(1000);
            channel->installFilter(SmartPointer<StreamFilter>(filter));

            std::string head;
            if (isClient) {
                ASSERT_TRUE(runUntil(main, [&] {
                    head += readAvailable(pair.peer.get(), 0);
                    return head.find("\r\n\r\n") != std::string::npos;
                }));
                sendAll(pair.peer.get(), switchingProtocols(acceptFor(keyOf(head))));
            } else {
                sendAll(pair.peer.get(),
                        "GET / HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nConnection: "
                        "Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\n\r\n");
                ASSERT_TRUE(runUntil(main, [&] {
                    head += readAvailable(pair.peer.get(), 0);
                    return head.find("\r\n\r\n") != std::string::npos;
                }));
                EXPECT_EQ(head.rfind("HTTP/1.1 101", 0), 0u);
            }
            ASSERT_TRUE(runUntil(main, [&] { return filter->isHandshakeDone(); }));

            sendAll(pair.peer.get(), c.bytes);
            std::string wire;
            ASSERT_TRUE(readUntilClosed(main, pair.peer.get(), wire));
            Frame close;
            ASSERT_TRUE(decodeFrame(wire, close));
            EXPECT_EQ(close.opcode, 8);
            EXPECT_EQ(close.masked, isClient);
            ASSERT_GE(close.payload.size(), 2u);
            EXPECT_EQ(uint8_t(close.payload[0]) << 8 | uint8_t(close.payload[1]), c.code);
            EXPECT_TRUE(wire.empty());
            EXPECT_FALSE(channel->isConnected());

            // The peer's answer is dropped. Its close ends the channel; a
            // peer that stays silent has a second before the channel ends.
            sendAll(pair.peer.get(), encodeFrame(8, close.payload, true, !isClient));
            if (isClient) {
                pair.peer.reset();
            }
            ASSERT_TRUE(runUntil(main, [&] { return channel->isDestroyed(); }));
        }
    }
}

} // namespace
} // namespace OV::Mercury
