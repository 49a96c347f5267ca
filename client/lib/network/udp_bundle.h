#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "network/bundle.h"
#include "network/packet.h"

namespace OV::Mercury {

// The start and length of a reliable message's bytes in one packet; a null
// start with length 0 marks a packet boundary.
struct ReliableSegment {
    const uint8_t* start = nullptr;
    uint16_t length = 0;
    bool isRequest = false;

    bool isBoundary() const { return start == nullptr && length == 0; }
};

// The reliable content of an older packet, resent inside a new one.
struct Piggyback {
    PacketPtr packet;
    uint16_t flags = 0;
    SeqNum seq = SEQ_NONE;
    // The piggyback's size less its 2-byte length field.
    uint16_t length = 0;
    std::vector<ReliableSegment> segments;
};

// What a UDP channel adds while a bundle builds its packets: its footers,
// its reliable numbering and the record of reliable packets for resending.
class PacketChannelSteps {
public:
    virtual ~PacketChannelSteps() = default;
    virtual bool isExternal() const = 0;
    virtual void reserveChannelFooters(Packet& packet) = 0;
    virtual void writeChannelFooters(Packet& packet) = 0;
    // The next reliable sequence number, which then advances.
    virtual SeqNum takeNextReliableSeq() = 0;
    virtual SeqNum lastReliableSeq() const = 0;
    // False: this packet and the ones after it are not transmitted now.
    virtual bool addResendTimer(SeqNum seq, Packet& packet, const ReliableSegment* begin,
                                const ReliableSegment* end) = 0;
};

// A bundle laid out over a chain of packets, written in place.
class UDPBundle final : public Bundle {
public:
    explicit UDPBundle(uint8_t filterSpareRoom = 0, Channel* channel = nullptr,
                       int32_t packetSize = DEFAULT_PACKET_SIZE);
    ~UDPBundle() override;

    void* reserve(int32_t nBytes) override;
    int32_t size() const override;
    void addBlob(const void* data, int32_t nBytes) override;
    void startMessage(const InterfaceElement& element, Reliability reliability = RELIABLE_DRIVER) override;
    void startRequest(const InterfaceElement& element, ReplyMessageHandler* handler, void* arg = nullptr,
                      int32_t timeoutMicros = DEFAULT_REQUEST_TIMEOUT,
                      Reliability reliability = RELIABLE_DRIVER) override;
    void startReply(int32_t replyId, Reliability reliability = RELIABLE_DRIVER) override;
    void clear(bool isNew = false) override;
    int32_t lastUnitFreeBytes() const override;
    int32_t unitCount() const override;
    int32_t currentHeaderSize() const override;

    // Resends an older packet's reliable content inside this bundle; false
    // when it holds part of a request or does not fit the current packet.
    bool addPiggyback(SeqNum seq, const std::vector<ReliableSegment>& segments, Packet* packet);

    // Sets the flags and writes the footers of every packet (PACKETS.md),
    // numbering them from the channel or from offChannelSeq. Returns the first
    // packet that must not be transmitted now, or null.
    Packet* preparePackets(PacketChannelSteps* channel, SeqNum& offChannelSeq, uint64_t now);

    // Makes the bundle's packets reliable though it holds no reliable
    // message (a keep-alive).
    void markReliable() { isReliable_ = true; }

    Packet* firstPacket() const { return firstPacket_.get(); }
    Packet* currentPacket() const { return currentPacket_; }
    bool isReliable() const { return isReliable_; }
    int32_t numReliableMessages() const { return numReliableMessages_; }
    const std::vector<ReliableSegment>& reliableSegments() const { return reliableSegments_; }
    const std::vector<Piggyback>& piggybacks() const { return piggybacks_; }

private:
    void doFinalise() override;
    void closeMessage();
    uint8_t* newMessage(int32_t extra);
    void startNewPacket();
    void moveToNewPacket();
    int32_t freeSpace(const Packet& packet) const;
    void recordReliableSegment();
    bool isOnExternalChannel() const;
    void writePiggybacks(Packet& packet);

    PacketPtr firstPacket_;
    Packet* currentPacket_ = nullptr;
    bool isReliable_ = false;
    uint8_t filterSpareRoom_;
    std::vector<ReliableSegment> reliableSegments_;
    size_t segmentCursor_ = 0;
    std::vector<Piggyback> piggybacks_;

    // The open message.
    InterfaceElement element_;
    int32_t bodyLength_ = 0;
    int32_t extraHeaderBytes_ = 0;
    uint8_t* messageId_ = nullptr;
    uint16_t countingOffset_ = Packet::HEADER_SIZE;
    bool messageIsReliable_ = false;
    bool messageIsRequest_ = false;
    int32_t numReliableMessages_ = 0;
};

} // namespace OV::Mercury
