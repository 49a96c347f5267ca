#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "network/block_cipher.h"
#include "network/channel.h"
#include "network/internal/circular_array.h"
#include "network/packet.h"
#include "network/packet_filter.h"
#include "network/udp_bundle.h"

namespace OV::Mercury {

class FragmentedBundle;
class PacketSender;
class ReceivingStats;
class UDPChannel;

// The positions of a channel in the lists of the monitored channel sets.
using MonitoredChannelList = std::list<UDPChannel*>;
using MonitoredPosition = std::optional<MonitoredChannelList::iterator>;

// One reliable packet that the peer has not acknowledged yet.
struct UnackedPacket {
    PacketPtr packet;
    // The packet's own number when first sent, then outSeq at each resend.
    SeqNum sentAtOutSeq = SEQ_NONE;
    uint64_t lastSentTime = 0;
    // Sent more than once, or its messages moved into a later packet.
    bool wasResent = false;
    // The reliable messages in the packet (external channels), so that a
    // resend can carry them in a new bundle instead of the old packet.
    std::vector<ReliableSegment> reliableSegments;
};

// Reliable, ordered delivery of bundles over UDP between this interface
// and one peer: sequence numbers, a send window with its overflow, resends
// on a gap in the acknowledgements or on inactivity, a receive window that
// puts packets back in order, and the acknowledgements written into every
// outgoing packet. The channels to the game servers are external; internal
// ones differ in their window sizes and in announcing themselves.
class UDPChannel : public Channel, public PacketChannelSteps {
public:
    enum Traits : int { INTERNAL = 0, EXTERNAL = 1 };
    enum AddToReceiveWindowResult : int {
        PROCESS_NOW = 0,
        BUFFERED = 1,
        ALREADY_SEEN = 2,
        WAY_OUT_OF_WINDOW = 3,
        CORRUPT = 4,
    };

    static constexpr uint32_t kExternalPacketSizeLimit = 1272;

    UDPChannel(NetworkInterface& networkInterface, const Address& address, Traits traits,
               PacketFilterPtr filter = nullptr);
    ~UDPChannel() override;

    // Channel.
    std::unique_ptr<Bundle> newBundle() override;
    const char* c_str() const override;
    bool hasUnsentData() const override;
    bool isExternal() const override { return traits_ == EXTERNAL; }
    bool hasRemoteFailed() const override { return remoteFailed_; }
    // Condemns the channel, so that what is in flight is still delivered.
    void destroy() override;
    int channelType() const override { return UDP; }
    void setEncryption(BlockCipherPtr cipher) override;
    double roundTripTimeInSeconds() const override;
    int numResends() const override { return numResendCount_; }
    virtual bool isDead() const { return isCondemned_ || isDestroyed(); }
    // A channel with a socket of its own answers its own sender.
    virtual PacketSender* packetSender() { return nullptr; }

    // Sending: called while the packet sender builds a bundle's packets.
    void checkWindowWarnThreshold(const Bundle& bundle);
    void reserveChannelFooters(Packet& packet) override;
    void writeChannelFooters(Packet& packet) override;
    SeqNum takeNextReliableSeq() override;
    SeqNum lastReliableSeq() const override { return seqMask(nextSeq_ - 1); }
    bool addResendTimer(SeqNum seq, Packet& packet, const ReliableSegment* begin, const ReliableSegment* end) override;

    // Acknowledgements from the peer; false rejects the carrying packet.
    bool handleAck(SeqNum seq);
    bool handleCumulativeAck(SeqNum endSeq);
    // Resends what is due, into bundle where it can ride along.
    void checkResendTimers(Bundle& bundle);

    // Receiving.
    AddToReceiveWindowResult addToReceiveWindow(const PacketPtr& packet, const Address& source, ReceivingStats* stats);
    bool validateUnreliableSeqNum(SeqNum seq);
    void onPacketReceived(int32_t bytes);
    bool hasAddress() const;

