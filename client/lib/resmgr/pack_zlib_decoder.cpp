#include "resmgr/pack_zlib_decoder.h"

#include <algorithm>
#include <new>

#include "cstdmf/error_message.h"
#include "cstdmf/log.h"

namespace pfs {
namespace {

// Raw deflate: no header, 32 KiB window.
constexpr int kRawWindowBits = -15;
constexpr uint64_t kSeekStep = 65536;

} // namespace

ZLibDecoder::ZLibDecoder() : input_(new (std::nothrow) Bytef[kInputSize]) {}

ZLibDecoder::~ZLibDecoder()
{
    if (streamStarted_)
        inflateEnd(&stream_);
}

bool ZLibDecoder::isError(int code)
{
    switch (code) {
    case Z_OK:
    case Z_STREAM_END:
    case Z_BUF_ERROR:
        return false;
    case Z_DATA_ERROR:
        OV_LOGF(Logging::Level::Error, "Other", "Zlib decoder error: %d\n", code);
        return true;
    default:
        CRITICAL_MSG("ZLib decoder error: %d", code);
    }
}

bool ZLibDecoder::startStream()
{
    if (streamStarted_) {
        streamStarted_ = false;
        inflateEnd(&stream_);
    }
    stream_ = z_stream{};
    const int result = inflateInit2(&stream_, kRawWindowBits);
    if (result != Z_OK)
        return false;
    streamStarted_ = true;
    return true;
}

bool ZLibDecoder::inflateIntoOutput()
{
    const uint64_t storedSize = accessor_->size();
    for (;;) {
        if (stream_.avail_in == 0 && stream_.total_in < storedSize) {
            const uint64_t wanted = std::min(kInputSize, storedSize - stream_.total_in);
            const int64_t got = accessor_->read(input_.get(), wanted, stream_.total_in);
            if (got > 0) {
                stream_.next_in = input_.get();
                stream_.avail_in = static_cast<uInt>(got);
            }
        }
        const int result = inflate(&stream_, Z_SYNC_FLUSH);
        if (isError(result))
            return false;
        // Z_BUF_ERROR: nothing more can happen, the entry ran out of input.
        if (stream_.avail_out == 0 || result == Z_STREAM_END || result == Z_BUF_ERROR)
            return true;
    }
}

BinaryPtr ZLibDecoder::decode(IFileRawAccessorPtr accessor, const FileData& fileData)
{
    accessor_ = std::move(accessor);
    if (!input_ || !startStream())
        return nullptr;
    BinaryPtr block(new BinaryBlock(nullptr, fileData.unpackedSize));
    if (block->length() != fileData.unpackedSize)
        return nullptr;
    stream_.next_out = reinterpret_cast<Bytef*>(block->data());
    stream_.avail_out = static_cast<uInt>(block->length());
    if (!inflateIntoOutput() || stream_.avail_out != 0)
        return nullptr;
    return block;
}

bool ZLibDecoder::open(IFileRawAccessorPtr accessor, const FileData&)
{
    accessor_ = std::move(accessor);
    return input_ && startStream();
}

int64_t ZLibDecoder::read(void* buffer, uint64_t count)
{
    if (!streamStarted_)
        return 0;
    int64_t delivered = 0;
    char* out = static_cast<char*>(buffer);
    // avail_out is 32 bits wide: larger requests go in slices.
    while (count > 0) {
        const uInt slice = static_cast<uInt>(std::min<uint64_t>(count, 0x40000000u));
        stream_.next_out = reinterpret_cast<Bytef*>(out + delivered);
        stream_.avail_out = slice;
        if (!inflateIntoOutput())
            return 0;
        const uInt produced = slice - stream_.avail_out;
        delivered += produced;
        count -= produced;
        if (stream_.avail_out != 0)
            break;
    }
    return delivered;
}

bool ZLibDecoder::setOffset(int64_t position)
{
    if (!streamStarted_)
        return false;
    const uint64_t target = position < 0 ? 0 : static_cast<uint64_t>(position);
    if (target < stream_.total_out && !startStream())
        return false;
    if (target == stream_.total_out)
        return true;

    std::unique_ptr<Bytef[]> scratch(new (std::nothrow) Bytef[kSeekStep]);
    if (!scratch)
        return false;
    while (stream_.total_out < target) {
        const uint64_t before = stream_.total_out;
        stream_.next_out = scratch.get();
        stream_.avail_out = static_cast<uInt>(std::min(target - before, kSeekStep));
        if (!inflateIntoOutput())
            return false;
        // The stream ended (or the entry ran out) before the target.
        if (stream_.total_out == before)
            return false;
    }
    return true;
}

} // namespace pfs
