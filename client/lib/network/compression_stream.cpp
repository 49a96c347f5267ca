#include "network/compression_stream.h"

#include "cstdmf/log.h"

CompressionIStream::CompressionIStream(BinaryIStream& in) : in_(in)
{
    const auto* type = static_cast<const uint8_t*>(in_.retrieve(1));
    valid_ = !in_.error() && *type == 0;
    if (!valid_) {
        if (!in_.error())
            OV_LOGF(Logging::Level::Error, "Network",
                    "CompressionIStream::CompressionIStream: Invalid compression type: %d\n", *type);
        error(true);
    }
}

const void* CompressionIStream::retrieve(int32_t nBytes)
{
    if (!valid_) {
        error(true);
        return scratchFor(nBytes);
    }
    const void* data = in_.retrieve(nBytes);
    if (in_.error())
        error(true);
    return data;
}

int32_t CompressionIStream::remainingLength() const
{
    return valid_ ? in_.remainingLength() : 0;
}

void CompressionIStream::finish()
{
    if (valid_)
        in_.finish();
}

uint8_t CompressionIStream::peek()
{
    if (!valid_) {
        error(true);
        return 0xFF;
    }
    const uint8_t byte = in_.peek();
    if (in_.error())
        error(true);
    return byte;
}
