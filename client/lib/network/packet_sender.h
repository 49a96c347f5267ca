#pragma once

#include <set>

#include "network/address.h"
#include "network/packet.h"
#include "network/reason.h"

namespace OV {
class Endpoint;
}

namespace OV::Mercury {

class EventDispatcher;
class NetworkInterface;
class OnceOffSender;
class PacketLossParameters;
class RescheduledSender;
class SendingStats;
class UDPBundle;
class UDPChannel;

// The last step of a network interface's send path: has a bundle build its
// packets, applies the artificial loss and latency, starts the resends of
// reliable packets sent on no channel, and writes each packet through the
// channel's filter to the socket.
class PacketSender {
public:
    PacketSender(Endpoint& socket, NetworkInterface& networkInterface, EventDispatcher& dispatcher,
                 OnceOffSender& onceOffSender, SendingStats& stats, PacketLossParameters& lossParameters);
    PacketSender(const PacketSender&) = delete;
    PacketSender& operator=(const PacketSender&) = delete;
    ~PacketSender();

    // Sends a whole bundle to address, on channel or on none.
    void send(const Address& address, UDPBundle& bundle, UDPChannel* channel);
    // Sends one packet of a bundle, or a recorded packet again (resend).
    void sendPacket(const Address& address, Packet* packet, UDPChannel* channel, bool resend);
    // What sendPacket does before the packet is written: counts, once-off
    // resends, artificial loss and latency. False when nothing is to be
    // written now.
    bool prepareSend(const Address& address, Packet* packet, UDPChannel* channel, bool resend);
    // True when artificial loss dropped the packet or latency delayed it.
    bool rescheduleSend(const Address& address, Packet* packet, UDPChannel* channel);
    Reason transmitPacket(const Address& address, Packet* packet, UDPChannel* channel);
    Reason basicSendWithRetries(const Address& address, Packet* packet);
    Reason basicSendSingleTry(const Address& address, Packet* packet);

    // Ends the delayed sends still waiting; the interface does this before
    // it takes itself apart.
    void cancelDelayedSends();

    Endpoint& socket() const { return socket_; }
    SeqNum offChannelSeq() const { return offChannelSeq_; }

private:
    friend class RescheduledSender;

    // The most packets written in one system call.
    static constexpr size_t kMaxTogether = 64;

    void countTraffic(const Address& address, const Packet& packet);
    // Writes up to kMaxTogether packets of one bundle to the socket in one call; those the call
    // did not take go one by one, through the retries and error reports.
    void transmitTogether(const Address& address, Packet* const* packets, size_t count);
    // Tries the packet again after its failed try number attempt, while that
    // failure allows another try.
    Reason retryAfter(const Address& address, Packet* packet, int attempt, Reason reason);
    // Counts and reports a try that sent `sent` bytes (-1: none) with the
    // socket error `error`; answers the failure's reason.
    Reason countFailedSend(const Address& address, const Packet& packet, int sent, int error);

    Endpoint& socket_;
    NetworkInterface& networkInterface_;
    EventDispatcher& dispatcher_;
    OnceOffSender& onceOffSender_;
    SendingStats& stats_;
    SeqNum offChannelSeq_ = 1;
    PacketLossParameters& lossParameters_;
    std::set<RescheduledSender*> delayedSends_;
};

} // namespace OV::Mercury
