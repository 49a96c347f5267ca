#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/packet.h"

namespace OV::Mercury {

class EventDispatcher;
class OnceOffSender;
class PacketSender;

// A reliable packet sent to an address without a channel, resent by its
// timer until the peer acknowledges its sequence number.
class OnceOffPacket final : public TimerHandler {
public:
    OnceOffPacket(const Address& address, SeqNum seq, Packet* packet, OnceOffSender& sender)
        : address_(address), seq_(seq), packet_(packet), sender_(sender)
    {
    }
    ~OnceOffPacket() override { timer_.cancel(); }

    const Address& address() const { return address_; }
    SeqNum seq() const { return seq_; }
    Packet* packet() const { return packet_.get(); }
    int retries() const { return retries_; }
    void setTimer(TimerHandle timer) { timer_ = std::move(timer); }
    void cancelTimer() { timer_.cancel(); }

private:
    friend class OnceOffSender;

    void handleTimeout(TimerHandle handle, void* packetSender) override;

    Address address_;
    SeqNum seq_;
    PacketPtr packet_;
    OnceOffSender& sender_;
    TimerHandle timer_;
    int retries_ = 0;
};

// Reliability for packets sent on no channel: each one is resent every
// resend period until it is acknowledged or has been resent maxRetries
// times, when it is given up without a report.
class OnceOffSender {
public:
    static constexpr int kDefaultMaxRetries = 50;
    static constexpr int kDefaultResendPeriodMicros = 200000;

    explicit OnceOffSender(int maxRetries = kDefaultMaxRetries, int resendPeriodMicros = kDefaultResendPeriodMicros)
        : maxRetries_(maxRetries), resendPeriodMicros_(resendPeriodMicros)
    {
    }
    OnceOffSender(const OnceOffSender&) = delete;
    OnceOffSender& operator=(const OnceOffSender&) = delete;
    ~OnceOffSender();

    void addOnceOffResendTimer(const Address& address, SeqNum seq, Packet* packet, PacketSender& packetSender,
                               EventDispatcher& dispatcher);
    void delOnceOffResendTimer(const Address& address, SeqNum seq);
    void expireOnceOffResendTimer(OnceOffPacket& entry, PacketSender& packetSender);

    bool hasUnackedPackets() const { return !pending_.empty(); }
    size_t numPending() const { return pending_.size(); }

private:
    struct Key {
        SeqNum seq;
        Address address;
        friend bool operator<(const Key& a, const Key& b)
        {
            if (a.seq != b.seq)
                return a.seq < b.seq;
            return a.address < b.address;
        }
    };

    std::map<Key, std::unique_ptr<OnceOffPacket>> pending_;
    int maxRetries_;
    int resendPeriodMicros_;
};

} // namespace OV::Mercury
