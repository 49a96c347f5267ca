#pragma once

#include <cstdint>
#include <memory>

#include "cstdmf/memory_ostream.h"
#include "cstdmf/smart_pointer.h"
#include "network/channel.h"
#include "network/endpoint.h"
#include "network/input_notification_handler.h"
#include "network/network_stream.h"

namespace OV::Mercury {

class StreamFilter;

// A channel over one connected TCP socket: each bundle travels as one
// length-prefixed frame (TCP.md), optionally through a stack of stream
// filters. Sends never block; what the socket does not take is queued and
// sent when it becomes writable.
class TCPChannel final : public Channel, public InputNotificationHandler {
public:
    static constexpr int32_t kBufferCapacity = 1450;
    // Frames announcing more payload than this are refused and end the
    // connection; a peer cannot make us buffer without bound.
    static constexpr uint32_t kDefaultMaxFrameLength = 16 * 1024 * 1024;

    // Takes over a connected socket.
    TCPChannel(NetworkInterface& networkInterface, std::unique_ptr<Endpoint> endpoint);
    ~TCPChannel() override;

    std::unique_ptr<Bundle> newBundle() override;
    const char* c_str() const override;
    bool hasUnsentData() const override;
    bool isExternal() const override { return true; }
    bool isConnected() const override { return !isShuttingDown_ && !isDestroyed(); }
    // Closes gently: the sending direction once the queue is empty, then up
    // to a second's wait for the peer to close.
    void destroy() override;
    void handleInactivityTimeout() override;
    int channelType() const override { return channelTypeCode_; }
    // Puts an encryption filter on top of the stream stack; the channel type
    // stays as it is.
    void setEncryption(SmartPointer<BlockCipher> cipher) override;
    double roundTripTimeInSeconds() const override { return 1.0; }
    int numResends() const override { return 0; }

    // The socket's raw write and read, the bottom of every stream stack.
    bool writeFrom(BinaryIStream& data, bool shouldCork);
    int readInto(MemoryOStream& buffer);

    // Makes filter the top of the stream stack; the channel then reports the
    // filter's channel type.
    void installFilter(const SmartPointer<StreamFilter>& filter);
    const SmartPointer<NetworkStream>& stream() const { return stream_; }

    void maxFrameLength(uint32_t bytes) { maxFrameLength_ = bytes; }
    bool isShuttingDown() const { return isShuttingDown_; }
    bool hasSendBuffer() const { return sendBuffer_ != nullptr; }
    const Endpoint& endpoint() const { return *endpoint_; }

    // Runs once the socket becomes writable; false when the send failed.
    bool sendBufferedData();
    // Destroys the channel at once unless it already is.
    void destroyNow();

private:
    class SendWaiter;

    int handleInputNotification(int fd) override;
    void doSend(Bundle& bundle) override;
    void closeTransport() override;

    void handleInput();
    void handlePeerDisconnect();
    int basicSend(const void* data, int32_t size, bool shouldCork);
    void shutDownSending();
    // Destroys the channel a second from now unless the peer closes first.
    void waitForPeerClose();
    // Consumes whole frames from the receive buffer; false once the channel
    // has been destroyed.
    bool processFrames();
    void finishFrame();

    SmartPointer<NetworkStream> stream_;
    std::unique_ptr<Endpoint> endpoint_;
    TimerHandle headerTimerHandle_;
    int32_t frameState_ = 2;
    bool isShuttingDown_ = false;
    // The stream failed after queuing bytes: they are sent, input dropped.
    bool isLingering_ = false;
    std::unique_ptr<MemoryOStream> receiveBuffer_;
    uint32_t frameLength_ = 0;
    uint32_t frameHeaderSize_ = 0;
    std::unique_ptr<MemoryOStream> sendBuffer_;
    std::unique_ptr<SendWaiter> sendWaiter_;
    TimerHandle disconnectTimerHandle_;
    int32_t channelTypeCode_ = TCP;
    uint32_t maxFrameLength_ = kDefaultMaxFrameLength;
};

// The bottom of a TCP channel's stream stack: the channel's own socket. It
// keeps the channel alive until it is shut down.
class TCPChannelStreamAdaptor final : public NetworkStream {
public:
    explicit TCPChannelStreamAdaptor(TCPChannel& channel);
    ~TCPChannelStreamAdaptor() override;

    bool writeFrom(BinaryIStream& data, bool shouldCork) override;
    int readInto(MemoryOStream& buffer) override;
    std::string streamToString() const override;
    void shutDown() override;
    bool hasUnsentData() const override;
    bool isConnected() const override;

private:
    SmartPointer<TCPChannel> channel_;
    Address address_;
};

} // namespace OV::Mercury
