#pragma once

#include <map>
#include <optional>

#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/fragmented_bundle.h"
#include "network/input_notification_handler.h"
#include "network/packet.h"
#include "network/reason.h"
#include "network/receiving_stats.h"

namespace OV {
class Endpoint;
}

namespace OV::Mercury {

class NetworkInterface;
class UDPChannel;

// Told the address whenever a peer refuses our packets or cannot be reached.
class INoSuchPort {
public:
    virtual ~INoSuchPort() = default;
    virtual void onNoSuchPort(const Address& address) = 0;
};

// Reads the datagrams of one UDP socket and takes each through its
// channel's filter, the incoming checks, the channel's receive window and
// fragment reassembly to the bundle processor. It also turns socket errors
// into reason codes, keeps the receive statistics, and sweeps fragmented
// bundles that never completed.
class PacketReceiver final : public InputNotificationHandler, public TimerHandler {
public:
    static constexpr int64_t kClearFragmentsPeriodMicros = 10000000;

    PacketReceiver(Endpoint& socket, NetworkInterface& networkInterface);
    PacketReceiver(const PacketReceiver&) = delete;
    PacketReceiver& operator=(const PacketReceiver&) = delete;
    ~PacketReceiver() override;

    // Reads until the socket has nothing left.
    int handleInputNotification(int fd) override;
    // Takes the socket's queued errors (refusals among them).
    bool handleErrorNotification(int fd) override;

    // Routes one datagram to its channel's filter, or straight on.
    Reason processPacket(const Address& source, PacketPtr packet, ReceivingStats* stats);
    // The checks of a packet whose filter is undone: footers, channel,
    // acknowledgements, reliability and order.
    Reason processFilteredPacket(const Address& source, PacketPtr packet, ReceivingStats* stats);
    // A packet whose turn has come: dispatched, or kept until its
    // fragmented bundle is complete.
    Reason processOrderedPacket(const Address& source, PacketPtr packet, UDPChannel* channel, ReceivingStats* stats);

    void setNoSuchPortHandler(INoSuchPort* handler) { noSuchPortHandler_ = handler; }
    NetworkInterface& networkInterface() const { return networkInterface_; }
    ReceivingStats& stats() { return stats_; }
    size_t numFragmentedBundles() const { return fragmentedBundles_.size(); }

private:
    struct FragmentKey {
        SeqNum first;
        Address source;
        friend bool operator<(const FragmentKey& a, const FragmentKey& b)
        {
            if (a.first != b.first)
                return a.first < b.first;
            return a.source < b.source;
        }
    };

    void handleTimeout(TimerHandle handle, void* arg) override;
    // The stages of processFilteredPacket, in order.
    std::optional<Reason> checkPacketHeader(const Address& source, Packet& packet, ReceivingStats* stats);
    std::optional<Reason> stripPacketFooters(const Address& source, Packet& packet, ReceivingStats* stats);
    std::optional<Reason> findPacketChannel(const Address& source, const Packet& packet, UDPChannel*& channel);
    std::optional<Reason> processAcks(const Address& source, Packet& packet, UDPChannel* channel,
                                      ReceivingStats* stats);
    std::optional<Reason> checkPacketOrder(const Address& source, const PacketPtr& packet, UDPChannel* channel,
                                           ReceivingStats* stats, bool& acknowledgeAtOnce);
    Reason processPacketChain(const Address& source, PacketPtr packet, UDPChannel* channel, ReceivingStats* stats,
                              bool acknowledgeAtOnce);
    bool readAndProcessPacket(Address& source, bool expectingPacket);
    void checkSocketErrors(int length, bool expectingPacket, const Address& source);
    void onRefusal(const Address& address);
    void onConnectionRefusedTo(const Address& address);
    void clearStaleFragmentedBundles();
    void reportError(Reason reason, const Address& address);

    Endpoint& socket_;
    NetworkInterface& networkInterface_;
    PacketPtr nextPacket_;
    ReceivingStats stats_;
    TimerHandle statsTimer_;
    std::map<FragmentKey, FragmentedBundlePtr> fragmentedBundles_;
    TimerHandle clearFragmentedBundlesTimer_;
    INoSuchPort* noSuchPortHandler_ = nullptr;
};

} // namespace OV::Mercury
