#include "connection/log_on_params.h"

#include <openssl/rand.h>

#include "connection/internal/wire.h"
#include "entitydef/packed_length.h"

namespace OV {

bool LogOnParams::drawNonce()
{
    return RAND_bytes(reinterpret_cast<unsigned char*>(&nonce), sizeof nonce) == 1;
}

void LogOnParams::addToStream(BinaryOStream& stream) const
{
    wire::put(stream, flags);
    writePackedString(stream, username);
    writePackedString(stream, password);
    writePackedString(stream, encryptionKey);
    writePackedString(stream, clientContext);
    stream.addBlob(digest.data(), static_cast<int32_t>(digest.size()));
    wire::put(stream, nonce);
}

} // namespace OV
