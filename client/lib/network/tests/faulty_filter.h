#pragma once

// A packet filter that loses, duplicates and reorders packets on their way
// out or in, from a seeded generator, for the loss and soak tests.

#include <cstring>
#include <deque>
#include <random>

#include "network/packet_filter.h"
#include "network/packet_receiver.h"
#include "network/packet_sender.h"

namespace OV::Mercury::testing {

class FaultyFilter final : public PacketFilter {
public:
    struct Faults {
        double lossRatio = 0.0;
        double duplicateRatio = 0.0;
        // Held back until a later packet has passed.
        double reorderRatio = 0.0;
    };

    FaultyFilter(Faults onSend, Faults onReceive, uint32_t seed) : onSend_(onSend), onReceive_(onReceive), random_(seed)
    {
    }

    Reason send(PacketSender& sender, const Address& address, Packet* packet) override
    {
        if (chance(onSend_.lossRatio))
            return REASON_SUCCESS;
        if (chance(onSend_.reorderRatio)) {
            heldOut_.push_back(PacketPtr(packet));
            return REASON_SUCCESS;
        }
        Reason reason = sender.basicSendWithRetries(address, packet);
        if (chance(onSend_.duplicateRatio))
            sender.basicSendWithRetries(address, packet);
        while (!heldOut_.empty()) {
            sender.basicSendWithRetries(address, heldOut_.front().get());
            heldOut_.pop_front();
        }
        return reason;
    }

    Reason recv(PacketReceiver& receiver, const Address& address, PacketPtr packet, ReceivingStats* stats) override
    {
        if (chance(onReceive_.lossRatio))
            return REASON_SUCCESS;
        if (chance(onReceive_.reorderRatio)) {
            heldIn_.push_back(packet);
            return REASON_SUCCESS;
        }
        PacketPtr copy = chance(onReceive_.duplicateRatio) ? copyOf(*packet) : nullptr;
        Reason reason = receiver.processFilteredPacket(address, std::move(packet), stats);
        if (copy)
            receiver.processFilteredPacket(address, std::move(copy), stats);
        while (!heldIn_.empty()) {
            PacketPtr held = std::move(heldIn_.front());
            heldIn_.pop_front();
            receiver.processFilteredPacket(address, std::move(held), stats);
        }
        return reason;
    }

private:
    bool chance(double ratio) { return ratio > 0.0 && std::uniform_real_distribution<double>(0, 1)(random_) < ratio; }

    static PacketPtr copyOf(const Packet& packet)
    {
        PacketPtr copy(new Packet(packet.capacity));
        std::memcpy(copy->data(), packet.data(), static_cast<size_t>(packet.totalSize()));
        copy->msgEndOffset = packet.totalSize();
        return copy;
    }

    Faults onSend_;
    Faults onReceive_;
    std::mt19937 random_;
    std::deque<PacketPtr> heldOut_;
    std::deque<PacketPtr> heldIn_;
};

// Drops the n-th packet the filter receives, once.
class DropNthFilter final : public PacketFilter {
public:
    explicit DropNthFilter(int n) : n_(n) {}
    Reason recv(PacketReceiver& receiver, const Address& address, PacketPtr packet, ReceivingStats* stats) override
    {
        if (++received_ == n_)
            return REASON_SUCCESS;
        return receiver.processFilteredPacket(address, std::move(packet), stats);
    }

private:
    int n_;
    int received_ = 0;
};

} // namespace OV::Mercury::testing
