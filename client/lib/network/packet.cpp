#include "network/packet.h"

#include <algorithm>
#include <atomic>

#include "cstdmf/log.h"

namespace OV::Mercury {

namespace {

std::atomic<int32_t> livePackets{0};
std::atomic<int32_t> livePacketsHighWaterMark{0};

} // namespace

Packet::Packet(int32_t capacity) : capacity(std::clamp(capacity, 0, MAX_SIZE)), data_{}
{
    const int32_t live = ++livePackets;
    int32_t mark = livePacketsHighWaterMark.load();
    while (live > mark && !livePacketsHighWaterMark.compare_exchange_weak(mark, live)) {
    }
}

Packet::~Packet()
{
    --livePackets;
}

int32_t Packet::liveCount()
{
    return livePackets.load();
}

int32_t Packet::liveHighWaterMark()
{
    return livePacketsHighWaterMark.load();
}

uint16_t Packet::flags() const
{
    return loadLittleEndian<uint16_t>(data_);
}

void Packet::setFlags(uint16_t flags)
{
    storeLittleEndian(data_, flags);
}

void Packet::reserveFooter(int32_t size, uint16_t flag)
{
    enableFlags(flag);
    footerSize += size;
}

void Packet::packAcks(const SeqNum* ascending, uint8_t count)
{
    packFooter(count);
    for (uint8_t i = 0; i < count; ++i)
        packFooter(ascending[i]);
    numAcks = count;
}

uint32_t Packet::computeChecksum(int32_t checksumOffset) const
{
    uint32_t sum = 0;
    for (int32_t word = 0; word < checksumOffset; word += 4) {
        uint8_t bytes[4] = {};
        std::memcpy(bytes, data_ + word, static_cast<size_t>(std::min(4, checksumOffset - word)));
        sum ^= loadLittleEndian<uint32_t>(bytes);
    }
    return sum;
}

bool Packet::validateChecksum()
{
    if (!hasFlags(FLAG_HAS_CHECKSUM))
        return true;
    if (!stripFooter(checksum)) {
        OV_LOGF(Logging::Level::Info, "Network",
                "Packet::validateChecksum: Packet too short (%d bytes) for checksum!\n", totalSize());
        return false;
    }
    std::memset(data_ + msgEndOffset, 0, sizeof checksum);
    const uint32_t computed = computeChecksum(msgEndOffset);
    if (computed == checksum)
        return true;
    OV_LOGF(Logging::Level::Error, "Network",
            "Packet::validateChecksum: Packet (flags %hx, size %d) failed checksum (wanted %08x, got %08x)\n", flags(),
            totalSize(), computed, checksum);
    return false;
}

bool Packet::stripChannelTimestamp()
{
    if (!hasFlags(FLAG_HAS_CHANNEL_TIMESTAMP))
        return true;
    if (!stripFooter(channelTimestamp)) {
        OV_LOGF(Logging::Level::Info, "Network",
                "Packet::stripChannelTimestamp: Packet too short (%d bytes) for channel timestamp!\n", totalSize());
        return false;
    }
    return true;
}

bool Packet::stripFragInfo()
{
    const int32_t left = msgEndOffset - HEADER_SIZE;
    if (left < 8) {
        OV_LOGF(Logging::Level::Info, "Network",
                "Packet::stripFragInfo: Not enough footers for fragment spec (have %d bytes but need %zu)\n", left,
                size_t(8));
        return false;
    }
    stripFooter(fragEnd);
    stripFooter(fragBegin);
    const auto count = static_cast<int32_t>(fragEnd - fragBegin + 1);
    if (count < 2) {
        OV_LOGF(Logging::Level::Info, "Network", "Packet::stripFragInfo: Illegal fragment count (%d)\n", count);
        return false;
    }
    if (seq < fragBegin || seq > fragEnd) {
        OV_LOGF(Logging::Level::Info, "Network",
                "Packet::stripFragInfo: Fragment range [#%u,#%u] does not include packet's sequence #%u\n", fragBegin,
                fragEnd, seq);
        return false;
    }
    return true;
}

bool Packet::processPiggybackPackets(PacketVisitor& visitor)
{
    if (!hasFlags(FLAG_HAS_PIGGYBACKS))
        return true;
    for (;;) {
        int16_t length = 0;
        if (!stripFooter(length)) {
            OV_LOGF(Logging::Level::Info, "Network",
                    "Packet::processPiggybackPackets: Not enough data for piggyback length (%d bytes left)\n",
                    msgEndOffset - HEADER_SIZE);
            return false;
        }
        const bool isLast = length < 0;
        // Widened before inverting: ~(-32768) fits in 32 bits, not in 16.
        const int32_t size = isLast ? ~static_cast<int32_t>(length) : length;
        const int32_t left = msgEndOffset - HEADER_SIZE;
        if (left < size) {
            OV_LOGF(Logging::Level::Info, "Network",
                    "Packet::processPiggybackPackets: Packet too small to contain piggyback message of length %d "
                    "(only %d bytes remaining)\n",
                    size, left);
            return false;
        }
        msgEndOffset -= size;
        PacketPtr piggyback(new Packet(capacity));
        std::memcpy(piggyback->data_, data_ + msgEndOffset, static_cast<size_t>(size));
        piggyback->msgEndOffset = size;
        piggyback->isPiggyback = true;
        if (!visitor.onPacket(piggyback))
            return false;
        if (isLast)
            return true;
    }
}

} // namespace OV::Mercury
