#pragma once

#include <cstdint>
#include <utility>

#include "resmgr/binary_block.h"
#include "resmgr/file_raw_accessor.h"
#include "resmgr/pack_file_system_index.h"

namespace pfs {

// Turns the stored bytes of one pack entry into its content, whole (decode)
// or piece by piece (open, then read, setOffset and tell). Decoders live in
// a DecoderStorage, never on their own, and serve one read or one stream.
class IDecoder {
public:
    virtual ~IDecoder() = default;

    // The whole content; null when the entry cannot be decoded. Owns the
    // accessor from here on.
    virtual BinaryPtr decode(IFileRawAccessorPtr accessor, const FileData& fileData) = 0;
    // Prepares for streaming; owns the accessor from here on.
    virtual bool open(IFileRawAccessorPtr accessor, const FileData& fileData) = 0;
    // Up to `count` content bytes from the current position, which advances.
    virtual int64_t read(void* buffer, uint64_t count) = 0;
    virtual bool setOffset(int64_t position) = 0;
    virtual int64_t tell() = 0;
    // Whether memoryBlock() can hand out the whole content.
    virtual bool hasMemoryBlock() = 0;
    // The whole content in memory; (null, 0) when there is none.
    virtual std::pair<const void*, uint64_t> memoryBlock() = 0;

protected:
    IDecoder() = default;
    IDecoder(const IDecoder&) = delete;
    IDecoder& operator=(const IDecoder&) = delete;
};

// The coding kinds of FileData::compressionInfo (bits 32-63).
enum class CodingKind : uint32_t {
    Store = 0,
    Deflate = 1,
    Blocks = 2,
    OodleFirst = 3,
    OodleLast = 7,
};

inline uint32_t codingKind(uint64_t compressionInfo)
{
    return static_cast<uint32_t>(compressionInfo >> 32);
}
inline uint32_t deflateLevel(uint64_t compressionInfo)
{
    return static_cast<uint32_t>(compressionInfo & 0xFFFF);
}

} // namespace pfs
