#include "network/packet_receiver.h"

#include <cerrno>
#include <cstring>

#include "cstdmf/log.h"
#include "network/channel_map.h"
#include "network/endpoint.h"
#include "network/error_reporter.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/once_off_sender.h"
#include "network/recently_dead_channels.h"
#include "network/timestamp.h"
#include "network/udp_bundle_processor.h"
#include "network/udp_channel.h"
#include "winsock/socket_errors.h"

namespace OV::Mercury {

namespace {

constexpr int64_t kStatsPeriodMicros = 1000000;
constexpr uint32_t kTrafficFreshness = 10;

bool isRefusal(int error)
{
    switch (error) {
    case Winsock::WSAENETUNREACH:
    case Winsock::WSAENETRESET:
    case Winsock::WSAECONNRESET:
    case Winsock::WSAECONNREFUSED:
    case Winsock::WSAEHOSTUNREACH:
        return true;
    default:
        return false;
    }
}

// Runs each piggybacked packet through the incoming checks as it is
// stripped from its carrier.
class PiggybackProcessor final : public PacketVisitor {
public:
    PiggybackProcessor(PacketReceiver& receiver, const Address& source, ReceivingStats* stats)
        : receiver_(receiver), source_(source), stats_(stats)
    {
    }

    bool onPacket(PacketPtr packet) override
    {
        return receiver_.processFilteredPacket(source_, std::move(packet), stats_) != REASON_CORRUPTED_PACKET;
    }

private:
    PacketReceiver& receiver_;
    const Address& source_;
    ReceivingStats* stats_;
};

void count(ReceivingStats* stats, ReceivingStats::Stat stat, uint64_t amount = 1)
{
    if (stats != nullptr)
        (*stats)[stat].add(amount);
}

Reason refuseAsCorrupt(ReceivingStats* stats)
{
    count(stats, ReceivingStats::CORRUPTED_PACKETS_RECEIVED);
    return REASON_CORRUPTED_PACKET;
}

// Sends an empty bundle on the channel so that its acknowledgements go out
// at once.
void acknowledgeNow(UDPChannel& channel)
{
    const int spare = channel.filter() ? channel.filter()->maxSpareSize() : 0;
    UDPBundle empty(static_cast<uint8_t>(spare), &channel, Bundle::DEFAULT_PACKET_SIZE);
    channel.send(&empty);
}

} // namespace

PacketReceiver::PacketReceiver(Endpoint& socket, NetworkInterface& networkInterface)
    : socket_(socket), networkInterface_(networkInterface), nextPacket_(new Packet)
{
    EventDispatcher& dispatcher = networkInterface_.dispatcher();
    clearFragmentedBundlesTimer_ =
        dispatcher.addTimer(kClearFragmentsPeriodMicros, this, nullptr, "ClearFragmentedBundles");
    statsTimer_ = dispatcher.addTimer(kStatsPeriodMicros, this, nullptr, "PacketReceiverStatsUpdate");
}

PacketReceiver::~PacketReceiver()
{
    statsTimer_.cancel();
    clearFragmentedBundlesTimer_.cancel();
    fragmentedBundles_.clear();
}

void PacketReceiver::handleTimeout(TimerHandle handle, void*)
{
    if (handle.node() == statsTimer_.node())
        stats_.update();
    else if (handle.node() == clearFragmentedBundlesTimer_.node())
        clearStaleFragmentedBundles();
}

void PacketReceiver::reportError(Reason reason, const Address& address)
{
    networkInterface_.dispatcher().errorReporter().reportError(reason, address);
}

// ---- Reading -------------------------------------------------------------

int PacketReceiver::handleInputNotification(int)
{
    bool expectingPacket = true;
    for (;;) {
        Address source = Address::ipv4(0, 0, 0, 0, 0);
        if (!readAndProcessPacket(source, expectingPacket))
            break;
        expectingPacket = false;
    }
    return 0;
}

bool PacketReceiver::readAndProcessPacket(Address& source, bool expectingPacket)
{
    stats_.update();
    sockaddr_storage from{};
    socklen_t fromLength = sizeof from;
    errno = 0;
    const int length =
        socket_.implRecvFrom(nextPacket_->data(), Packet::MAX_SIZE, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0 || (from.ss_family != AF_INET && from.ss_family != AF_INET6)) {
        checkSocketErrors(-1, expectingPacket, source);
        return false;
    }
    source = Address::fromSockAddr(reinterpret_cast<const sockaddr*>(&from), fromLength);
    nextPacket_->msgEndOffset = length;
    if (length == 0) {
        checkSocketErrors(0, expectingPacket, source);
        return false;
    }
    stats_[ReceivingStats::PACKETS_RECEIVED].add(1);
    stats_[ReceivingStats::BYTES_RECEIVED].add(static_cast<uint64_t>(length + Packet::UDP_OVERHEAD));
    stats_[ReceivingStats::OVERHEAD_BYTES_RECEIVED].add(static_cast<uint64_t>(length + Packet::UDP_OVERHEAD));

    // A channel's receive window or a fragmented bundle may keep it.
    PacketPtr packet = std::move(nextPacket_);
    nextPacket_ = PacketPtr(new Packet);
    const Reason reason = processPacket(source, std::move(packet), &stats_);
    if (reason != REASON_SUCCESS && networkInterface_.verbosityLevel() > 0)
        reportError(reason, source);
    return true;
}

void PacketReceiver::checkSocketErrors(int length, bool expectingPacket, const Address& source)
{
    if (length == -1) {
        const int error = Winsock::lastSocketError();
        if (error == Winsock::WSAEWOULDBLOCK && !expectingPacket)
            return;
        if (isRefusal(error)) {
            onRefusal(source);
            return;
        }
        OV_LOGF(Logging::Level::Info, "Network", "PacketReceiver::checkSocketErrors: got errno %d\n", error);
        reportError(REASON_GENERAL_NETWORK, source);
        return;
    }
    const int error = errno;
    if (!expectingPacket || error == 0 || networkInterface_.verbosityLevel() < 1)
        return;
    OV_LOGF(Logging::Level::Info, "Network",
            "PacketReceiver::checkSocketErrors: Throwing REASON_GENERAL_NETWORK (1)- %s\n",
            Winsock::socketErrorText(Winsock::fromErrno(error)));
    reportError(REASON_GENERAL_NETWORK, Address::NONE);
}

void PacketReceiver::onRefusal(const Address& address)
{
    onConnectionRefusedTo(address);
    if (noSuchPortHandler_ != nullptr)
        noSuchPortHandler_->onNoSuchPort(address);
    reportError(REASON_NO_SUCH_PORT, address);
}

void PacketReceiver::onConnectionRefusedTo(const Address& address)
{
    // Every channel of this client is external, and a refusal never marks
    // an external channel dead: only its keep-alive or its owner may.
    UDPChannel* channel = networkInterface_.channelMap().find(address);
    if (channel != nullptr && !channel->isExternal())
        channel->setRemoteFailed();
}

bool PacketReceiver::handleErrorNotification(int fd)
{
    // The socket signals its queued errors until every one is taken.
    for (;;) {
        sockaddr_storage destination{};
        const int error = Winsock::takeQueuedError(fd, destination);
        if (error == 0)
            break;
        const Address address =
            Address::fromSockAddr(reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
        if (isRefusal(error)) {
            onRefusal(address);
            continue;
        }
        UDPChannel* channel = networkInterface_.channelMap().find(address);
        if (channel == nullptr)
            continue;
        const Address local = socket_.getLocalAddress();
        if (error == Winsock::WSAEMSGSIZE) {
            // The path MTU is the owner's business; none is queried here.
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::onMTUExceeded( %s ): MTU now %u bytes from %s to %s.\n", channel->c_str(), 0u,
                    local.c_str(), address.c_str());
        } else if (networkInterface_.verbosityLevel() >= 1) {
            OV_LOGF(Logging::Level::Trace, "Network",
                    "PacketReceiver::handleErrorNotification( %s ): Ignoring errno %d: %s (from %s to %s).\n",
                    channel->c_str(), error, Winsock::socketErrorText(error), local.c_str(), address.c_str());
        }
    }
    return true;
}

// ---- Routing -------------------------------------------------------------

Reason PacketReceiver::processPacket(const Address& source, PacketPtr packet, ReceivingStats* stats)
{
    if (UDPChannel* channel = networkInterface_.channelMap().find(source)) {
        channel->onPacketReceived(packet->totalSize());
        if (channel->filter() && !channel->hasRemoteFailed()) {
            const PacketFilterPtr filter = channel->filter();
            return filter->recv(*this, source, std::move(packet), stats);
        }
        return processFilteredPacket(source, std::move(packet), stats);
    }
    if (const RecentlyDeadChannels* recentlyDead = networkInterface_.recentlyDeadChannels();
        recentlyDead != nullptr && recentlyDead->isRecentlyDead(source)) {
        if (networkInterface_.verbosityLevel() > 1)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processPacket( %s ): Ignoring incoming packet on recently dead channel\n",
                    source.c_str());
        return REASON_SUCCESS;
    }
    return processFilteredPacket(source, std::move(packet), stats);
}

