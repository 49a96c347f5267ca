// Decodes arbitrary stored bytes as a pack entry of every coding, whole and
// as a stream with seeks. Input: byte 0 the kind (taken mod 9, 8 having no
// decoder), byte 1 bit 0 the deflate level flag, bytes 2-5 the content size
// (limited to 1 MiB), the rest the stored bytes. Oodle parts decode as raw
// deflate streams, as the tests' codec does. The bytes a stream delivers must
// agree with a whole read that succeeds (a stream may stop earlier, at damage
// past the content, or go on past the content size).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resmgr/pack_decoder_storage.h"
#include "resmgr/pfs_file_streamer.h"
#include "resmgr/tests/pack_entry_writers.h"

namespace {

const bool codecInstalled = (Oodle::installCodec(&PackTest::fakeOodleCodec), true);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)codecInstalled;
    if (size < 6)
        return 0;
    uint32_t unpacked;
    std::memcpy(&unpacked, data + 2, 4);
    unpacked %= 1u << 20;
    pfs::FileData fileData;
    fileData.unpackedSize = unpacked;
    fileData.compressionInfo = uint64_t(data[0] % 9) << 32 | (data[1] & 1);
    const std::string stored(reinterpret_cast<const char*>(data) + 6, size - 6);
    fileData.size = static_cast<uint32_t>(stored.size());

    pfs::DecoderStorage storage;
    if (!pfs::constructDecoder(storage, fileData))
        return 0;
    const BinaryPtr whole = storage->decode(PackTest::accessor(stored), fileData);

    SmartPointer<pfs::PFSFileStreamer> streamer(new pfs::PFSFileStreamer(unpacked));
    pfs::constructDecoder(streamer->decoder(), fileData);
    if (!streamer->decoder()->open(PackTest::accessor(stored), fileData))
        return 0;
    std::string streamed;
    char buffer[4099];
    for (uint64_t got; (got = streamer->read(sizeof buffer, buffer)) != 0;)
        streamed.append(buffer, got);
    if (whole && std::memcmp(streamed.data(), whole->data(), std::min<size_t>(streamed.size(), whole->length())) != 0) {
        std::abort();
    }
    for (const uint64_t offset : {uint64_t(unpacked / 2), uint64_t(0), uint64_t(unpacked), uint64_t(unpacked) + 1}) {
        if (streamer->setOffset(offset))
            streamer->read(sizeof buffer, buffer);
    }
    streamer->memoryBlock();
    return 0;
}
