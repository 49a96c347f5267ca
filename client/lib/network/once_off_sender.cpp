#include "network/once_off_sender.h"

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/event_dispatcher.h"
#include "network/packet_sender.h"

namespace OV::Mercury {

void OnceOffPacket::handleTimeout(TimerHandle, void* packetSender)
{
    sender_.expireOnceOffResendTimer(*this, *static_cast<PacketSender*>(packetSender));
}

OnceOffSender::~OnceOffSender()
{
    for (auto& [key, entry] : pending_)
        entry->cancelTimer();
    pending_.clear();
}

void OnceOffSender::addOnceOffResendTimer(const Address& address, SeqNum seq, Packet* packet,
                                          PacketSender& packetSender, EventDispatcher& dispatcher)
{
    const auto [it, inserted] =
        pending_.try_emplace(Key{seq, address}, std::make_unique<OnceOffPacket>(address, seq, packet, *this));
    if (!inserted)
        return;
    it->second->setTimer(dispatcher.addTimer(resendPeriodMicros_, it->second.get(), &packetSender, "OnceOffPacket"));
}

void OnceOffSender::delOnceOffResendTimer(const Address& address, SeqNum seq)
{
    const auto it = pending_.find(Key{seq, address});
    if (it == pending_.end()) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "OnceOffSender::delOnceOffResendTimer( %s ): Called for #%u that we no longer have (usually ok)\n",
                address.c_str(), seq);
        return;
    }
    it->second->cancelTimer();
    pending_.erase(it);
}

void OnceOffSender::expireOnceOffResendTimer(OnceOffPacket& entry, PacketSender& packetSender)
{
    const auto it = pending_.find(Key{entry.seq(), entry.address()});
    if (it == pending_.end() || it->second.get() != &entry)
        CRITICAL_MSG("OnceOffReceiver::expireOnceOffResendTimer( %s ): Called for #%u that we haven't got!\n",
                     entry.address().c_str(), entry.seq());

    if (++entry.retries_ > maxRetries_) {
        OV_LOGF(Logging::Level::Debug, nullptr,
                "OnceOffReceiver::expOnceOffResendTimer( %s ): Discarding #%u after %d retries\n",
                entry.address().c_str(), entry.seq(), maxRetries_);
        // Inside the entry's own timer call: the time queue touches neither
        // handler nor entry once the timer is cancelled.
        entry.cancelTimer();
        pending_.erase(it);
        return;
    }
    if (packetSender.rescheduleSend(entry.address(), entry.packet(), nullptr))
        return;
    packetSender.sendPacket(entry.address(), entry.packet(), nullptr, true);
}

} // namespace OV::Mercury
