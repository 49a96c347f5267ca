#pragma once

// Writers of pack entries in every coding, independent of the decoders, and
// a raw accessor over bytes in memory.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "oodle/oodle_lz.h"
#include "resmgr/file_raw_accessor.h"
#include "resmgr/pack_file_system_index.h"

namespace PackTest {

// Content whose 64 KiB stretches alternate between compressible text (even
// stretches) and bytes that do not compress (odd ones).
inline std::string randomContent(size_t size, uint32_t seed = 1)
{
    std::mt19937 random(seed);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        const uint32_t r = random();
        content[i] = (i / 65536) % 2 == 0 ? char('a' + r % 16) : char(r);
    }
    return content;
}

inline void putU32(std::string& out, uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), 4);
}
inline void putU64(std::string& out, uint64_t value)
{
    out.append(reinterpret_cast<const char*>(&value), 8);
}

inline std::string deflateRaw(std::string_view content, int level)
{
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, content.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A level-0 deflate stream in the packer's layout: stored blocks holding
// content 0..65530, then 65531..98303, then aligned 32768-byte stretches.
// The last data block is final when it holds at most 32505 bytes; a longer
// one is followed by an empty final block.
inline std::string zeroLevelStream(std::string_view content)
{
    std::vector<size_t> lengths;
    size_t at = 0;
    while (at < content.size()) {
        const size_t end = at < 65531 ? 65531 : at == 65531 ? 98304 : at + 32768;
        lengths.push_back(std::min(end, content.size()) - at);
        at += lengths.back();
    }
    const bool emptyFinal = lengths.empty() || lengths.back() > 32505;
    std::string out;
    at = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        const bool final = !emptyFinal && i + 1 == lengths.size();
        const uint16_t length = static_cast<uint16_t>(lengths[i]);
        out.push_back(final ? 1 : 0);
        out.append(reinterpret_cast<const char*>(&length), 2);
        const uint16_t complement = static_cast<uint16_t>(~length);
        out.append(reinterpret_cast<const char*>(&complement), 2);
        out.append(content.substr(at, lengths[i]));
        at += lengths[i];
    }
    if (emptyFinal)
        out.append("\x01\x00\x00\xFF\xFF", 5);
    return out;
}

// The block format: blocks for which `stored(i)` is true, and those that
// deflate to more than 64 KiB, are stored; the others deflated.
template <class StoredPredicate>
std::string blockEntry(std::string_view content, StoredPredicate stored)
{
    std::string table;
    std::string blocks;
    uint32_t count = 0;
    for (size_t at = 0; at < content.size(); at += 65536, ++count) {
        const std::string_view block = content.substr(at, 65536);
        std::string deflated = deflateRaw(block, 6);
        const bool keep = stored(count) || deflated.size() > 65536;
        const std::string_view bytes = keep ? block : std::string_view(deflated);
        putU32(table, uint32_t(bytes.size() - 1) | (keep ? 0u : 1u) << 16);
        blocks.append(bytes);
    }
    std::string out;
    putU32(out, 0);
    putU32(out, count);
    return out + table + blocks;
}

inline std::string blockEntry(std::string_view content)
{
    return blockEntry(content, [](uint32_t i) { return i % 4 == 2; });
}

// The Oodle container with parts of `partSize` content bytes, each part a
// raw deflate stream (what fakeOodleCodec decodes).
inline std::string oodleContainer(std::string_view content, uint32_t partSize)
{
    std::vector<std::string> parts;
    for (size_t at = 0; at < content.size(); at += partSize)
        parts.push_back(deflateRaw(content.substr(at, partSize), 6));
    if (parts.empty())
        parts.push_back(deflateRaw("", 6));
    std::string header(48, '\0');
    const int32_t count = static_cast<int32_t>(parts.size());
    std::memcpy(&header[24], &count, 4);
    std::memcpy(&header[28], &partSize, 4);
    for (const std::string& part : parts)
        putU32(header, static_cast<uint32_t>(part.size()));
    std::string out;
    putU64(out, header.size());
    out += header;
    for (const std::string& part : parts)
        out += part;
    return out;
}

