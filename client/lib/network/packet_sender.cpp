#include "network/packet_sender.h"

#include <poll.h>
#include <sys/uio.h>

#include <algorithm>
#include <cstdio>
#include <typeinfo>
#include <vector>

#include "cstdmf/log.h"
#include "network/c_runtime_rand.h"
#include "network/endpoint.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/once_off_sender.h"
#include "network/packet_filter.h"
#include "network/packet_loss_parameters.h"
#include "network/sending_stats.h"
#include "network/timestamp.h"
#include "network/udp_bundle.h"
#include "network/udp_channel.h"
#include "winsock/socket_errors.h"

namespace OV::Mercury {

namespace {

constexpr int kMaxSendTries = 4;
constexpr int kQueueFullWaitMs = 10;
constexpr uint32_t kTrafficFreshness = 10;

Reason reasonForSocketError(int error)
{
    switch (error) {
    case Winsock::WSAEINTR:
    case Winsock::WSAEWOULDBLOCK:
        return REASON_RESOURCE_UNAVAILABLE;
    case Winsock::WSAEMSGSIZE:
        return REASON_MESSAGE_TOO_LONG;
    case Winsock::WSAENOBUFS:
        return REASON_TRANSMIT_QUEUE_FULL;
    case Winsock::WSAECONNREFUSED:
        return REASON_NO_SUCH_PORT;
    default:
        return REASON_GENERAL_NETWORK;
    }
}

} // namespace

// One delayed send; it lives exactly as long as its one-shot timer.
class RescheduledSender final : public TimerHandler {
public:
    RescheduledSender(PacketSender& sender, const Address& address, Packet* packet, UDPChannel* channel)
        : sender_(sender), address_(address), packet_(packet), channel_(channel)
    {
        sender_.delayedSends_.insert(this);
    }

    void start(int64_t delayMicros)
    {
        timer_ = sender_.dispatcher_.addOnceOffTimer(delayMicros, this, nullptr, "UnnamedTimer");
    }
    void cancel() { timer_.cancel(); }

private:
    // A delayed packet is neither lost nor delayed a second time.
    void handleTimeout(TimerHandle, void*) override { sender_.transmitPacket(address_, packet_.get(), channel_.get()); }
    void onRelease(TimerHandle, void*) override
    {
        sender_.delayedSends_.erase(this);
        delete this;
    }

