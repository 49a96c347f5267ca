#include "network/udp_channel.h"

#include <algorithm>
#include <cstdio>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/channel_map.h"
#include "network/condemned_channels.h"
#include "network/encryption_filter.h"
#include "network/fragmented_bundle.h"
#include "network/irregular_channels.h"
#include "network/keep_alive_channels.h"
#include "network/network_interface.h"
#include "network/packet_sender.h"
#include "network/receiving_stats.h"
#include "network/request_manager.h"
#include "network/sending_stats.h"
#include "network/timestamp.h"

namespace OV::Mercury {

namespace {

constexpr uint32_t kExternalWindowSize = 256;
constexpr uint32_t kInternalWindowSize = 4096;
// The overflow limit and the receive window's reach share these values.
constexpr uint32_t kExternalLimit = 1024;
constexpr uint32_t kInternalLimit = 8192;
// Room kept free in a packet for the footers added after the channel's.
constexpr int32_t kFooterHeadroom = Packet::FOOTER_HEADROOM;
constexpr size_t kMaxAcksPerPacket = 255;

// The backlog above which internal channels report, raised to each new
// record; shared by every internal channel of the process.
uint32_t windowWarnLevel = 1024;

uint64_t now()
{
    return EventTimeStampProvider::getEventTimestamp();
}

SeqNum nextAfter(SeqNum seq)
{
    return seqMask(seq + 1);
}

uint32_t distance(SeqNum from, SeqNum to)
{
    return seqMask(to - from);
}

} // namespace

UDPChannel::UDPChannel(NetworkInterface& networkInterface, const Address& address, Traits traits,
                       PacketFilterPtr filter)
    : Channel(networkInterface, Address::NONE), traits_(traits), filter_(std::move(filter)),
      windowSize_(traits == EXTERNAL ? kExternalWindowSize : kInternalWindowSize),
      roundTripTime_(traits == EXTERNAL ? static_cast<uint64_t>(stampsPerSecond())
                                        : static_cast<uint64_t>(stampsPerSecond()) / 10),
      minResendPeriod_(static_cast<uint64_t>(static_cast<float>(stampsPerSecond()))), unackedPackets_(windowSize_),
      receiveWindow_(windowSize_)
{
    if (traits_ == EXTERNAL)
        packetSizeLimit(static_cast<int>(kExternalPacketSizeLimit));
    else
        resetBundle();
    setAddress(address);
}

UDPChannel::~UDPChannel()
{
    for (uint32_t i = 0; i < unackedPackets_.size(); ++i)
        unackedPackets_[i].reset();
    for (uint32_t i = 0; i < receiveWindow_.size(); ++i)
        receiveWindow_[i].reset();
    fragments_.reset();
    unsentAcks_.clear();
    networkInterface().irregularChannels().removeChannel(*this);
    networkInterface().keepAliveChannels().removeChannel(*this);
    stopInactivityDetection();
    if (RequestManager* requestManager = networkInterface().requestManagerIfAny())
        requestManager->failRequestsForChannel(this);
    setAddress(Address::NONE);
}

std::unique_ptr<Bundle> UDPChannel::newBundle()
{
    const int spare = filter_ ? filter_->maxSpareSize() : 0;
    return std::make_unique<UDPBundle>(static_cast<uint8_t>(spare), this);
}

const char* UDPChannel::c_str() const
{
    thread_local char text[48];
    char address[37];
    addr().writeToString(address, sizeof address);
    std::snprintf(text, sizeof text, "udp:%s%s", address, isCondemned_ ? "!" : "");
    return text;
}

bool UDPChannel::hasUnsentData() const
{
    if (const Bundle* secondary = secondaryBundle(); secondary != nullptr && secondary->messageCount() > 0)
        return true;
    const Bundle& own = bundle();
    const int primerMessages = bundlePrimer() != nullptr ? bundlePrimer()->numPrimerMessages() : 0;
    if (own.messageCount() > primerMessages)
        return true;
    if (const auto* udpBundle = dynamic_cast<const UDPBundle*>(&own)) {
        if (udpBundle->isReliable())
            return true;
        for (const Packet* packet = udpBundle->firstPacket(); packet != nullptr; packet = packet->next.get())
            if (packet->flags() & (Packet::FLAG_HAS_ACKS | Packet::FLAG_HAS_PIGGYBACKS))
                return true;
    }
    return !unsentAcks_.empty();
}

void UDPChannel::destroy()
{
    stopInactivityDetection();
    condemn();
}

void UDPChannel::setEncryption(BlockCipherPtr cipher)
{
    if (cipher)
        setFilter(EncryptionFilter::create(std::move(cipher)));
    else
        setFilter(nullptr);
}

void UDPChannel::setFilter(PacketFilterPtr filter)
{
    filter_ = std::move(filter);
    // The new filter may need another spare room in every packet.
    renewBundle();
}

double UDPChannel::roundTripTimeInSeconds() const
{
    return static_cast<double>(roundTripTime_) * secondsPerStamp();
}

PacketSender& UDPChannel::sender()
{
    PacketSender* own = packetSender();
    return own != nullptr ? *own : networkInterface().packetSender();
}

void UDPChannel::setAddress(const Address& address)
{
    if (address == addr())
        return;
    noteReceived(now(), 0, 0);
    if (addr() != Address::NONE)
        networkInterface().channelMap().remove(*this);
    setAddr(address);
    if (address != Address::NONE)
        networkInterface().channelMap().add(*this);
}

bool UDPChannel::hasAddress() const
{
    return addr().isSet();
}

void UDPChannel::onPacketReceived(int32_t bytes)
{
    noteReceived(now(), 1, static_cast<uint64_t>(bytes));
}

// ---- Sending -------------------------------------------------------------

void UDPChannel::onBeforeSend(Bundle& bundle)
{
    if (&bundle != secondaryBundle())
        checkResendTimers(bundle);
}

void UDPChannel::doSend(Bundle& bundle)
{
    if (remoteFailed_) {
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::doSend( %s ): Remote process failure. Cancelling requests.\n", c_str());
        networkInterface().cancelRequestsFor(bundle, REASON_CHANNEL_LOST);
        return;
    }
    if (!addr().isSet()) {
        OV_LOGF(Logging::Level::Info, "Network", "UDPChannel::doSend(%s): no address to send to, dropping bundle\n",
                c_str());
        networkInterface().cancelRequestsFor(bundle, REASON_GENERAL_NETWORK);
        return;
    }
    if (&bundle == secondaryBundle() && bundle.messageCount() == 0)
        return;
    if (&bundle == &this->bundle() && !hasUnsentData())
        return;
    auto* udpBundle = dynamic_cast<UDPBundle*>(&bundle);
    if (udpBundle == nullptr) {
        OV_LOGF(Logging::Level::Error, "Network", "UDPChannel::doSend( %s ): not a UDP bundle, dropping it\n", c_str());
        networkInterface().cancelRequestsFor(bundle, REASON_GENERAL_NETWORK);
        return;
    }

    sender().send(addr(), *udpBundle, this);

    const auto packets = static_cast<uint64_t>(udpBundle->unitCount());
    noteSent(now(), packets, static_cast<uint64_t>(udpBundle->size()));
    if (udpBundle->isReliable())
        numReliableBundlePackets_ += static_cast<int>(packets);
    // Nobody else will send on this channel soon: a timer checks its resends.
    if (!sendsRegularly_ && oldestUnacked_ != SEQ_NONE)
        networkInterface().irregularChannels().addChannel(*this);
}

void UDPChannel::checkWindowWarnThreshold(const Bundle& bundle)
{
    if (isExternal())
        return;
    const auto packets = static_cast<uint32_t>(bundle.unitCount());
    const uint32_t backlog = oldestUnacked_ == SEQ_NONE ? 0 : distance(oldestUnacked_, nextSeq_);
    const uint32_t total = packets + backlog;
    if (packets > windowSize_)
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::checkWindowWarnThreshold( %s ): sending Bundle of %d packets. Max packets per single send "
                "operation is %u. The rest is buffered, and will block the channel until sent out on consequent "
                "sends.\n",
                c_str(), static_cast<int>(packets), windowSize_);
    if (total > windowWarnLevel) {
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::checkWindowWarnThreshold( %s ): send window backlog is about to reach %d packets, "
                "exceeded previous max of %d, max packets per single send is %u\n",
                c_str(), static_cast<int>(total), static_cast<int>(windowWarnLevel), windowSize_);
        windowWarnLevel = total;
    }
}