// ---- Incoming checks -----------------------------------------------------

// Each stage of processFilteredPacket returns the packet's result when the
// packet ends there, or nothing when the next stage takes it on.

Reason PacketReceiver::processFilteredPacket(const Address& source, PacketPtr packet, ReceivingStats* stats)
{
    if (const auto refused = checkPacketHeader(source, *packet, stats))
        return *refused;
    if (const auto refused = stripPacketFooters(source, *packet, stats))
        return *refused;
    UDPChannel* found = nullptr;
    if (const auto dropped = findPacketChannel(source, *packet, found))
        return *dropped;
    // Held until the packet is done, whatever its messages do to the channel.
    const UDPChannelPtr channel(found);
    if (const auto refused = processAcks(source, *packet, channel.get(), stats))
        return *refused;
    bool acknowledgeAtOnce = false;
    if (const auto done = checkPacketOrder(source, packet, channel.get(), stats, acknowledgeAtOnce))
        return *done;
    return processPacketChain(source, std::move(packet), channel.get(), stats, acknowledgeAtOnce);
}

// Size, flags and checksum; the traffic statistics count every packet that
// gets this far.
std::optional<Reason> PacketReceiver::checkPacketHeader(const Address& source, Packet& packet, ReceivingStats* stats)
{
    const bool verbose = networkInterface_.verbosityLevel() >= 1;
    // Formatted only for a line that is written.
    const auto from = [&source] { return source.c_str(); };
    if (packet.totalSize() <= Packet::HEADER_SIZE) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): received undersize packet (%d bytes)\n", from(),
                    packet.totalSize());
        return refuseAsCorrupt(stats);
    }
    if (!packet.hasValidFlags()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): received packet with bad flags %x\n", from(),
                    packet.flags());
        return refuseAsCorrupt(stats);
    }
    if (OVTrafficStatNode::TrafficMap* traffic = networkInterface_.trafficStats()) {
        auto [it, created] = traffic->try_emplace(source);
        if (created) {
            it->second.name = "client";
            it->second.freshness = kTrafficFreshness;
        }
        it->second.bytes += static_cast<uint64_t>(packet.totalSize());
        it->second.packets += 1;
        it->second.freshness = kTrafficFreshness;
    }
    if (!packet.hasFlags(Packet::FLAG_ON_CHANNEL))
        count(stats, ReceivingStats::PACKETS_RECEIVED_OFF_CHANNEL);
    if (packet.hasFlags(Packet::FLAG_CREATE_CHANNEL) && networkInterface_.isExternal()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Got FLAG_CREATE_CHANNEL on external interface\n",
                    from());
        return refuseAsCorrupt(stats);
    }
    if (!packet.validateChecksum()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network", "PacketReceiver::processFilteredPacket( %s ): Invalid checksum\n",
                    from());
        return refuseAsCorrupt(stats);
    }
    return std::nullopt;
}

