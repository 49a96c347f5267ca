#include "network/tcp_channel.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cstdmf/log.h"
#include "cstdmf/memory_istream.h"
#include "network/encryption_stream_filter.h"
#include "network/event_dispatcher.h"
#include "network/event_poller.h"
#include "network/network_interface.h"
#include "network/stream_filter.h"
#include "network/tcp_bundle.h"
#include "network/timestamp.h"
#include "winsock/socket_errors.h"

namespace OV::Mercury {

namespace {

constexpr uint8_t kPreamble[] = {0x07, 0x00, 'T', 'C', 'P', '\r', '\n', '\r', '\n'};
constexpr uint16_t kLongFrameMarker = 0xFFFF;

bool isTransient(int error)
{
    return error == Winsock::WSAEWOULDBLOCK || error == Winsock::WSAEINPROGRESS || error == Winsock::WSAEINTR;
}

const char* errnoText()
{
    thread_local char text[64];
    std::snprintf(text, sizeof text, "%s", std::strerror(errno));
    return text;
}

void writeLE16(MemoryOStream& out, uint16_t value)
{
    auto* at = static_cast<uint8_t*>(out.reserve(2));
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void writeLE32(MemoryOStream& out, uint32_t value)
{
    auto* at = static_cast<uint8_t*>(out.reserve(4));
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

class ShutDownDisconnectWaiter final : public TimerHandler {
public:
    void handleTimeout(TimerHandle, void* arg) override { static_cast<TCPChannel*>(arg)->destroyNow(); }
};

ShutDownDisconnectWaiter shutDownDisconnectWaiter;

} // namespace

class TCPChannel::SendWaiter final : public InputNotificationHandler {
public:
    explicit SendWaiter(TCPChannel& channel) : channel_(channel) {}

    int handleInputNotification(int) override
    {
        const SmartPointer<Channel> keepAlive(&channel_);
        if (!channel_.sendBufferedData())
            channel_.destroyNow();
        return 0;
    }

private:
    TCPChannel& channel_;
};

TCPChannel::TCPChannel(NetworkInterface& networkInterface, std::unique_ptr<Endpoint> endpoint)
    : Channel(networkInterface, endpoint->getRemoteAddress()), endpoint_(std::move(endpoint)),
      receiveBuffer_(std::make_unique<MemoryOStream>(kBufferCapacity)), sendWaiter_(std::make_unique<SendWaiter>(*this))
{
    endpoint_->setNonBlocking();
    endpoint_->setNoDelay();
    networkInterface.dispatcher().poller().registerForRead(endpoint_->fileno(), this, "TCPChannel");
    resetBundle();
}

TCPChannel::~TCPChannel()
{
    disconnectTimerHandle_.cancel();
    headerTimerHandle_.cancel();
    if (endpoint_ && endpoint_->good()) {
        EventPoller& poller = networkInterface().dispatcher().poller();
        poller.deregisterForRead(endpoint_->fileno());
        if (sendBuffer_)
            poller.deregisterForWrite(endpoint_->fileno());
    }
    stream_.reset();
}

std::unique_ptr<Bundle> TCPChannel::newBundle()
{
    auto bundle = std::make_unique<TCPBundle>(this);
    bundle->clear(true);
    return bundle;
}

const char* TCPChannel::c_str() const
{
    thread_local char buffers[2][64];
    thread_local int next = 0;
    char* text = buffers[next];
    next ^= 1;
    if (stream_)
        std::snprintf(text, 64, "%s", stream_->streamToString().c_str());
    else
        std::snprintf(text, 64, "%s:%s", "tcp", addr().c_str());
    return text;
}

bool TCPChannel::hasUnsentData() const
{
    TCPChannel& self = const_cast<TCPChannel&>(*this);
    if (self.bundle().messageCount() > 0)
        return true;
    if (Bundle* secondary = self.secondaryBundle(); secondary != nullptr && secondary->messageCount() > 0)
        return true;
    return stream_ && stream_->hasUnsentData();
}

void TCPChannel::installFilter(const SmartPointer<StreamFilter>& filter)
{
    stream_ = SmartPointer<NetworkStream>(filter);
    channelTypeCode_ = filter ? filter->channelType() : TCP;
}

void TCPChannel::setEncryption(SmartPointer<BlockCipher> cipher)
{
    // A filter never leaves a stack, so there is nothing to turn off.
    if (!cipher)
        return;
    SmartPointer<NetworkStream> below = stream_;
    if (!below)
        below = SmartPointer<NetworkStream>(new TCPChannelStreamAdaptor(*this));
    stream_ = SmartPointer<NetworkStream>(new EncryptionStreamFilter(below, std::move(cipher)));
}

void TCPChannel::handleInactivityTimeout()
{
    if (!stream_ || !stream_->onInactivityTimeout())
        destroy();
}

void TCPChannel::doSend(Bundle& bundle)
{
    auto& tcpBundle = static_cast<TCPBundle&>(bundle);
    MemoryOStream frame(kBufferCapacity);
    if (frameState_ == 2) {
        frame.addBlob(kPreamble, sizeof kPreamble);
        frameState_ = 0;
    }
    const auto length = static_cast<uint32_t>(tcpBundle.size());
    if (length < kLongFrameMarker) {
        writeLE16(frame, static_cast<uint16_t>(length));
    } else {
        writeLE16(frame, kLongFrameMarker);
        writeLE32(frame, length);
    }
    frame.addBlob(tcpBundle.data(), tcpBundle.size());

    noteSent(EventTimeStampProvider::getEventTimestamp(), 1, static_cast<uint64_t>(frame.size()));
    if (stream_) {
        const SmartPointer<NetworkStream> top = stream_;
        top->writeFrom(frame, false);
    } else {
        writeFrom(frame, false);
    }
}

bool TCPChannel::writeFrom(BinaryIStream& data, bool shouldCork)
{
    const int32_t size = data.remainingLength();
    const auto* bytes = static_cast<const uint8_t*>(data.retrieve(size));
    if (size <= 0 || bytes == nullptr)
        return true;
    if (sendBuffer_) {
        sendBuffer_->addBlob(bytes, size);
        return true;
    }
    int sent = basicSend(bytes, size, shouldCork);
    if (sent < 0) {
        const int error = Winsock::lastSocketError();
        if (!isTransient(error)) {
            OV_LOGF(Logging::Level::Debug, nullptr, "TCPChannel::writeFrom( %s ): Write error, destroying; error: %s\n",
                    c_str(), Winsock::socketErrorText(error));
            destroyNow();
            return false;
        }
        sent = 0;
    }
    if (sent < size) {
        sendBuffer_ = std::make_unique<MemoryOStream>(kBufferCapacity);
        networkInterface().dispatcher().poller().registerForWrite(endpoint_->fileno(), sendWaiter_.get(), "TCPChannel");
        sendBuffer_->addBlob(bytes + sent, size - sent);
    }
    return true;
}

int TCPChannel::basicSend(const void* data, int32_t size, bool shouldCork)
{
    if (shouldCork)
        return 0;
    const int result = endpoint_->implSend(data, static_cast<size_t>(size));
    if (result == -1 && !isTransient(Winsock::lastSocketError()))
        OV_LOGF(Logging::Level::Error, nullptr, "TCPChannel::basicSend( %s ): Error sending data: %s\n", c_str(),
                errnoText());
    return result;
}

bool TCPChannel::sendBufferedData()
{
    if (!sendBuffer_)
        return true;
    const int32_t queued = sendBuffer_->remainingLength();
    const auto* bytes = static_cast<const uint8_t*>(sendBuffer_->retrieve(queued));
    const int sent = basicSend(bytes, queued, false);
    if (sent == -1 || sent < queued) {
        // Keep only what is still unsent.
        const int32_t done = sent > 0 ? sent : 0;
        auto rest = std::make_unique<MemoryOStream>(kBufferCapacity);
        rest->addBlob(bytes + done, queued - done);
        sendBuffer_ = std::move(rest);
        if (sent == -1) {
            const int error = Winsock::lastSocketError();
            if (isTransient(error))
                return true;
            OV_LOGF(Logging::Level::Error, nullptr,
                    "TCPChannel::sendBufferedData( %s ): Send failed, disconnecting: %s\n", c_str(),
                    Winsock::socketErrorText(error));
            return false;
        }
        return true;
    }
    networkInterface().dispatcher().poller().deregisterForWrite(endpoint_->fileno());
    sendBuffer_.reset();
    if (isShuttingDown_)
        shutDownSending();
    return true;
}

int TCPChannel::readInto(MemoryOStream& buffer)
{
    if (isDestroyed()) {
        OV_LOGF(Logging::Level::Info, nullptr, "TCPChannel::readInto( %s ): Reading from a destroyed channel\n",
                c_str());
        return -1;
    }
    int ready = 0;
    if (endpoint_->pendingInputBytes(ready) != 0)
        return -1;
    if (ready <= 0)
        return 0;
    std::vector<uint8_t> received(static_cast<size_t>(ready));
    const int count = endpoint_->implRecv(received.data(), received.size());
    if (count <= 0)
        return 0;
    buffer.addBlob(received.data(), count);
    return count;
}

int TCPChannel::handleInputNotification(int)
{
    handleInput();
    return 0;
}

void TCPChannel::handleInput()
{
    const SmartPointer<Channel> keepAlive(this);
    if (isDestroyed())
        return;
    int ready = 0;
    if (endpoint_->pendingInputBytes(ready) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "TCPChannel( %s )::handleInput: Failed to query amount of data for reading: %s\n", c_str(),
                errnoText());
    } else if (ready == 0) {
        handlePeerDisconnect();
        return;
    }

    if (isLingering_) {
        // The stream is finished; what the peer still sends is dropped.
        MemoryOStream dropped;
        readInto(dropped);
        return;
    }
    if (stream_) {
        const SmartPointer<NetworkStream> top = stream_;
        if (top->readInto(*receiveBuffer_) == -1) {
            if (stream_) {
                OV_LOGF(Logging::Level::Error, nullptr,
                        "TCPChannel::handleInput( %s ): Filter reported error while reading from endpoint\n", c_str());
                if (isShuttingDown_ && sendBuffer_) {
                    // The stream shut itself down behind its last words (a
                    // WebSocket close frame): they leave before the socket
                    // closes, and the peer has a second to take them.
                    isLingering_ = true;
                    waitForPeerClose();
                } else {
                    destroyNow();
                }
            }
            return;
        }
    } else if (readInto(*receiveBuffer_) == -1) {
        return;
    }
    processFrames();
}

bool TCPChannel::processFrames()
{
    while (!isDestroyed()) {
        MemoryOStream& in = *receiveBuffer_;
        if (frameLength_ == 0 && frameHeaderSize_ == 0 && in.remainingLength() >= 2) {
            const auto* bytes = static_cast<const uint8_t*>(in.retrieve(2));
            const uint16_t shortLength = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
            if (shortLength == kLongFrameMarker) {
                frameHeaderSize_ = 6;
            } else {
                frameHeaderSize_ = 2;
                frameLength_ = shortLength;
            }
        }
        if (frameHeaderSize_ == 6 && frameLength_ == 0 && in.remainingLength() >= 4) {
            const auto* bytes = static_cast<const uint8_t*>(in.retrieve(4));
            frameLength_ =
                uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            if (frameLength_ == 0)
                frameHeaderSize_ = 7; // a long header announcing nothing
        }
        const bool headerComplete =
            frameHeaderSize_ == 2 || frameHeaderSize_ == 7 || (frameHeaderSize_ == 6 && frameLength_ != 0);
        if (headerComplete && (frameLength_ == 0 || frameLength_ > maxFrameLength_)) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "TCPChannel::handleInput( %s ): Refusing frame of %u bytes (limit %u), disconnecting\n", c_str(),
                    frameLength_, maxFrameLength_);
            destroyNow();
            return false;
        }
        if (frameLength_ == 0 || static_cast<uint32_t>(in.remainingLength()) < frameLength_)
            return true;