    PacketSender& sender_;
    Address address_;
    PacketPtr packet_;
    SmartPointer<UDPChannel> channel_;
    TimerHandle timer_;
};

PacketSender::PacketSender(Endpoint& socket, NetworkInterface& networkInterface, EventDispatcher& dispatcher,
                           OnceOffSender& onceOffSender, SendingStats& stats, PacketLossParameters& lossParameters)
    : socket_(socket), networkInterface_(networkInterface), dispatcher_(dispatcher), onceOffSender_(onceOffSender),
      stats_(stats), lossParameters_(lossParameters)
{
}

PacketSender::~PacketSender()
{
    cancelDelayedSends();
}

void PacketSender::cancelDelayedSends()
{
    const std::vector<RescheduledSender*> waiting(delayedSends_.begin(), delayedSends_.end());
    for (RescheduledSender* delayed : waiting)
        delayed->cancel();
}

void PacketSender::send(const Address& address, UDPBundle& bundle, UDPChannel* channel)
{
    if (!bundle.isFinalised()) {
        bundle.finalise();
        bundle.registerReplyOrders(networkInterface_.requestManagerIfAny(), channel);
    }
    if (channel != nullptr)
        channel->checkWindowWarnThreshold(bundle);
    const Packet* heldBack =
        bundle.preparePackets(channel, offChannelSeq_, EventTimeStampProvider::getEventTimestamp());

    // While the server side is suspended only reliable packets go, unless
    // the bundle is the heartbeat that must go regardless.
    const bool reliableOnly = channel != nullptr && channel->isSuspended() && !bundle.forceSendUnreliable();
    // Packets that go straight to a plain socket (no filter, no endpoint of
    // another kind in between) leave in one system call per batch.
    const bool together = typeid(socket_) == typeid(Endpoint) && !(channel != nullptr && channel->filter());
    Packet* batch[kMaxTogether];
    size_t batched = 0;
    for (Packet* packet = bundle.firstPacket(); packet != heldBack; packet = packet->next.get()) {
        if (reliableOnly && !packet->hasFlags(Packet::FLAG_IS_RELIABLE))
            continue;
        if (!together) {
            sendPacket(address, packet, channel, false);
            continue;
        }
        if (!prepareSend(address, packet, channel, false))
            continue;
        countTraffic(address, *packet);
        batch[batched++] = packet;
        if (batched == kMaxTogether) {
            transmitTogether(address, batch, batched);
            batched = 0;
        }
    }
    transmitTogether(address, batch, batched);

    stats_[SendingStats::BUNDLES_SENT].add(1);
    stats_[SendingStats::MESSAGES_SENT].add(static_cast<uint64_t>(bundle.messageCount()));
    if (bundle.isReliable())
        stats_[SendingStats::RELIABLE_MESSAGES_SENT].add(static_cast<uint64_t>(bundle.numReliableMessages()));
}

void PacketSender::sendPacket(const Address& address, Packet* packet, UDPChannel* channel, bool resend)
{
    if (prepareSend(address, packet, channel, resend))
        transmitPacket(address, packet, channel);
}

bool PacketSender::prepareSend(const Address& address, Packet* packet, UDPChannel* channel, bool resend)
{
    if (resend) {
        stats_[SendingStats::BYTES_RESENT].add(static_cast<uint64_t>(packet->totalSize()));
        stats_[SendingStats::PACKETS_RESENT].add(1);
    } else {
        if (channel == nullptr && packet->hasFlags(Packet::FLAG_IS_RELIABLE))
            onceOffSender_.addOnceOffResendTimer(address, packet->seq, packet, *this, dispatcher_);
        if (!packet->hasFlags(Packet::FLAG_ON_CHANNEL))
            stats_[SendingStats::PACKETS_SENT_OFF_CHANNEL].add(1);
    }
    return !rescheduleSend(address, packet, channel);
}

bool PacketSender::rescheduleSend(const Address& address, Packet* packet, UDPChannel* channel)
{
    const int64_t lossPerMillion = lossParameters_.lossPerMillion();
    if (lossPerMillion != 0 && cRuntimeRand() < (lossPerMillion * kCRuntimeRandMax) / 1000000) {
        if (packet->seq == SEQ_NONE)
            OV_LOGF(Logging::Level::Debug, nullptr,
                    "PacketSender::rescheduleSend( %s ): Dropped packet with %d ACKs to %s due to artificial loss\n",
                    socket_.c_str(), packet->numAcks, address.c_str());
        else
            OV_LOGF(Logging::Level::Debug, nullptr,
                    "PacketSender::rescheduleSend( %s ): dropped packet #%u to %s due to artificial loss\n",
                    socket_.c_str(), packet->seq, address.c_str());
        stats_[SendingStats::BYTES_SENT].add(static_cast<uint64_t>(packet->totalSize() + Packet::UDP_OVERHEAD));
        stats_[SendingStats::PACKETS_SENT].add(1);
        return true;
    }

    const int32_t minLatencyMs = lossParameters_.minLatencyMs();
    const int32_t maxLatencyMs = lossParameters_.maxLatencyMs();
    if (maxLatencyMs == 0)
        return false;
    int32_t delayMs = minLatencyMs;
    if (maxLatencyMs > minLatencyMs)
        delayMs += cRuntimeRand() % (maxLatencyMs - minLatencyMs);
    if (delayMs < 2)
        return false;
    (new RescheduledSender(*this, address, packet, channel))->start(int64_t(delayMs) * 1000);
    return true;
}

void PacketSender::countTraffic(const Address& address, const Packet& packet)
{
    if (OVTrafficStatNode::TrafficMap* traffic = networkInterface_.trafficStats()) {
        OVTrafficStatNode::TrafficEntry& entry = (*traffic)[address];
        entry.bytes += static_cast<uint64_t>(packet.totalSize());
        entry.packets += 1;
        entry.freshness = kTrafficFreshness;
    }
}

void PacketSender::transmitTogether(const Address& address, Packet* const* packets, size_t count)
{
    if (count == 0)
        return;
    if (count == 1) {
        basicSendWithRetries(address, packets[0]);
        return;
    }
    iovec datagrams[kMaxTogether];
    for (size_t i = 0; i < count; ++i)
        datagrams[i] = iovec{packets[i]->data(), static_cast<size_t>(packets[i]->totalSize())};
    const int result = socket_.sendManyTo(datagrams, count, address);
    const int error = Winsock::lastSocketError();
    const size_t sent = static_cast<size_t>(std::max(result, 0));
    for (size_t i = 0; i < sent; ++i) {
        stats_[SendingStats::BYTES_SENT].add(static_cast<uint64_t>(packets[i]->totalSize() + Packet::UDP_OVERHEAD));
        stats_[SendingStats::PACKETS_SENT].add(1);
    }
    if (sent == count)
        return;

    // The batched call was the first try of the packet it stopped at.
    Packet* stopped = packets[sent];
    if (result < 0) {
        retryAfter(address, stopped, 1, countFailedSend(address, *stopped, -1, error));
    } else {
        // The system keeps no error of a datagram after the first it took:
        // the failed try counts, and the packet is tried again at once.
        stats_[SendingStats::FAILED_SENDS].add(1);
        const Reason reason = basicSendSingleTry(address, stopped);
        if (reason != REASON_SUCCESS)
            retryAfter(address, stopped, 2, reason);
    }
    for (size_t i = sent + 1; i < count; ++i)
        basicSendWithRetries(address, packets[i]);
}

Reason PacketSender::transmitPacket(const Address& address, Packet* packet, UDPChannel* channel)
{
    countTraffic(address, *packet);
    if (channel != nullptr && channel->filter())
        return channel->filter()->send(*this, address, packet);
    return basicSendWithRetries(address, packet);
}

Reason PacketSender::basicSendWithRetries(const Address& address, Packet* packet)
{
    const Reason reason = basicSendSingleTry(address, packet);
    return reason == REASON_SUCCESS ? reason : retryAfter(address, packet, 1, reason);
}

Reason PacketSender::retryAfter(const Address& address, Packet* packet, int attempt, Reason reason)
{
    for (; attempt < kMaxSendTries; ++attempt) {
        if (reason != REASON_NO_SUCH_PORT) {
            if (reason != REASON_TRANSMIT_QUEUE_FULL && reason != REASON_RESOURCE_UNAVAILABLE)
                return reason;
            OV_LOGF(Logging::Level::Info, nullptr,
                    "PacketSender::basicSendWithRetries( %s ): Transmit queue full, waiting for space... (%d)\n",
                    socket_.c_str(), attempt);
            pollfd writable{socket_.fileno(), POLLOUT, 0};
            ::poll(&writable, 1, kQueueFullWaitMs);
        }
        reason = basicSendSingleTry(address, packet);
        if (reason == REASON_SUCCESS)
            return reason;
    }
    return reason;
}

Reason PacketSender::basicSendSingleTry(const Address& address, Packet* packet)
{
    const int32_t length = packet->totalSize();
    const int sent = socket_.implSendTo(packet->data(), static_cast<size_t>(length), 0, address.sockAddr(),
                                        address.sockAddrLength());
    if (sent == length) {
        stats_[SendingStats::BYTES_SENT].add(static_cast<uint64_t>(sent + Packet::UDP_OVERHEAD));
        stats_[SendingStats::PACKETS_SENT].add(1);
        return REASON_SUCCESS;
    }
    return countFailedSend(address, *packet, sent, Winsock::lastSocketError());
}

Reason PacketSender::countFailedSend(const Address& address, const Packet& packet, int sent, int error)
{
    const int32_t length = packet.totalSize();
    stats_[SendingStats::FAILED_SENDS].add(1);
    const Reason reason = reasonForSocketError(error);
    // Kept aside: naming the socket below may itself report an error.
    char errorText[64];
    std::snprintf(errorText, sizeof errorText, "%s", Winsock::socketErrorText(error));
    if (sent == -1) {
        if (reason == REASON_MESSAGE_TOO_LONG)
            OV_LOGF(Logging::Level::Error, nullptr,
                    "PacketSender::basicSendSingleTry( %s ): Packet to %s: Could not send: %s (packet size %d bytes)\n",
                    socket_.c_str(), address.c_str(), errorText, length);
        else if (reason != REASON_NO_SUCH_PORT)
            OV_LOGF(Logging::Level::Error, nullptr,
                    "PacketSender::basicSendSingleTry( %s ): Packet to %s: Could not send: %s (%d)\n", socket_.c_str(),
                    address.c_str(), errorText, error);
    } else {
        OV_LOGF(Logging::Level::Info, nullptr,
                "PacketSender::basicSendSingleTry( %s ): Packet to %s: length %d does not match sent length %d (err = "
                "%s)\n",
                socket_.c_str(), address.c_str(), length, sent, errorText);
    }
    return reason;
}

} // namespace OV::Mercury
