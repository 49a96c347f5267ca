#include "network/machine_daemon.h"

#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "cstdmf/log.h"
#include "winsock/socket_errors.h"

namespace OV {

using namespace Mercury;

namespace {

constexpr int64_t kStepTimeoutMicros = 1000000;

bool isTransient(int error)
{
    return error == Winsock::WSAEWOULDBLOCK || error == Winsock::WSAEINPROGRESS || error == Winsock::WSAEINTR;
}

Address ipv4(uint32_t networkOrder, uint16_t hostPort)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return Address::ipv4(b[0], b[1], b[2], b[3], hostPort);
}

} // namespace

TransportWrapper::TransportWrapper(Endpoint* in, Endpoint* out, const Address& remote)
    : inEndpoint_(in), outEndpoint_(out), remoteAddress_(remote)
{
}

void TransportWrapper::sendTo(const Address& address)
{
    remoteAddress_ = address;
    beginSend();
}

void TransportWrapper::reset()
{
    done_ = false;
    failed_ = false;
    bytesDone_ = 0;
    messageLength_ = 0;
}

Reason TransportWrapper::sendAndRecv()
{
    timeoutMicros_ = kStepTimeoutMicros;
    timedOut_ = false;
    beginSend();
    while (!continueSend(true)) {
    }
    if (failed_) {
        OV_LOGF(Logging::Level::Error, nullptr, "TransportWrapper::doSendAndRecv: Failed to send\n");
        return timedOut_ ? REASON_TIMER_EXPIRED : REASON_GENERAL_NETWORK;
    }
    buffer_.reset();
    reset();
    beginRecv();
    while (!continueRecv(true)) {
    }
    if (failed_) {
        OV_LOGF(Logging::Level::Error, nullptr, "TransportWrapper::doSendAndRecv: Failed to receive\n");
        return timedOut_ ? REASON_TIMER_EXPIRED : REASON_GENERAL_NETWORK;
    }
    return REASON_SUCCESS;
}