        const auto* payload = static_cast<const uint8_t*>(in.retrieve(static_cast<int32_t>(frameLength_)));
        MemoryIStream frame(payload, static_cast<int32_t>(frameLength_));
        const Reason reason = TCPBundleProcessor::dispatchMessages(frame, *this, networkInterface().interfaceTable());
        if (reason != REASON_SUCCESS)
            OV_LOGF(Logging::Level::Error, nullptr,
                    "TCPChannel( %s )::processReceivedFrame: Error while while dispatching messages: %s\n", c_str(),
                    reasonToString(reason));
        frame.finish();
        finishFrame();
    }
    return false;
}

void TCPChannel::finishFrame()
{
    noteReceived(EventTimeStampProvider::getEventTimestamp(), 1, frameLength_ + frameHeaderSize_);
    frameLength_ = 0;
    frameHeaderSize_ = 0;
    auto fresh = std::make_unique<MemoryOStream>(kBufferCapacity);
    const int32_t rest = receiveBuffer_->remainingLength();
    if (rest > 0)
        fresh->addBlob(receiveBuffer_->retrieve(rest), rest);
    receiveBuffer_ = std::move(fresh);
}

void TCPChannel::handlePeerDisconnect()
{
    disconnectTimerHandle_.cancel();
    if (isShuttingDown_)
        OV_LOGF(Logging::Level::Trace, nullptr, "TCPChannel::handlePeerDisconnect( %s ): Shutdown cleanly\n", c_str());
    else
        OV_LOGF(Logging::Level::Trace, nullptr, "TCPChannel::handlePeerDisconnect( %s ): Disconnected by peer\n",
                c_str());
    destroyNow();
}

