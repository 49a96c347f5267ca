#pragma once

#include <cstdint>
#include <cstring>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "network/sequence_number.h"

namespace OV::Mercury {

class Packet;
using PacketPtr = SmartPointer<Packet>;

class PacketVisitor {
public:
    virtual ~PacketVisitor() = default;
    // False stops the walk.
    virtual bool onPacket(PacketPtr packet) = 0;
};

// One UDP datagram of the transport: a 16-bit flags field, the message bytes
// of a bundle, then the footers the flags announce. PACKETS.md describes the
// layout. Writers fill it from the front and reserve footers that are written
// from the end backwards; readers strip footers from the end.
class Packet : public SafeReferenceCountBase<> {
public:
    enum Flags : uint16_t {
        FLAG_HAS_REQUESTS = 0x0001,
        FLAG_HAS_PIGGYBACKS = 0x0002,
        FLAG_HAS_ACKS = 0x0004,
        FLAG_ON_CHANNEL = 0x0008,
        FLAG_IS_RELIABLE = 0x0010,
        FLAG_IS_FRAGMENT = 0x0020,
        FLAG_HAS_SEQUENCE_NUMBER = 0x0040,
        FLAG_INDEXED_CHANNEL = 0x0080,
        FLAG_HAS_CHECKSUM = 0x0100,
        FLAG_CREATE_CHANNEL = 0x0200,
        FLAG_HAS_CUMULATIVE_ACK = 0x0400,
        FLAG_HAS_CHANNEL_TIMESTAMP = 0x0800,
        FLAG_HAS_LAST_RELIABLE_SEQ = 0x1000,
        FLAG_HAS_INTERFACE_ID = 0x2000,
    };
    // Bits no sender may set; a packet with either is refused.
    static constexpr uint16_t kUndefinedFlags = 0xC000;

    static constexpr int32_t MAX_SIZE = 1472;
    static constexpr int32_t HEADER_SIZE = 2;
    // IP and UDP headers counted with each datagram.
    static constexpr int32_t UDP_OVERHEAD = 28;
    // Kept free in every packet for footers the sender adds late.
    static constexpr int32_t FOOTER_HEADROOM = 37;
    static constexpr int32_t MIN_SIZE = 3;

    explicit Packet(int32_t capacity = MAX_SIZE);
    ~Packet() override;
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    static int32_t liveCount();
    static int32_t liveHighWaterMark();

    uint16_t flags() const;
    void setFlags(uint16_t flags);
    void enableFlags(uint16_t mask) { setFlags(static_cast<uint16_t>(flags() | mask)); }
    bool hasFlags(uint16_t mask) const { return (flags() & mask) == mask; }
    // False when a bit no sender may set is set.
    bool hasValidFlags() const { return (flags() & kUndefinedFlags) == 0; }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    int32_t totalSize() const { return msgEndOffset + footerSize; }
    int32_t msgEnd() const { return msgEndOffset; }
    // Bytes the writer may still add: capacity less the filter's room, the
    // message bytes and the footers reserved so far.
    int32_t freeSpace() const { return capacity - filterSpareRoom - msgEndOffset - footerSize; }

    // Writer side. reserveFooter counts a footer towards the packet's size;
    // once every footer is reserved, beginFooters moves the message end to
    // the packet's end and the pack calls then write backwards from there.
    void reserveFooter(int32_t size, uint16_t flag);
    void beginFooters() { msgEndOffset += footerSize; }
    template <class T>
    void packFooter(T value)
    {
        msgEndOffset -= static_cast<int32_t>(sizeof(T));
        storeLittleEndian(data_ + msgEndOffset, value);
    }
    // Acknowledgements in ascending order: the datagram then holds the
    // largest first and the count byte last.
    void packAcks(const SeqNum* ascending, uint8_t count);
    // XOR of the little-endian words in front of the checksum field, the last
    // one completed with zeros; the field itself reads as zero.
    uint32_t computeChecksum(int32_t checksumOffset) const;

    // Reader side: each strip takes a footer off the end of the message
    // bytes; false when fewer bytes than it needs lie after the flags.
    template <class T>
    bool stripFooter(T& value)
    {
        if (msgEndOffset - HEADER_SIZE < static_cast<int32_t>(sizeof(T)))
            return false;
        msgEndOffset -= static_cast<int32_t>(sizeof(T));
        footerSize += static_cast<int32_t>(sizeof(T));
        value = loadLittleEndian<T>(data_ + msgEndOffset);
        return true;
    }
    bool validateChecksum();
    bool stripChannelTimestamp();
    bool stripFragInfo();
    bool processPiggybackPackets(PacketVisitor& visitor);

    template <class T>
    static void storeLittleEndian(uint8_t* at, T value)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            at[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    }
    template <class T>
    static T loadLittleEndian(const uint8_t* at)
    {
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(at[i]) << (8 * i);
        return static_cast<T>(value);
    }

    uint64_t preparedTime = 0;
    uint64_t firstSentTime = 0;
    uint16_t numPiggybackPackets = 0;
    uint16_t piggybackBytes = 0;
    PacketPtr next;
    int32_t msgEndOffset = 0;
    int32_t footerSize = 0;
    int32_t filterSpareRoom = 0;
    uint16_t firstRequestOffset = 0;
    // The next-request-offset field of the last request written (writer only).
    uint8_t* lastNextRequestOffset = nullptr;
    uint8_t numAcks = 0;
    const uint8_t* piggybackRegion = nullptr;
    int32_t piggybackRegionLength = 0;
    SeqNum seq = SEQ_NONE;
    SeqNum lastReliableSeq = SEQ_NONE;
    uint32_t channelId = 0;
    uint16_t interfaceId = 0;
    uint32_t channelVersion = 0;
    SeqNum fragBegin = SEQ_NONE;
    SeqNum fragEnd = SEQ_NONE;
    bool isPiggyback = false;
    uint32_t channelTimestamp = 0;
    uint32_t checksum = 0;
    int32_t capacity;

private:
    uint8_t data_[MAX_SIZE];
};

} // namespace OV::Mercury