bool TransportWrapper::waitFor(Endpoint* endpoint, bool forWriting)
{
    const char* name = forWriting ? "waitUntilReadyToSend" : "waitUntilReadyToRecv";
    if (timedOut_)
        return false;
    pollfd p{endpoint->fileno(), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    const int result = ::poll(&p, 1, static_cast<int>(timeoutMicros_ / 1000));
    if (result > 0)
        return true;
    if (result < 0) {
        OV_LOGF(Logging::Level::Error, nullptr, "TransportWrapper::%s: select failed: %s\n", name,
                Winsock::socketErrorText(Winsock::lastSocketError()));
        return false;
    }
    OV_LOGF(Logging::Level::Error, nullptr, "TransportWrapper::%s: Timed out!\n", name);
    timedOut_ = true;
    return false;
}

bool TransportWrapper::waitUntilReadyToSend()
{
    return waitFor(outEndpoint_, true);
}

bool TransportWrapper::waitUntilReadyToRecv()
{
    return waitFor(inEndpoint_, false);
}

TCPTransportWrapper::TCPTransportWrapper(std::unique_ptr<Endpoint> endpoint)
    : TransportWrapper(endpoint.get(), endpoint.get(), endpoint->getRemoteAddress()),
      ownedEndpoint_(std::move(endpoint))
{
}

void TCPTransportWrapper::reset()
{
    TransportWrapper::reset();
    headerBytes_ = 0;
    prepared_ = false;
}

void TCPTransportWrapper::setDirection(bool sending)
{
    reset();
    sending_ = sending;
}

void TCPTransportWrapper::beginRecv()
{
    setDirection(false);
    buffer_.reset();
    prepared_ = true;
}

void TCPTransportWrapper::beginSend()
{
    setDirection(true);
    prepared_ = true;
    messageLength_ = static_cast<uint32_t>(buffer_.size());
}

bool TCPTransportWrapper::continueSend(bool wait)
{
    if (done_ || failed_)
        return true;
    if (!prepared_ || !sending_)
        return false;
    return doSend(wait);
}

bool TCPTransportWrapper::continueRecv(bool wait)
{
    if (done_ || failed_)
        return true;
    if (!prepared_ || sending_)
        return false;
    return doRecv(wait);
}

bool TCPTransportWrapper::stepFailed(int result)
{
    (void)result;
    if (isTransient(Winsock::lastSocketError())) {
        failed_ = false;
        return false;
    }
    failed_ = true;
    return true;
}

bool TCPTransportWrapper::doSend(bool wait)
{
    uint8_t header[4];
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<uint8_t>(messageLength_ >> (8 * i));
    if (headerBytes_ < 4) {
        if (wait && !waitUntilReadyToSend()) {
            failed_ = true;
            return true;
        }
        const int sent = outEndpoint_->implSend(header + headerBytes_, 4 - headerBytes_);
        if (sent < 0)
            return stepFailed(sent);
        headerBytes_ += static_cast<uint32_t>(sent);
        if (headerBytes_ < 4)
            return false;
        if (messageLength_ == 0) {
            done_ = true;
            return true;
        }
    }
    if (bytesDone_ < messageLength_) {
        if (wait && !waitUntilReadyToSend()) {
            failed_ = true;
            return true;
        }
        const uint32_t chunk = std::min<uint32_t>(messageLength_ - bytesDone_, kMaxChunk);
        const int sent = outEndpoint_->implSend(buffer_.data() + bytesDone_, chunk);
        if (sent < 0)
            return stepFailed(sent);
        bytesDone_ += static_cast<uint32_t>(sent);
        if (bytesDone_ >= messageLength_) {
            done_ = true;
            return true;
        }
    }
    return false;
}

bool TCPTransportWrapper::doRecv(bool wait)
{
    static std::vector<uint8_t> scratch(kMaxChunk);
    if (headerBytes_ < 4) {
        if (wait && !waitUntilReadyToRecv()) {
            failed_ = true;
            return true;
        }
        uint8_t header[4];
        const int got = inEndpoint_->implRecv(header, 4 - headerBytes_);
        if (got < 0)
            return stepFailed(got);
        if (got == 0) {
            failed_ = true;
            return true;
        }
        for (int i = 0; i < got; ++i)
            messageLength_ |= uint32_t(header[i]) << (8 * (headerBytes_ + static_cast<uint32_t>(i)));
        headerBytes_ += static_cast<uint32_t>(got);
        if (headerBytes_ < 4)
            return false;
        if (messageLength_ == 0) {
            done_ = true;
            return true;
        }
        if (messageLength_ > static_cast<uint32_t>(INT32_MAX)) {
            failed_ = true;
            return true;
        }
    }
    if (bytesDone_ < messageLength_) {
        if (wait && !waitUntilReadyToRecv()) {
            failed_ = true;
            return true;
        }
        const uint32_t chunk = std::min<uint32_t>(messageLength_ - bytesDone_, kMaxChunk);
        const int got = inEndpoint_->implRecv(scratch.data(), chunk);
        if (got < 0)
            return stepFailed(got);
        if (got == 0) {
            failed_ = true;
            return true;
        }
        buffer_.addBlob(scratch.data(), got);
        bytesDone_ += static_cast<uint32_t>(got);
        if (bytesDone_ >= messageLength_) {
            done_ = true;
            return true;
        }
    }
    return false;
}

Reason OVMachineDNetwork::queryHostWithMessageFromSource(uint32_t destination, MachineGuardMessage& message,
                                                         uint32_t source, MachineGuardMessage::ReplyHandler* handler)
{
    MGMPacket request(0, 0);
    request.append(&message, false);
    auto endpoint = std::make_unique<Endpoint>();
    endpoint->socket(SOCK_STREAM, IPV4);
    if (!endpoint->good() || endpoint->bind(ipv4(source, 0)) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "OVMachineDNetwork::queryHostWithMessageFromSource: Failed to bind TCP socket: %s\n",
                Winsock::socketErrorText(Winsock::lastSocketError()));
        return REASON_GENERAL_NETWORK;
    }
    const Address daemon = ipv4(destination, daemonPort);
    if (endpoint->connect(daemon) != 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "OVMachineDNetwork::queryHostWithMessageFromSource: Failed to create TCP connection to %s: %s\n",
                daemon.c_str(), Winsock::socketErrorText(Winsock::lastSocketError()));
        return REASON_GENERAL_NETWORK;
    }
    TCPTransportWrapper wrapper(std::move(endpoint));
    request.write(wrapper.buffer());
    const Reason reason = wrapper.sendAndRecv();
    const Address destinationText = ipv4(destination, 0);
    if (reason != REASON_SUCCESS) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "OVMachineDNetwork::queryHostWithMessageFromSource: Failed to query MGM via OVMachineD at %s\n",
                destinationText.c_str());
        return reason;
    }
    MGMPacket reply;
    reply.read(wrapper.buffer());
    if (reply.isBad) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "OVMachineDNetwork::queryHostWithMessageFromSource: Dropping bad MGMPacket from %s\n",
                destinationText.c_str());
        return REASON_GENERAL_NETWORK;
    }
    const uint32_t sender = wrapper.remoteAddress().ipv4AddressBytes();
    const std::string senderText = ipv4(sender, 0).c_str();
    for (size_t i = 0; i < reply.size(); ++i) {
        MachineGuardMessage& answer = reply.message(i);
        if (answer.seq != message.seq) {
            OV_LOGF(Logging::Level::Info, nullptr,
                    "OVMachineDNetwork::queryHostWithMessageFromSource: Bad seq (%d, wanted %d) from %s: %s\n",
                    answer.seq, message.seq, senderText.c_str(), answer.describe());
            break;
        }
        if (answer.flags & MachineGuardMessage::FLAG_MESSAGE_NOT_UNDERSTOOD) {
            OV_LOGF(Logging::Level::Error, nullptr,
                    "OVMachineDNetwork::queryHostWithMessageFromSource: Machined on %s did not understand %s\n",
                    senderText.c_str(), answer.describe());
            continue;
        }
        if (handler != nullptr && !handler->handle(answer, sender))
            break;
    }
    return REASON_SUCCESS;
}

int OVMachineDNetwork::announceProcess(const Address& address, const std::string& name, uint16_t id, bool isRegister)
{
    if (name.empty())
        return 0;
    ProcessMessage message;
    message.type = isRegister ? ProcessMessage::REGISTER : ProcessMessage::DEREGISTER;
    message.category = 0;
    message.port = (address.type() == IPV4 || address.type() == IPV6) ? address.port() : 0;
    message.id = id;
    message.name = name;
    const uint16_t words[4] = {2, 4, 1, 1};
    std::copy(std::begin(words), std::end(words), message.extensionWords);
    ProcessMessageHandler handler;
    const uint32_t source = address.type() == IPV4 ? address.ipv4AddressBytes() : 0;
    const Reason reason = queryHostWithMessageFromSource(daemonAddress, message, source, &handler);
    return handler.received ? reason : -1;
}

} // namespace OV