// Decodes back-to-back raw deflate streams into exactly the raw size.
inline intptr_t fakeOodleCodec(const Oodle::DecompressCall& call)
{
    z_stream stream{};
    inflateInit2(&stream, -15);
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(call.compressed));
    stream.avail_in = static_cast<uInt>(call.compressedSize);
    stream.next_out = static_cast<Bytef*>(call.raw);
    stream.avail_out = static_cast<uInt>(call.rawSize);
    while (stream.avail_out > 0 && stream.avail_in > 0) {
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            inflateReset(&stream);
        } else if (result != Z_OK) {
            break;
        }
    }
    const intptr_t produced = call.rawSize - static_cast<intptr_t>(stream.avail_out);
    inflateEnd(&stream);
    return produced == call.rawSize ? produced : Oodle::kFailed;
}

// Installs fakeOodleCodec (or another codec) while it lives.
class ScopedOodleCodec {
public:
    explicit ScopedOodleCodec(Oodle::Codec codec = &fakeOodleCodec) : previous_(Oodle::installCodec(codec)) {}
    ~ScopedOodleCodec() { Oodle::installCodec(previous_); }
    ScopedOodleCodec(const ScopedOodleCodec&) = delete;
    ScopedOodleCodec& operator=(const ScopedOodleCodec&) = delete;

private:
    Oodle::Codec previous_;
};

// The stored bytes of one entry in memory. `claimedSize` larger than the
// bytes plays a volume shorter than its index says.
class MemoryRawAccessor final : public IFileRawAccessor {
public:
    explicit MemoryRawAccessor(std::string bytes, uint64_t claimedSize = UINT64_MAX)
        : bytes_(std::move(bytes)), size_(claimedSize == UINT64_MAX ? bytes_.size() : claimedSize)
    {
    }

    int64_t read(void* buffer, uint64_t count, uint64_t position) override
    {
        if (position >= bytes_.size() || count == 0)
            return 0;
        const uint64_t n = std::min<uint64_t>(count, bytes_.size() - position);
        std::memcpy(buffer, bytes_.data() + position, n);
        return static_cast<int64_t>(n);
    }
    int64_t write(const void*, uint64_t, uint64_t) override { return 0; }
    uint64_t size() override { return size_; }
    // A short volume cannot be mapped, as with the real accessor.
    const void* data() override { return size_ <= bytes_.size() ? bytes_.data() : nullptr; }

private:
    std::string bytes_;
    uint64_t size_;
};

inline IFileRawAccessorPtr accessor(std::string bytes, uint64_t claimedSize = UINT64_MAX)
{
    return IFileRawAccessorPtr(new MemoryRawAccessor(std::move(bytes), claimedSize));
}

enum class Coding { Store, Zlib6, Zlib0, Blocks, Oodle };

inline const char* name(Coding coding)
{
    switch (coding) {
    case Coding::Store:
        return "store";
    case Coding::Zlib6:
        return "zlib6";
    case Coding::Zlib0:
        return "zlib0";
    case Coding::Blocks:
        return "blocks";
    case Coding::Oodle:
        return "oodle";
    }
    return "";
}

inline uint64_t compressionInfo(Coding coding)
{
    switch (coding) {
    case Coding::Store:
        return 0;
    case Coding::Zlib6:
        return uint64_t(1) << 32 | 6;
    case Coding::Zlib0:
        return uint64_t(1) << 32;
    case Coding::Blocks:
        return uint64_t(2) << 32;
    case Coding::Oodle:
        return uint64_t(5) << 32;
    }
    return 0;
}

// The stored bytes of `content` in the coding; Oodle with 8 parts, the last
// one short, for content of 300,000 bytes.
inline std::string encode(Coding coding, std::string_view content, uint32_t oodlePartSize = 40000)
{
    switch (coding) {
    case Coding::Store:
        return std::string(content);
    case Coding::Zlib6:
        return deflateRaw(content, 6);
    case Coding::Zlib0:
        return zeroLevelStream(content);
    case Coding::Blocks:
        return blockEntry(content);
    case Coding::Oodle:
        return oodleContainer(content, oodlePartSize);
    }
    return {};
}

inline pfs::FileData fileData(Coding coding, std::string_view content, uint64_t storedSize)
{
    pfs::FileData data;
    data.crc32 = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
    data.unpackedSize = static_cast<uint32_t>(content.size());
    data.compressionInfo = compressionInfo(coding);
    data.size = static_cast<uint32_t>(storedSize);
    return data;
}

inline constexpr Coding kAllCodings[] = {Coding::Store, Coding::Zlib6, Coding::Zlib0, Coding::Blocks, Coding::Oodle};

} // namespace PackTest
