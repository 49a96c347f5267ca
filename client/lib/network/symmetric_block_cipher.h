#pragma once

#include <memory>
#include <string>

#include "network/block_cipher.h"

namespace OV::Mercury {

// Blowfish with an 8-byte block, keyed with a fresh random 16-byte session
// key or with a known key of 4 to 56 bytes.
//
// OpenSSL 3 keeps Blowfish in its legacy provider. The cipher loads that
// provider into a library context of its own; where the provider cannot be
// loaded, or the random source fails, no cipher is made (create answers
// null with an error line) rather than one that would not protect anything.
class SymmetricBlockCipher final : public BlockCipher {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kSessionKeySize = 16;
    static constexpr size_t kMinKeySize = 4;
    static constexpr size_t kMaxKeySize = 56;

    // Fills a buffer with random bytes; 1 on success, as RAND_bytes.
    using RandomSource = int (*)(unsigned char* buffer, int size);

    // A cipher with a random session key, or null when none can be made.
    static SmartPointer<SymmetricBlockCipher> create();
    // A cipher with a copy of key, or null when its size is out of range or
    // Blowfish is unavailable.
    static SmartPointer<SymmetricBlockCipher> create(const std::string& key);

    // Replaces the random source (null: OpenSSL's); returns the previous one.
    static RandomSource setRandomSource(RandomSource source);

    ~SymmetricBlockCipher() override;

    bool encryptBlock(const uint8_t* in, uint8_t* out) const override;
    bool decryptBlock(const uint8_t* in, uint8_t* out) const override;
    const std::string& key() const override;
    size_t blockSize() const override { return kBlockSize; }

private:
    class Impl;
    explicit SymmetricBlockCipher(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

} // namespace OV::Mercury
