#include "resmgr/internal/block_inflate.h"

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "resmgr/internal/block_buffer_pool.h"

namespace pfs::internal {
namespace {

// Z_BUF_ERROR here means the block ended before the output was full.
bool checkZLibError(int code)
{
    switch (code) {
    case Z_OK:
    case Z_STREAM_END:
        return true;
    case Z_DATA_ERROR:
        OV_LOGF(Logging::Level::Error, "Other", "Zlib decoder error: %d\n", code);
        return false;
    case Z_BUF_ERROR:
        return false;
    default:
        CRITICAL_MSG("ZLib decoder error: %d", code);
    }
}

bool inflateExactly(z_stream& stream, Bytef* destination, uint64_t count)
{
    stream.next_out = destination;
    stream.avail_out = static_cast<uInt>(count);
    return checkZLibError(inflate(&stream, Z_SYNC_FLUSH)) && stream.avail_out == 0;
}

} // namespace

bool inflateBlock(z_stream& stream, const Bytef* input, uint32_t inputSize, uint64_t skip, char* destination,
                  uint64_t capacity)
{
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = inputSize;
    bool ok = true;
    if (skip > 0) {
        char* scratch = takeBlockBuffer();
        ok = scratch != nullptr && skip <= kBlockBufferSize &&
             inflateExactly(stream, reinterpret_cast<Bytef*>(scratch), skip);
        giveBlockBuffer(scratch);
    }
    if (ok && capacity > 0)
        ok = inflateExactly(stream, reinterpret_cast<Bytef*>(destination), capacity);
    const int reset = inflateReset(&stream);
    if (reset != Z_OK)
        CRITICAL_MSG("ZLib decoder error: %d", reset);
    return ok;
}

} // namespace pfs::internal
