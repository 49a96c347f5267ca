#pragma once

#include <cstdint>

#include "network/block_cipher.h"
#include "network/packet_filter.h"

namespace OV::Mercury {

// Enciphers each packet whole with a block cipher, after a trailer of
// padding, a magic value and the count of bytes added, and undoes it on
// receipt (PACKET_ENCRYPTION.md). Its chained encrypt and decrypt also
// serve callers that encipher buffers outside any channel.
class EncryptionFilter final : public PacketFilter {
public:
    static constexpr uint32_t kMagic = 0xDEADBEEF;

    // cipher must not be null.
    static SmartPointer<EncryptionFilter> create(BlockCipherPtr cipher);

    // Enciphers length bytes (a multiple of the block size; anything else
    // is a fatal error) from source into a distinct destination. Returns
    // the length.
    int encrypt(const uint8_t* source, uint8_t* destination, int32_t length) const;
    // Deciphers length bytes; destination may be source. Returns the
    // length, or -1 (logged when asked) when it is not a multiple of the
    // block size.
    int decrypt(const uint8_t* source, uint8_t* destination, int32_t length, bool logErrors) const;

    Reason send(PacketSender& sender, const Address& address, Packet* packet) override;
    Reason recv(PacketReceiver& receiver, const Address& address, PacketPtr packet, ReceivingStats* stats) override;
    int maxSpareSize() const override;

    const BlockCipherPtr& cipher() const { return cipher_; }

private:
    explicit EncryptionFilter(BlockCipherPtr cipher) : cipher_(std::move(cipher)) {}
    bool isValid() const { return !cipher_->key().empty(); }

    BlockCipherPtr cipher_;
};

} // namespace OV::Mercury