// The piggybacked packets (each through these checks of its own), the
// channel timestamp and the indexed-channel footer.
std::optional<Reason> PacketReceiver::stripPacketFooters(const Address& source, Packet& packet, ReceivingStats* stats)
{
    const bool verbose = networkInterface_.verbosityLevel() >= 1;
    PiggybackProcessor piggybacks(*this, source, stats);
    if (!packet.processPiggybackPackets(piggybacks)) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Corrupted piggyback packets\n", source.c_str());
        return refuseAsCorrupt(stats);
    }
    // The piggybacks reused the address text buffers, so the text is taken
    // only now.
    // Formatted only for a line that is written.
    const auto from = [&source] { return source.c_str(); };
    if (!packet.stripChannelTimestamp()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Failed to read channel timestamp\n", from());
        return refuseAsCorrupt(stats);
    }
    // An external interface neither writes nor strips the interface id.
    if (packet.hasFlags(Packet::FLAG_INDEXED_CHANNEL)) {
        if (!packet.stripFooter(packet.channelId) || !packet.stripFooter(packet.channelVersion)) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Not enough data for indexed channel footer (%d "
                        "bytes left)\n",
                        from(), packet.msgEndOffset - Packet::HEADER_SIZE);
            return refuseAsCorrupt(stats);
        }
        // No channel of this client is indexed, so nothing can find one.
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Got indexed channel packet with no finder "
                    "registered\n",
                    from());
        return refuseAsCorrupt(stats);
    }
    return std::nullopt;
}

