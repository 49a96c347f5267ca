#include "entitydef/packed_length.h"

#include "cstdmf/binary_istream.h"
#include "cstdmf/binary_ostream.h"

namespace OV {

bool writePackedLength(BinaryOStream& stream, int32_t length)
{
    if (length < 0 || length > kMaxPackedLength) {
        return false;
    }
    if (length < 0xFF) {
        *static_cast<uint8_t*>(stream.reserve(1)) = uint8_t(length);
        return true;
    }
    uint8_t* bytes = static_cast<uint8_t*>(stream.reserve(4));
    bytes[0] = 0xFF;
    bytes[1] = uint8_t(length);
    bytes[2] = uint8_t(length >> 8);
    bytes[3] = uint8_t(length >> 16);
    return true;
}

int32_t readPackedLength(BinaryIStream& stream)
{
    const uint8_t first = *static_cast<const uint8_t*>(stream.retrieve(1));
    if (stream.error()) {
        return 0;
    }
    if (first != 0xFF) {
        return first;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.retrieve(3));
    if (stream.error()) {
        return 0;
    }
    return int32_t(bytes[0]) | (int32_t(bytes[1]) << 8) | (int32_t(bytes[2]) << 16);
}

bool writePackedString(BinaryOStream& stream, std::string_view bytes)
{
    if (bytes.size() > size_t(kMaxPackedLength)) {
        writePackedLength(stream, 0);
        return false;
    }
    writePackedLength(stream, int32_t(bytes.size()));
    stream.addBlob(bytes.data(), int32_t(bytes.size()));
    return true;
}

bool readPackedString(BinaryIStream& stream, std::string_view& bytes)
{
    bytes = {};
    const int32_t length = readPackedLength(stream);
    if (stream.error()) {
        return false;
    }
    const void* data = stream.retrieve(length);
    if (stream.error() || (length > 0 && data == nullptr)) {
        stream.error(true);
        return false;
    }
    bytes = std::string_view(static_cast<const char*>(data), size_t(length));
    return true;
}

} // namespace OV
