#include "connection/stream_encoder.h"

#include "network/public_key_cipher.h"

namespace OV {

RSAStreamEncoder::RSAStreamEncoder() : cipher_(Mercury::PublicKeyCipher::create(false)) {}

RSAStreamEncoder::~RSAStreamEncoder() = default;

bool RSAStreamEncoder::initialise(const std::string& pemKey)
{
    hasKey_ = cipher_->readKey(pemKey);
    return hasKey_;
}

// Without a key nothing can be enciphered: the log-on then fails instead of
// sending the parameters in the clear.
bool RSAStreamEncoder::encrypt(BinaryIStream& source, BinaryOStream& destination)
{
    return hasKey_ && cipher_->encryptStream(source, destination) != -1;
}

bool RSAStreamEncoder::decrypt(BinaryIStream& source, BinaryOStream& destination)
{
    return hasKey_ && cipher_->decrypt(source, destination) != -1;
}

} // namespace OV