// The channel of a packet sent on one: it must exist, be alive and be the
// same incarnation the packet was sent to.
std::optional<Reason> PacketReceiver::findPacketChannel(const Address& source, const Packet& packet,
                                                        UDPChannel*& channel)
{
    if (!packet.hasFlags(Packet::FLAG_ON_CHANNEL))
        return std::nullopt;
    const bool verbose = networkInterface_.verbosityLevel() >= 1;
    channel = networkInterface_.channelMap().find(source);
    if (channel == nullptr) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Dropping packet due to absence of local "
                    "channel\n",
                    source.c_str());
        return REASON_GENERAL_NETWORK;
    }
    if (channel->hasRemoteFailed()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Dropping packet due to remote process failure\n",
                    channel->c_str());
        return REASON_GENERAL_NETWORK;
    }
    if (packet.hasFlags(Packet::FLAG_HAS_CHANNEL_TIMESTAMP) && packet.channelTimestamp != channel->channelTimestamp()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Dropping packet due to different channel "
                    "timestamp.(packet) %u != %u (channel)\n",
                    channel->c_str(), packet.channelTimestamp, channel->channelTimestamp());
        return REASON_GENERAL_NETWORK;
    }
    return std::nullopt;
}

// The cumulative acknowledgement and the single acknowledgements the packet
// carries; off a channel they cancel once-off resends.
std::optional<Reason> PacketReceiver::processAcks(const Address& source, Packet& packet, UDPChannel* channel,
                                                  ReceivingStats* stats)
{
    const bool verbose = networkInterface_.verbosityLevel() >= 1;
    // Formatted only for a line that is written.
    const auto from = [&source] { return source.c_str(); };
    const auto bytesLeft = [&packet] { return packet.msgEndOffset - Packet::HEADER_SIZE; };
    if (packet.hasFlags(Packet::FLAG_HAS_CUMULATIVE_ACK)) {
        if (channel == nullptr) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Cumulative ack was not on a channel.\n", from());
            return refuseAsCorrupt(stats);
        }
        SeqNum endSeq = 0;
        if (!packet.stripFooter(endSeq)) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Not enough data for cumulative.\n",
                        channel->c_str());
            return refuseAsCorrupt(stats);
        }
        if (!channel->handleCumulativeAck(endSeq))
            return refuseAsCorrupt(stats);
    }

    if (!packet.hasFlags(Packet::FLAG_HAS_ACKS))
        return std::nullopt;
    if (!packet.stripFooter(packet.numAcks)) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Not enough data for ack count footer (%d bytes "
                    "left)\n",
                    from(), bytesLeft());
        return refuseAsCorrupt(stats);
    }
    const int count = packet.numAcks;
    if (count == 0) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Packet with FLAG_HAS_ACKS had 0 acks\n", from());
        return refuseAsCorrupt(stats);
    }
    if (bytesLeft() < 4 * count) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Not enough footers for %d acks (have %d bytes "
                    "but need %d)\n",
                    from(), count, bytesLeft(), 4 * count);
        return refuseAsCorrupt(stats);
    }
    for (int i = 0; i < count; ++i) {
        SeqNum ack = 0;
        packet.stripFooter(ack);
        if (channel == nullptr) {
            networkInterface_.onceOffSender().delOnceOffResendTimer(source, ack);
            continue;
        }
        if (!channel->handleAck(ack)) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): handleAck() failed for #%u\n", source.c_str(),
                        ack);
            return refuseAsCorrupt(stats);
        }
    }
    return std::nullopt;
}