SeqNum UDPChannel::takeNextReliableSeq()
{
    const SeqNum seq = nextSeq_;
    nextSeq_ = nextAfter(nextSeq_);
    return seq;
}

bool UDPChannel::addResendTimer(SeqNum seq, Packet& packet, const ReliableSegment* begin, const ReliableSegment* end)
{
    const uint64_t time = now();
    auto record = std::make_unique<UnackedPacket>();
    record->packet = PacketPtr(&packet);
    record->sentAtOutSeq = seq;
    record->lastSentTime = time;
    record->reliableSegments.assign(begin, end);
    if (!isCondemned_)
        lastReliableSendTime_ = time;

    if (oldestUnacked_ == SEQ_NONE)
        oldestUnacked_ = seq;
    if (distance(oldestUnacked_, seq) + 1 > unackedPackets_.size()) {
        const uint32_t oldSize = unackedPackets_.size();
        unackedPackets_.doubleSize(oldestUnacked_, oldSize);
        OV_LOGF(Logging::Level::Info, "Network", "UDPChannel::addResendTimer( %s ): Doubled send buffer size to %u\n",
                c_str(), unackedPackets_.size());
    }
    unackedPackets_[seq] = std::move(record);

    if (isSuspended()) {
        // Counts as sent; it goes out as an inactivity resend later.
        outSeq_ = nextAfter(outSeq_);
        return false;
    }
    // At most windowSize packets are in flight.
    if (distance(oldestUnacked_, nextSeq_) <= windowSize_) {
        outSeq_ = nextSeq_;
        return true;
    }
    // The window is full. While it stays full, each new reliable packet
    // lets one overflow packet through once nothing went out for a while.
    const UnackedPacket* lastSent = unackedPackets_[seqMask(outSeq_ - 1)].get();
    UnackedPacket* firstHeld = unackedPackets_[outSeq_].get();
    if (firstHeld != nullptr && (lastSent == nullptr || time - lastSent->lastSentTime > minResendPeriod_)) {
        sendUnackedPacket(*firstHeld);
        outSeq_ = nextAfter(outSeq_);
    }
    checkOverflowErrors();
    return false;
}

