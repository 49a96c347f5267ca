#pragma once

#include <memory>
#include <string>

class BinaryIStream;
class BinaryOStream;

namespace OV::Mercury {

// Enciphers the log-on parameters with the login server's RSA public key:
// the input is cut into chunks of at most k - 42 bytes (k the modulus size),
// each enciphered with OAEP padding into exactly k bytes.
class PublicKeyCipher {
public:
    static std::unique_ptr<PublicKeyCipher> create(bool isPrivate = false);

    virtual ~PublicKeyCipher() = default;

    // Reads a PEM key: a "PUBLIC KEY" (SubjectPublicKeyInfo), or any private
    // key for a private cipher. Any previous key is dropped first.
    virtual bool readKey(const std::string& pemText) = 0;
    // The number of bytes written, 0 for an empty input, -1 on failure.
    virtual int encryptStream(BinaryIStream& in, BinaryOStream& out) = 0;
    // The output's size afterwards, or -1. Needs a private key.
    virtual int decrypt(BinaryIStream& in, BinaryOStream& out) = 0;

    // The public part of the key as PEM "PUBLIC KEY" text.
    const std::string& keyText() const { return keyText_; }
    bool isPrivate() const { return isPrivate_; }
    bool hasKey() const { return hasKey_; }

protected:
    explicit PublicKeyCipher(bool isPrivate) : isPrivate_(isPrivate) {}

    std::string keyText_;
    bool isPrivate_;
    bool hasKey_ = false;
};

} // namespace OV::Mercury
