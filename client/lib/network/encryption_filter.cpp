#include "network/encryption_filter.h"

#include <cstring>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/network_interface.h"
#include "network/packet_receiver.h"
#include "network/packet_sender.h"
#include "network/receiving_stats.h"

namespace OV::Mercury {

namespace {

// The magic value and the count byte.
constexpr int32_t kTrailerSize = 5;

void xorBlock(uint8_t* into, const uint8_t* with, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        into[i] ^= with[i];
}

Reason drop(ReceivingStats* stats)
{
    if (stats != nullptr)
        (*stats)[ReceivingStats::CORRUPTED_PACKETS_RECEIVED].add(1);
    return REASON_CORRUPTED_PACKET;
}

} // namespace

SmartPointer<EncryptionFilter> EncryptionFilter::create(BlockCipherPtr cipher)
{
    return SmartPointer<EncryptionFilter>(new EncryptionFilter(std::move(cipher)));
}

int EncryptionFilter::maxSpareSize() const
{
    return static_cast<int>(cipher_->blockSize()) + 4;
}

int EncryptionFilter::encrypt(const uint8_t* source, uint8_t* destination, int32_t length) const
{
    const size_t blockSize = cipher_->blockSize();
    if (length < 0 || static_cast<size_t>(length) % blockSize != 0)
        CRITICAL_MSG("EncryptionFilter::encrypt: Input length (%d) is not a multiple of block size (%zu)\n", length,
                     blockSize);
    // Each block is chained to the previous plain block, not to the
    // previous cipher block; the first block stands alone.
    for (size_t offset = 0; offset < static_cast<size_t>(length); offset += blockSize) {
        std::memcpy(destination + offset, source + offset, blockSize);
        if (offset > 0)
            xorBlock(destination + offset, source + offset - blockSize, blockSize);
        if (!cipher_->encryptBlock(destination + offset, destination + offset)) {
            // Never hand back bytes that were not enciphered.
            std::memset(destination, 0, static_cast<size_t>(length));
            return -1;
        }
    }
    return length;
}

int EncryptionFilter::decrypt(const uint8_t* source, uint8_t* destination, int32_t length, bool logErrors) const
{
    const size_t blockSize = cipher_->blockSize();
    if (length < 0 || static_cast<size_t>(length) % blockSize != 0) {
        if (logErrors)
            OV_LOGF(Logging::Level::Info, nullptr,
                    "EncryptionFilter::decrypt: Input stream size (%d) is not a multiple of the block size (%zu)\n",
                    length, blockSize);
        return -1;
    }
    for (size_t offset = 0; offset < static_cast<size_t>(length); offset += blockSize) {
        // Block i of the source is read before block i of the destination
        // is written, so both may be one buffer.
        if (!cipher_->decryptBlock(source + offset, destination + offset))
            return -1;
        if (offset > 0)
            xorBlock(destination + offset, destination + offset - blockSize, blockSize);
    }
    return length;
}

Reason EncryptionFilter::send(PacketSender& sender, const Address& address, Packet* packet)
{
    if (!isValid()) {
        OV_LOGF(Logging::Level::Info, nullptr, "EncryptionFilter::send: Dropping packet to %s due to invalid filter\n",
                address.c_str());
        return REASON_GENERAL_NETWORK;
    }
    const auto blockSize = static_cast<int32_t>(cipher_->blockSize());
    const int32_t plainLength = packet->totalSize();
    const int32_t padding = (blockSize - (plainLength + kTrailerSize) % blockSize) % blockSize;
    const int32_t wastage = padding + 1;
    const int32_t length = plainLength + 4 + wastage;
    // The trailer goes into the room the bundle kept free; a packet built
    // without that room must not have it written past its buffer.
    if (length > Packet::MAX_SIZE) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "EncryptionFilter::send: Dropping packet to %s: %d bytes leave no room for the trailer\n",
                address.c_str(), plainLength);
        return REASON_MESSAGE_TOO_LONG;
    }
    uint8_t* plain = packet->data();
    plain[length - 1] = static_cast<uint8_t>(wastage);
    Packet::storeLittleEndian(plain + length - kTrailerSize, kMagic);

    PacketPtr enciphered(new Packet(packet->capacity));
    enciphered->msgEndOffset = length;
    if (encrypt(plain, enciphered->data(), length) != length)
        return REASON_GENERAL_NETWORK;
    return sender.basicSendWithRetries(address, enciphered.get());
}

Reason EncryptionFilter::recv(PacketReceiver& receiver, const Address& address, PacketPtr packet, ReceivingStats* stats)
{
    const bool verbose = receiver.networkInterface().verbosityLevel() > 0;
    if (!isValid()) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, nullptr,
                    "EncryptionFilter::recv: Dropping packet from %s due to invalid filter\n", address.c_str());
        return REASON_GENERAL_NETWORK;
    }
    const int32_t length = packet->totalSize();
    if (decrypt(packet->data(), packet->data(), length, verbose) == -1)
        return drop(stats);
    if (length < kTrailerSize)
        return drop(stats);
    const auto magic = Packet::loadLittleEndian<uint32_t>(packet->data() + length - kTrailerSize);
    if (magic != kMagic) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, nullptr,
                    "EncryptionFilter::recv: Dropping packet with invalid magic 0x%x (expected 0x%x)\n", magic, kMagic);
        return drop(stats);
    }
    const int32_t wastage = packet->data()[length - 1];
    if (wastage > static_cast<int32_t>(cipher_->blockSize()) || wastage + 4 > length) {
        if (verbose)
            OV_LOGF(Logging::Level::Info, nullptr,
                    "EncryptionFilter::recv: Dropping packet from %s due to illegal wastage count (%d)\n",
                    address.c_str(), wastage);
        return drop(stats);
    }
    packet->msgEndOffset -= wastage + 4;
    return receiver.processFilteredPacket(address, std::move(packet), stats);
}

} // namespace OV::Mercury