uint32_t UDPChannel::overflowLimit() const
{
    return isExternal() ? kExternalLimit : kInternalLimit;
}

void UDPChannel::checkOverflowErrors()
{
    const uint32_t limit = overflowLimit();
    const uint32_t count = distance(outSeq_, nextSeq_);
    if (count > limit / 2) {
        if (!overflowWarned_) {
            OV_LOGF(Logging::Level::Info, "Network",
                    "UDPChannel::checkOverflowErrors(%s): Overflow packet list size (%u) exceeding safety threshold "
                    "(%u).\n",
                    c_str(), count, limit / 2);
            overflowWarned_ = true;
        }
    } else if (overflowWarned_ && count < limit / 3) {
        overflowWarned_ = false;
    }
}

void UDPChannel::sendUnackedPacket(UnackedPacket& record)
{
    sender().sendPacket(addr(), record.packet.get(), this, true);
    const uint64_t time = now();
    record.sentAtOutSeq = outSeq_;
    record.wasResent = true;
    record.lastSentTime = time;
    lastResendTime_ = time;
}

bool UDPChannel::handleAck(SeqNum seq)
{
    if (seq & SEQ_NONE) {
        OV_LOGF(Logging::Level::Error, "Network",
                "UDPChannel::handleAck( %s ): Got out-of-range seq #%u (outseq: #%u)\n", c_str(), seq, outSeq_);
        return false;
    }
    if (oldestUnacked_ == SEQ_NONE || seqLessThan(seq, oldestUnacked_) || !seqLessThan(seq, outSeq_))
        return true;
    std::unique_ptr<UnackedPacket>& slot = unackedPackets_[seq];
    if (!slot)
        return true;

    // A resent packet's acknowledgement may answer either send.
    if (!slot->wasResent)
        roundTripTime_ = (roundTripTime_ * 9 + (now() - slot->lastSentTime)) / 10;
    if (seq == oldestUnacked_) {
        oldestUnacked_ = SEQ_NONE;
        for (SeqNum next = nextAfter(seq); next != nextSeq_; next = nextAfter(next)) {
            if (unackedPackets_[next]) {
                oldestUnacked_ = next;
                break;
            }
        }
    }
    if (seqLessThan(latestAck_, seq))
        latestAck_ = seq;
    slot.reset();

    // The window has opened: the overflow goes out.
    while (oldestUnacked_ != SEQ_NONE && distance(oldestUnacked_, outSeq_) < windowSize_) {
        UnackedPacket* held = unackedPackets_[outSeq_].get();
        if (held == nullptr || outSeq_ == nextSeq_)
            break;
        sendUnackedPacket(*held);
        outSeq_ = nextAfter(outSeq_);
    }
    return true;
}

