#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cstdmf/reference_count.h"

class BinaryOStream;

namespace OV {

// What a LoginApp request carries about the user and the session to come.
// LOGIN.md gives the wire form.
class LogOnParams : public SafeReferenceCountBase<> {
public:
    // A fresh nonce from OpenSSL's generator; false when it has none.
    bool drawNonce();
    void addToStream(BinaryOStream& stream) const;

    uint8_t flags = 1;
    std::string username;
    std::string password;
    // The raw key of the session's block cipher.
    std::string encryptionKey;
    std::string clientContext;
    uint32_t nonce = 0;
    std::array<uint8_t, 16> digest{};
};

} // namespace OV