// The sequence number, and the packet's place in order: a reliable packet
// goes through the channel's receive window (which may keep it for later),
// an unreliable one waits for no reliable packet sent before it.
std::optional<Reason> PacketReceiver::checkPacketOrder(const Address& source, const PacketPtr& packet,
                                                       UDPChannel* channel, ReceivingStats* stats,
                                                       bool& acknowledgeAtOnce)
{
    const bool verbose = networkInterface_.verbosityLevel() >= 1;
    if (packet->hasFlags(Packet::FLAG_HAS_SEQUENCE_NUMBER) && !packet->stripFooter(packet->seq)) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, "Network",
                    "PacketReceiver::processFilteredPacket( %s ): Not enough data for sequence number footer (%d bytes "
                    "left)\n",
                    source.c_str(), packet->msgEndOffset - Packet::HEADER_SIZE);
        return refuseAsCorrupt(stats);
    }

    if (packet->hasFlags(Packet::FLAG_IS_RELIABLE)) {
        if (packet->seq == SEQ_NONE) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Dropping packet due to illegal request for "
                        "reliability without related sequence number\n",
                        source.c_str());
            return refuseAsCorrupt(stats);
        }
        if (channel == nullptr) {
            // The client keeps no record of once-off reliable packets.
            if (verbose)
                OV_LOGF(Logging::Level::Debug, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Dropping deprecated once-off-reliable packet\n",
                        source.c_str());
            return REASON_SUCCESS;
        }
        acknowledgeAtOnce = !channel->sendsRegularly();
        switch (channel->addToReceiveWindow(packet, source, stats)) {
        case UDPChannel::PROCESS_NOW:
            return std::nullopt;
        case UDPChannel::CORRUPT:
            return refuseAsCorrupt(stats);
        default:
            if (acknowledgeAtOnce && !channel->isDestroyed() && channel->hasAddress())
                acknowledgeNow(*channel);
            return REASON_SUCCESS;
        }
    }

    if (packet->hasFlags(Packet::FLAG_HAS_LAST_RELIABLE_SEQ)) {
        if (channel == nullptr) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Off-channel packet has last reliable "
                        "sequence number\n",
                        source.c_str());
            return refuseAsCorrupt(stats);
        }
        if (!packet->stripFooter(packet->lastReliableSeq)) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Not enough data for last reliable sequence "
                        "number footer (%d bytes left)\n",
                        source.c_str(), packet->msgEndOffset - Packet::HEADER_SIZE);
            return refuseAsCorrupt(stats);
        }
        // Unreliable data waits for every reliable packet sent before it.
        if (packet->lastReliableSeq != seqMask(channel->inSeqAt() - 1)) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processFilteredPacket( %s ): Dropping out-of-order unreliable packet "
                        "seq=0x%08x\n",
                        source.c_str(), packet->seq);
            return REASON_GENERAL_NETWORK;
        }
    }
    if (channel != nullptr && channel->isExternal() && !channel->validateUnreliableSeqNum(packet->seq))
        return refuseAsCorrupt(stats);
    return std::nullopt;
}

// The packet and those its arrival released from the receive window, in
// order, until the channel is condemned; the first failure is the result.
Reason PacketReceiver::processPacketChain(const Address& source, PacketPtr packet, UDPChannel* channel,
                                          ReceivingStats* stats, bool acknowledgeAtOnce)
{
    Reason result = REASON_SUCCESS;
    PacketPtr next = std::move(packet);
    while (next && (channel == nullptr || !channel->isCondemned())) {
        PacketPtr current = std::move(next);
        next = std::move(current->next);
        const Reason reason = processOrderedPacket(source, std::move(current), channel, stats);
        if (result == REASON_SUCCESS)
            result = reason;
    }
    // Packets after a condemnation are not processed.
    releaseChain(next);

    if (acknowledgeAtOnce && !channel->isDestroyed() && channel->hasAddress() && !channel->unsentAcks().empty())
        acknowledgeNow(*channel);
    return result;
}

// ---- Ordered packets and fragments ---------------------------------------