bool UDPChannel::handleCumulativeAck(SeqNum endSeq)
{
    if (endSeq & SEQ_NONE) {
        OV_LOGF(Logging::Level::Error, "Network",
                "UDPChannel::handleCumulativeAck( %s ): Got out-of-range endSeq #%u (outseq: #%u)\n", c_str(), endSeq,
                outSeq_);
        return false;
    }
    if (oldestUnacked_ == SEQ_NONE)
        return true;
    if (!seqLessThan(outSeq_, endSeq)) {
        for (SeqNum seq = oldestUnacked_; seqLessThan(seq, endSeq); seq = nextAfter(seq))
            handleAck(seq);
        return true;
    }
    if (isExternal())
        OV_LOGF(Logging::Level::Error, "Network",
                "UDPChannel::handleCumulativeAck( %s ): Received ACK for packets not yet sent. endSeq: #%u outSeq: "
                "#%u\n",
                c_str(), endSeq, outSeq_);
    else
        OV_LOGF(Logging::Level::Error, "Network",
                "UDPChannel::handleCumulativeAck( %s ): Received internal ACK for packets not yet sent. endSeq: #%u "
                "outSeq: #%u\n",
                c_str(), endSeq, outSeq_);
    return false;
}

void UDPChannel::checkResendTimers(Bundle& bundle)
{
    if (oldestUnacked_ == SEQ_NONE || isSuspended())
        return;
    if (remoteFailed_) {
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::checkResendTimers( %s ): Not doing anything due to remote process failure\n", c_str());
        return;
    }
    const uint64_t time = now();
    const uint64_t period = std::max(2 * roundTripTime_, minResendPeriod_);
    // A peer that acknowledges steadily while we send shows loss only as a
    // gap in its acknowledgements.
    const bool onlyGaps = peerSendsRegularly_ && time - lastReliableSendTime_ <= period;
    const SeqNum end = onlyGaps ? latestAck_ : outSeq_;

    uint32_t resent = 0;
    for (SeqNum seq = oldestUnacked_; seqLessThan(seq, end) && resent < windowSize_ / 8; seq = nextAfter(seq)) {
        const UnackedPacket* record = unackedPackets_[seq].get();
        if (record == nullptr)
            continue;
        const bool newerAcked = seqLessThan(record->sentAtOutSeq, latestAck_);
        const bool idle = !onlyGaps && time - record->lastSentTime > period;
        if (!newerAcked && !idle)
            continue;
        const SeqNum lastSentAs = record->sentAtOutSeq;
        const uint64_t packetIdle = time - record->lastSentTime;
        ++resent;
        if (resend(seq, bundle))
            continue;
        if (newerAcked)
            OV_LOGF(Logging::Level::Info, "Network",
                    "UDPChannel::checkResendTimers( %s ): Resent unacked packet #%u due to newer ack (Last sent #%u, "
                    "Latest ack #%u)\n",
                    c_str(), seq, lastSentAs, latestAck_);
        else
            OV_LOGF(Logging::Level::Info, "Network",
                    "UDPChannel::checkResendTimers( %s ): Resent unacked packet #%u due to inactivity (Packet %.3fs, "
                    "UDPChannel %.3fs, RTT %.3fs)\n",
                    c_str(), seq, static_cast<double>(packetIdle) * secondsPerStamp(),
                    static_cast<double>(time - std::max(lastReliableSendTime_, lastResendTime_)) * secondsPerStamp(),
                    roundTripTimeInSeconds());
    }
}

bool UDPChannel::resend(SeqNum seq, Bundle& bundle)
{
    ++numResendCount_;
    UnackedPacket& record = *unackedPackets_[seq];
    auto* udpBundle = dynamic_cast<UDPBundle*>(&bundle);
    // Every packet in [outSeq, nextSeq) is held back, so the overflow is
    // empty exactly when the two meet.
    const bool overflowEmpty = outSeq_ == nextSeq_;
    if (isExternal() && udpBundle != nullptr && !record.packet->hasFlags(Packet::FLAG_IS_FRAGMENT) && overflowEmpty) {
        const PacketPtr old = record.packet;
        const uint16_t piggybacksBefore = udpBundle->currentPacket()->piggybackBytes;
        if (udpBundle->addPiggyback(seq, record.reliableSegments, old.get())) {
            const uint16_t size = static_cast<uint16_t>(udpBundle->currentPacket()->piggybackBytes - piggybacksBefore);
            SendingStats& stats = networkInterface().sendingStats();
            stats[SendingStats::PIGGYBACKS_SENT].add(1);
            stats[SendingStats::PIGGYBACK_BYTES_SENT].add(size);
            stats[SendingStats::PIGGYBACK_OVERHEAD].add(static_cast<uint64_t>(old->totalSize() - (size - 2)));
            // Its content now travels in the new bundle: the old packet is
            // done with.
            record.wasResent = true;
            handleAck(seq);
            return true;
        }
    }
    sendUnackedPacket(record);
    return false;
}