void TCPChannel::destroy()
{
    if (isShuttingDown_ || isDestroyed())
        return;
    if (stream_) {
        const SmartPointer<NetworkStream> top = stream_;
        if (!top->prepareShutDown())
            return;
    }
    isShuttingDown_ = true;
    if (sendBuffer_)
        return;
    shutDownSending();
}

void TCPChannel::shutDownSending()
{
    headerTimerHandle_.cancel();
    endpoint_->shutdownSend();
    waitForPeerClose();
}

void TCPChannel::waitForPeerClose()
{
    disconnectTimerHandle_.cancel();
    disconnectTimerHandle_ = networkInterface().dispatcher().addOnceOffTimer(1000000, &shutDownDisconnectWaiter, this,
                                                                             "ShutDownDisconnectWaiter");
}

void TCPChannel::destroyNow()
{
    if (!isDestroyed())
        Channel::destroy();
}

void TCPChannel::closeTransport()
{
    headerTimerHandle_.cancel();
    disconnectTimerHandle_.cancel();
    if (endpoint_->good()) {
        EventPoller& poller = networkInterface().dispatcher().poller();
        poller.deregisterForRead(endpoint_->fileno());
        if (sendBuffer_)
            poller.deregisterForWrite(endpoint_->fileno());
    }
    sendBuffer_.reset();
    endpoint_->close();
    SmartPointer<NetworkStream> released = std::move(stream_);
}