Reason PacketReceiver::processOrderedPacket(const Address& source, PacketPtr packet, UDPChannel* channel,
                                            ReceivingStats* stats)
{
    const bool verbose = networkInterface_.verbosityLevel() >= 1;
    // Formatted only for a line that is written.
    const auto name = [channel, &source] { return channel != nullptr ? channel->c_str() : source.c_str(); };

    if (packet->hasFlags(Packet::FLAG_HAS_REQUESTS)) {
        if (!packet->stripFooter(packet->firstRequestOffset)) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processOrderedPacket( %s ): Not enough data for first request offset (%d "
                        "bytes left)\n",
                        name(), packet->msgEndOffset - Packet::HEADER_SIZE);
            return refuseAsCorrupt(stats);
        }
        if (packet->firstRequestOffset > packet->msgEndOffset) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processOrderedPacket( %s ): First request offset out of bounds (got offset of "
                        "%hu bytes, %d bytes left)\n",
                        name(), packet->firstRequestOffset, packet->msgEndOffset);
            return refuseAsCorrupt(stats);
        }
    }

    const bool reliableOnChannel = channel != nullptr && packet->hasFlags(Packet::FLAG_IS_RELIABLE);
    PacketPtr chain;
    if (!packet->hasFlags(Packet::FLAG_IS_FRAGMENT)) {
        // A channel delivers its reliable packets in order: until its
        // fragmented bundle is complete, nothing else may come between.
        if (reliableOnChannel && packet->hasFlags(Packet::FLAG_HAS_SEQUENCE_NUMBER) && channel->fragments()) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "Nub::processOrderedPacket( %s ): got non-fragment packet, when expecting fragment (#%u)\n",
                        name(), packet->seq);
            return refuseAsCorrupt(stats);
        }
        chain = std::move(packet);
    } else {
        if (!packet->stripFragInfo()) {
            if (verbose)
                OV_LOGF(Logging::Level::Info, "Network",
                        "PacketReceiver::processOrderedPacket( %s ): Invalid fragment footers\n", name());
            return refuseAsCorrupt(stats);
        }
        FragmentedBundlePtr* holder = nullptr;
        const FragmentKey key{packet->fragBegin, source};
        if (reliableOnChannel) {
            holder = &channel->fragments();
        } else if (auto it = fragmentedBundles_.find(key); it != fragmentedBundles_.end()) {
            if (it->second->isStale()) {
                if (verbose)
                    OV_LOGF(Logging::Level::Info, "Network",
                            "PacketReceiver::processOrderedPacket( %s ): Discarding abandoned stale overlapping "
                            "fragmented bundle from seq %u to %u\n",
                            name(), packet->fragBegin, it->second->lastFragment());
                fragmentedBundles_.erase(it);
            } else {
                holder = &it->second;
            }
        }

        if (holder != nullptr && *holder) {
            if (!(*holder)->addPacket(packet, name))
                return refuseAsCorrupt(stats);
            if (!(*holder)->isComplete())
                return REASON_SUCCESS;
            chain = (*holder)->takeChain();
            if (reliableOnChannel)
                channel->fragments().reset();
            else
                fragmentedBundles_.erase(key);
        } else {
            if (channel != nullptr && packet->seq != packet->fragBegin) {
                if (verbose)
                    OV_LOGF(Logging::Level::Error, "Network",
                            "PacketReceiver::processOrderedPacket( %s ): Bundle (#%u,#%u) is missing packets before "
                            "#%u\n",
                            name(), packet->fragBegin, packet->fragEnd, packet->seq);
                return refuseAsCorrupt(stats);
            }
            FragmentedBundlePtr bundle(new FragmentedBundle(std::move(packet)));
            if (reliableOnChannel)
                channel->fragments() = std::move(bundle);
            else
                fragmentedBundles_[key] = std::move(bundle);
            return REASON_SUCCESS;
        }
    }

    const Reason reason =
        UDPBundleProcessor(chain.get())
            .dispatchMessages(networkInterface_.interfaceTable(), source, channel, networkInterface_, stats);
    releaseChain(chain);
    if (reason == REASON_CORRUPTED_PACKET)
        count(stats, ReceivingStats::CORRUPTED_PACKETS_RECEIVED);
    return reason;
}

void PacketReceiver::clearStaleFragmentedBundles()
{
    for (auto it = fragmentedBundles_.begin(); it != fragmentedBundles_.end();) {
        const FragmentedBundle& bundle = *it->second;
        if (!bundle.isStale()) {
            ++it;
            continue;
        }
        const uint64_t age = EventTimeStampProvider::getEventTimestamp() - bundle.lastTouchedTime();
        OV_LOGF(Logging::Level::Info, "Network",
                "PacketReceiver::handleTimeout: Discarded stale fragmented bundle from %s (%.1fs old, %d packets)\n",
                it->first.source.c_str(), static_cast<double>(age) * secondsPerStamp(), bundle.numPackets());
        it = fragmentedBundles_.erase(it);
    }
}

} // namespace OV::Mercury