// ---- Receiving -----------------------------------------------------------

UDPChannel::AddToReceiveWindowResult UDPChannel::addToReceiveWindow(const PacketPtr& packet, const Address& source,
                                                                    ReceivingStats* stats)
{
    const SeqNum seq = packet->seq;
    if (seq & SEQ_NONE) {
        OV_LOGF(Logging::Level::Error, "Network",
                "UDPChannel::addToReceiveWindow( %s ): Got out-of-range incoming seq #%u (inSeqAt: #%u)\n", c_str(),
                seq, inSeqAt_);
        return CORRUPT;
    }
    if (source != addr()) {
        OV_LOGF(Logging::Level::Error, "Network",
                "UDPChannel::addToReceiveWindow( %s ): Got packet #%u from wrong source address: %s\n", c_str(), seq,
                source.c_str());
        return CORRUPT;
    }

    const uint32_t ahead = distance(inSeqAt_, seq);
    const uint32_t reach = overflowLimit() + windowSize_;
    const bool wayOut = !seqLessThan(seq, inSeqAt_) && (ahead > 2 * receiveWindow_.size() || ahead > reach);
    // A packet refused as out of window is not acknowledged: the peer would
    // take it as delivered and never send it again.
    if (!packet->isPiggyback && !wayOut) {
        unsentAcks_.insert(seq);
        // The cumulative acknowledgement covers everything before inSeqAt;
        // dropping those keeps the set bounded whatever a peer sends.
        if (unsentAcks_.size() > reach + 1)
            std::erase_if(unsentAcks_, [this](SeqNum pending) { return seqLessThan(pending, inSeqAt_); });
    }

    if (seq == inSeqAt_) {
        inSeqAt_ = nextAfter(inSeqAt_);
        Packet* last = packet.get();
        while (PacketPtr& buffered = receiveWindow_[inSeqAt_]) {
            last->next = std::move(buffered);
            last = last->next.get();
            --numBufferedReceives_;
            inSeqAt_ = nextAfter(inSeqAt_);
        }
        return PROCESS_NOW;
    }
    if (seqLessThan(seq, inSeqAt_)) {
        OV_LOGF(Logging::Level::Debug, "Network",
                "UDPChannel::addToReceiveWindow( %s ): Discarding already-seen packet #%u below inSeqAt #%u\n", c_str(),
                seq, inSeqAt_);
        if (stats != nullptr)
            (*stats)[ReceivingStats::DUPLICATE_PACKETS_RECEIVED].add(1);
        return ALREADY_SEEN;
    }
    if (wayOut) {
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::addToReceiveWindow( %s ): Sequence number #%u is way out of window #%u!\n", c_str(), seq,
                inSeqAt_);
        return WAY_OUT_OF_WINDOW;
    }
    if (ahead > receiveWindow_.size()) {
        receiveWindow_.doubleSize(nextAfter(inSeqAt_), receiveWindow_.size());
        OV_LOGF(Logging::Level::Debug, "Network",
                "UDPChannel::addToReceiveWindow( %s ): Doubled receive buffer size to %u\n", c_str(),
                receiveWindow_.size());
    }
    PacketPtr& slot = receiveWindow_[seq];
    if (slot) {
        if (slot->seq != seq)
            CRITICAL_MSG("UDPChannel::addToReceiveWindow( %s ): Packet %u in %u's buffered receive slot\n", c_str(),
                         slot->seq, seq);
        OV_LOGF(Logging::Level::Debug, "Network",
                "UDPChannel::addToReceiveWindow( %s ): Discarding already-buffered packet #%u\n", c_str(), seq);
        if (stats != nullptr)
            (*stats)[ReceivingStats::DUPLICATE_PACKETS_RECEIVED].add(1);
        return BUFFERED;
    }
    slot = packet;
    ++numBufferedReceives_;
    OV_LOGF(Logging::Level::Debug, "Network", "UDPChannel::addToReceiveWindow( %s ): Buffering packet #%u above #%u\n",
            c_str(), seq, inSeqAt_);
    return BUFFERED;
}

