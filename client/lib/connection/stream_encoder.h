#pragma once

#include <memory>
#include <string>

class BinaryIStream;
class BinaryOStream;

namespace OV {

namespace Mercury {
class PublicKeyCipher;
}

// Enciphers the log-on parameters for the LoginApp.
class StreamEncoder {
public:
    virtual ~StreamEncoder() = default;
    virtual bool encrypt(BinaryIStream& source, BinaryOStream& destination) = 0;
    virtual bool decrypt(BinaryIStream& source, BinaryOStream& destination) = 0;
};

// RSA with OAEP padding under the LoginApp's public key.
class RSAStreamEncoder final : public StreamEncoder {
public:
    RSAStreamEncoder();
    ~RSAStreamEncoder() override;

    // Reads a PEM public key; false (logged) when it is not one.
    bool initialise(const std::string& pemKey);
    bool encrypt(BinaryIStream& source, BinaryOStream& destination) override;
    bool decrypt(BinaryIStream& source, BinaryOStream& destination) override;

private:
    std::unique_ptr<Mercury::PublicKeyCipher> cipher_;
    bool hasKey_ = false;
};

} // namespace OV