TCPChannelStreamAdaptor::TCPChannelStreamAdaptor(TCPChannel& channel) : channel_(&channel), address_(channel.addr()) {}

TCPChannelStreamAdaptor::~TCPChannelStreamAdaptor() = default;

bool TCPChannelStreamAdaptor::writeFrom(BinaryIStream& data, bool shouldCork)
{
    if (!channel_) {
        data.finish();
        return false;
    }
    return channel_->writeFrom(data, shouldCork);
}

int TCPChannelStreamAdaptor::readInto(MemoryOStream& buffer)
{
    return channel_ ? channel_->readInto(buffer) : -1;
}

std::string TCPChannelStreamAdaptor::streamToString() const
{
    if (channel_)
        return std::string("tcp:") + channel_->addr().c_str();
    return std::string("tcp:") + address_.c_str() + "!";
}

void TCPChannelStreamAdaptor::shutDown()
{
    if (!channel_)
        return;
    const SmartPointer<TCPChannel> channel = std::move(channel_);
    address_ = channel->addr();
    channel->destroy();
}

bool TCPChannelStreamAdaptor::hasUnsentData() const
{
    return channel_ && channel_->bundle().messageCount() > 0;
}

bool TCPChannelStreamAdaptor::isConnected() const
{
    return channel_ && channel_->isConnected();
}

} // namespace OV::Mercury
