#include "network/encryption_stream_filter.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "cstdmf/memory_istream.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/symmetric_block_cipher.h"
#include "network/tcp_channel.h"
#include "network/websocket_stream_filter.h"
#include "tcp_test_support.h"
#include "test_support.h"
#include "websocket_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const std::string kKey = "0123456789abcdef";

bool write(NetworkStream& stream, const std::string& bytes)
{
    MemoryIStream data(bytes.data(), static_cast<int32_t>(bytes.size()));
    return stream.writeFrom(data, false);
}

std::string tcpFrame(size_t payload)
{
    std::string frame;
    if (payload < 0xFFFF) {
        frame = std::string{char(payload), char(payload >> 8)};
    } else {
        frame = std::string("\xFF\xFF", 2) +
                std::string{char(payload), char(payload >> 8), char(payload >> 16), char(payload >> 24)};
    }
    for (size_t i = 0; i < payload; ++i)
        frame += static_cast<char>('a' + i % 26);
    return frame;
}

TEST(EncryptionStreamFilter, FramesSurviveThePaddingWhateverTheirLength)
{
    SmartPointer<FakeStream> wire(new FakeStream);
    SmartPointer<EncryptionStreamFilter> sender(new EncryptionStreamFilter(wire, SymmetricBlockCipher::create(kKey)));
    SmartPointer<FakeStream> source(new FakeStream);
    SmartPointer<EncryptionStreamFilter> receiver(
        new EncryptionStreamFilter(source, SymmetricBlockCipher::create(kKey)));

    std::string expected;
    for (const size_t payload : {size_t{6}, size_t{3}, size_t{65534}, size_t{70000}, size_t{0}}) {
        SCOPED_TRACE(payload);
        const std::string frame = tcpFrame(payload);
        const size_t before = wire->written.size();
        ASSERT_TRUE(write(*sender, frame));
        const size_t padded = (frame.size() + 7) / 8 * 8;
        EXPECT_EQ(wire->written.size() - before, padded);
        expected += frame;
    }
    EXPECT_EQ(expected.substr(0, 8), tcpFrame(6)); // a multiple of the block adds nothing

    // Delivered in awkward pieces, the receiver gives back exactly the frames.
    MemoryOStream out;
    const std::string ciphertext = wire->written;
    for (size_t at = 0; at < ciphertext.size(); at += 13) {
        source->input = ciphertext.substr(at, 13);
        ASSERT_EQ(receiver->readInto(out), 1);
    }
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(out.data()), out.size()) == expected);
    EXPECT_EQ(receiver->readInto(out), 0);
}

// A stream over a raw socket, for the peer's side of a test.
class SocketStream final : public NetworkStream {
public:
    explicit SocketStream(int fd) : fd_(fd) {}
    bool writeFrom(BinaryIStream& data, bool) override
    {
        const int32_t n = data.remainingLength();
        sendAll(fd_, std::string(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n)));
        return true;
    }
    int readInto(MemoryOStream& buffer) override
    {
        const std::string bytes = readAvailable(fd_, 0);
        buffer.addBlob(bytes.data(), static_cast<int32_t>(bytes.size()));
        return static_cast<int>(bytes.size());
    }
    std::string streamToString() const override { return "peer"; }
    void shutDown() override {}
    bool isConnected() const override { return true; }

private:
    int fd_;
};

class Recorder : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override
    {
        const int32_t n = data.remainingLength();
        bodies.emplace_back(static_cast<const char*>(data.retrieve(n)), static_cast<size_t>(n));
    }
    std::vector<std::string> bodies;
};

TEST(EncryptionStreamFilter, StackedOverWebSocketBothSidesRecoverTheFrames)
{
    const InterfaceElement element("data", 4, InterfaceElement::LENGTH_VARIABLE, 2);
    EventDispatcher main;
    NetworkInterface networkInterface(&main);
    Recorder recorder;
    networkInterface.interfaceTable().serve(element, element.id(), &recorder);
    LoopbackListener listener;
    ConnectedPair pair = connectLoopback(listener);
    SmartPointer<TCPChannel> channel(new TCPChannel(networkInterface, std::move(pair.endpoint)));
    channel->installFilter(SmartPointer<StreamFilter>(new WebSocketStreamFilter(
        SmartPointer<NetworkStream>(new TCPChannelStreamAdaptor(*channel)), networkInterface.dispatcher(), "h", "")));
    channel->setEncryption(SymmetricBlockCipher::create(kKey));
    EXPECT_EQ(std::string(channel->c_str()).rfind("enc+ws-server+tcp:127.0.0.1:", 0), 0u);
    EXPECT_EQ(channel->channelType(), Channel::WEBSOCKET);

    // The peer runs the same filters in the server role.
    SmartPointer<NetworkStream> peerSocket(new SocketStream(pair.peer.get()));
    SmartPointer<WebSocketStreamFilter> peerWs(new WebSocketStreamFilter(peerSocket, main, nullptr));
    SmartPointer<EncryptionStreamFilter> peer(new EncryptionStreamFilter(peerWs, SymmetricBlockCipher::create(kKey)));

    const std::string bodies[] = {"first", std::string(3000, 'x'), "third"};
    for (const std::string& body : bodies) {
        channel->bundle().startMessage(element);
        channel->bundle().addBlob(body.data(), static_cast<int32_t>(body.size()));
        channel->send();
    }
    std::string expected("\x07\x00TCP\r\n\r\n", 9);
    for (const std::string& body : bodies)
        expected += std::string{char((body.size() + 4) & 0xFF), char((body.size() + 4) >> 8), 0, 4,
                                char(body.size() & 0xFF),       char(body.size() >> 8)} +
                    body;
    MemoryOStream received;
    ASSERT_TRUE(runUntil(main, [&] {
        peer->readInto(received);
        return received.size() >= static_cast<int32_t>(expected.size());
    }));
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(received.data()), received.size()) == expected);

    // And back: the peer's frames reach the channel's handler.
    ASSERT_TRUE(write(*peer, std::string("\x08\x00\x00\x04\x04\x00", 6) + "back"));
    ASSERT_TRUE(runUntil(main, [&] { return recorder.bodies.size() == 1; }));
    EXPECT_EQ(recorder.bodies[0], "back");
    channel->destroyNow();
}

} // namespace
} // namespace OV::Mercury