bool UDPChannel::validateUnreliableSeqNum(SeqNum seq)
{
    if (seq & SEQ_NONE) {
        OV_LOGF(Logging::Level::Info, "Network", "UDPChannel:validateUnreliableSeqNum: Invalid sequence number (%d).\n",
                static_cast<int32_t>(seq));
        return false;
    }
    if (lastUnreliableSeq_ == SEQ_NONE || !seqLessThan(seq, lastUnreliableSeq_)) {
        lastUnreliableSeq_ = seq;
        return true;
    }
    return false;
}

void UDPChannel::reserveChannelFooters(Packet& packet)
{
    packet.enableFlags(Packet::FLAG_ON_CHANNEL);
    if (packet.freeSpace() - kFooterHeadroom >= 4) {
        packet.reserveFooter(sizeof(SeqNum), Packet::FLAG_HAS_CUMULATIVE_ACK);
        std::erase_if(unsentAcks_, [this](SeqNum pending) { return seqLessThan(pending, inSeqAt_); });
    }
    // Acknowledgements promised to earlier packets of the same bundle are
    // not on offer again.
    const size_t available = unsentAcks_.size() - std::min(acksReserved_, unsentAcks_.size());
    const int32_t free = packet.freeSpace() - kFooterHeadroom;
    if (available > 0 && free > 4) {
        const auto room = static_cast<size_t>((free - 1) / 4);
        const size_t count = std::min({available, room, kMaxAcksPerPacket});
        packet.reserveFooter(static_cast<int32_t>(1 + 4 * count), Packet::FLAG_HAS_ACKS);
        packet.numAcks = static_cast<uint8_t>(count);
        acksReserved_ += count;
    }
    if (!isExternal() && nextSeq_ == 0 && numReliableBundlePackets_ == 0)
        packet.enableFlags(Packet::FLAG_CREATE_CHANNEL | Packet::FLAG_IS_RELIABLE);
}

void UDPChannel::writeChannelFooters(Packet& packet)
{
    if (packet.hasFlags(Packet::FLAG_HAS_CUMULATIVE_ACK))
        packet.packFooter(inSeqAt_);
    if (packet.hasFlags(Packet::FLAG_HAS_ACKS)) {
        const uint8_t count = packet.numAcks;
        std::vector<SeqNum> acks;
        acks.reserve(count);
        for (auto it = unsentAcks_.begin(); it != unsentAcks_.end() && acks.size() < count;) {
            acks.push_back(*it);
            it = unsentAcks_.erase(it);
        }
        // The set cannot shrink between reserving and writing, but the
        // footer must be filled whatever happens.
        while (acks.size() < count)
            acks.push_back(seqMask(inSeqAt_ - 1));
        packet.packAcks(acks.data(), count);
        acksReserved_ -= std::min<size_t>(acksReserved_, count);
    }
}

// ---- Lifecycle -----------------------------------------------------------

void UDPChannel::condemn()
{
    if (isCondemned_) {
        OV_LOGF(Logging::Level::Info, "Network", "UDPChannel::condemn( %s ): Already condemned.\n", c_str());
        return;
    }
    const SmartPointer<UDPChannel> keepAlive(this);
    if (hasUnsentData()) {
        if (addr().isSet())
            send();
        else
            OV_LOGF(Logging::Level::Info, "Network",
                    "UDPChannel::condemn( %s ): Unsent data was lost because channel not established\n", c_str());
    }
    sendsRegularly_ = false;
    if (oldestUnacked_ != SEQ_NONE)
        networkInterface().irregularChannels().addChannel(*this);
    peerSendsRegularly_ = false;
    isCondemned_ = true;
    networkInterface().condemnedChannels().add(*this);
}

void UDPChannel::setRemoteFailed()
{
    remoteFailed_ = true;
    if (!isExternal()) {
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::setRemoteFailed:Cancelling requests on an internal channel %s\n", c_str());
        if (RequestManager* requestManager = networkInterface().requestManagerIfAny())
            requestManager->failRequestsForChannel(this);
    }
    if (isAnonymous_) {
        OV_LOGF(Logging::Level::Info, "Network",
                "UDPChannel::setRemoteFailed: Cleaning up dead anonymous channel to %s\n", c_str());
        networkInterface().channelMap().delAnonymous(addr());
    }
}

} // namespace OV::Mercury
