#pragma once

#include <zlib.h>

#include <memory>

#include "resmgr/pack_decoder.h"

namespace pfs {

// Kind 1 at a level above 0: one raw deflate stream (no zlib header),
// inflated from input read 64 KiB at a time. Seeking forward inflates and
// discards; seeking backward starts the stream again.
class ZLibDecoder final : public IDecoder {
public:
    static constexpr uint64_t kInputSize = 65536;

    ZLibDecoder();
    ~ZLibDecoder() override;

    // Whether a zlib result fails the operation. A data error (damaged entry)
    // is logged and fails it; results that cannot come from data are fatal.
    static bool isError(int code);

    BinaryPtr decode(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    bool open(IFileRawAccessorPtr accessor, const FileData& fileData) override;
    int64_t read(void* buffer, uint64_t count) override;
    bool setOffset(int64_t position) override;
    int64_t tell() override { return static_cast<int64_t>(stream_.total_out); }
    bool hasMemoryBlock() override { return false; }
    std::pair<const void*, uint64_t> memoryBlock() override { return {nullptr, 0}; }

private:
    bool startStream();
    // Fills the stream's output space until it is full, the stream ends or the
    // entry has no more input; false on an error.
    bool inflateIntoOutput();

    IFileRawAccessorPtr accessor_;
    z_stream stream_{};
    bool streamStarted_ = false;
    std::unique_ptr<Bytef[]> input_;
};

} // namespace pfs