    // Lifecycle.
    void condemn();
    void setRemoteFailed();
    void setFilter(PacketFilterPtr filter);

    const PacketFilterPtr& filter() const { return filter_; }
    Traits traits() const { return traits_; }
    uint32_t windowSize() const { return windowSize_; }
    SeqNum outSeq() const { return outSeq_; }
    SeqNum nextSeq() const { return nextSeq_; }
    SeqNum oldestUnacked() const { return oldestUnacked_; }
    SeqNum latestAck() const { return latestAck_; }
    SeqNum inSeqAt() const { return inSeqAt_; }
    uint64_t roundTripTime() const { return roundTripTime_; }
    uint64_t lastReliableSendTime() const { return lastReliableSendTime_; }
    uint32_t sendWindowCapacity() const { return unackedPackets_.size(); }
    uint32_t receiveWindowCapacity() const { return receiveWindow_.size(); }
    int numBufferedReceives() const { return numBufferedReceives_; }
    const std::set<SeqNum>& unsentAcks() const { return unsentAcks_; }
    uint32_t channelTimestamp() const { return channelTimestamp_; }
    int indexedId() const { return indexedId_; }
    bool isCondemned() const { return isCondemned_; }
    bool isAnonymous() const { return isAnonymous_; }
    void isAnonymous(bool anonymous) { isAnonymous_ = anonymous; }
    bool sendsRegularly() const { return sendsRegularly_; }
    void sendsRegularly(bool regularly) { sendsRegularly_ = regularly; }
    bool peerSendsRegularly() const { return peerSendsRegularly_; }
    void peerSendsRegularly(bool regularly) { peerSendsRegularly_ = regularly; }
    SmartPointer<FragmentedBundle>& fragments() { return fragments_; }
    MonitoredPosition& irregularPosition() { return irregularPosition_; }
    MonitoredPosition& keepAlivePosition() { return keepAlivePosition_; }

protected:
    void onBeforeSend(Bundle& bundle) override;
    void doSend(Bundle& bundle) override;

private:
    PacketSender& sender();
    void setAddress(const Address& address);
    void sendUnackedPacket(UnackedPacket& record);
    bool resend(SeqNum seq, Bundle& bundle);
    void checkOverflowErrors();
    uint32_t overflowLimit() const;

    std::set<SeqNum> unsentAcks_;
    // Acknowledgements reserved in packets being built but not yet written.
    size_t acksReserved_ = 0;
    Traits traits_;
    uint32_t channelTimestamp_ = 0;
    int indexedId_ = 0;
    PacketFilterPtr filter_;
    uint32_t windowSize_;
    SeqNum outSeq_ = 0;
    SeqNum nextSeq_ = 0;
    SeqNum oldestUnacked_ = SEQ_NONE;
    uint64_t lastReliableSendTime_ = 0;
    uint64_t lastResendTime_ = 0;
    uint64_t roundTripTime_;
    uint64_t minResendPeriod_;
    SeqNum lastUnreliableSeq_ = SEQ_NONE;
    CircularArray<std::unique_ptr<UnackedPacket>> unackedPackets_;
    bool overflowWarned_ = false;
    SeqNum inSeqAt_ = 0;
    CircularArray<PacketPtr> receiveWindow_;
    int numBufferedReceives_ = 0;
    // The fragmented bundle being reassembled from this channel's packets.
    SmartPointer<FragmentedBundle> fragments_;
    SeqNum latestAck_ = SEQ_MASK;
    MonitoredPosition irregularPosition_;
    MonitoredPosition keepAlivePosition_;
    bool sendsRegularly_ = true;
    bool peerSendsRegularly_ = true;
    bool isCondemned_ = false;
    bool remoteFailed_ = false;
    bool isAnonymous_ = false;
    int numReliableBundlePackets_ = 0;
    int numResendCount_ = 0;
};

using UDPChannelPtr = SmartPointer<UDPChannel>;

} // namespace OV::Mercury
