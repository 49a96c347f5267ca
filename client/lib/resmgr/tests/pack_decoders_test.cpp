#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "cstdmf/simple_thread.h"
#include "cstdmf/task_system.h"
#include "pack_entry_writers.h"
#include "pack_test_helpers.h"
#include "resmgr/pack_decoder_storage.h"
#include "resmgr/pfs_file_streamer.h"
#include "test_support.h"

namespace {

using namespace PackTest;
using ResMgrTest::loggedOnce;
using ResMgrTest::ScopedCapture;

BinaryPtr decodeWhole(const pfs::FileData& data, IFileRawAccessorPtr raw)
{
    pfs::DecoderStorage storage;
    if (!pfs::constructDecoder(storage, data))
        return nullptr;
    return storage->decode(std::move(raw), data);
}

BinaryPtr decodeWhole(Coding coding, const std::string& content, const std::string& stored,
                      uint64_t claimedSize = UINT64_MAX)
{
    const uint64_t size = claimedSize == UINT64_MAX ? stored.size() : claimedSize;
    return decodeWhole(fileData(coding, content, size), accessor(stored, size));
}

SmartPointer<pfs::PFSFileStreamer> openStream(Coding coding, const std::string& content, const std::string& stored)
{
    const pfs::FileData data = fileData(coding, content, stored.size());
    SmartPointer<pfs::PFSFileStreamer> streamer(new pfs::PFSFileStreamer(data.unpackedSize));
    EXPECT_TRUE(pfs::constructDecoder(streamer->decoder(), data));
    EXPECT_TRUE(streamer->decoder()->open(accessor(stored), data));
    return streamer;
}

class PackCodingTest : public ::testing::TestWithParam<std::tuple<Coding, bool>> {
protected:
    ScopedTaskManager tasks_{std::get<1>(GetParam())};
    ScopedOodleCodec codec_;
};

TEST_P(PackCodingTest, EveryTruncationOfTheStoredBytesFailsOrGivesTheContent)
{
    const Coding coding = std::get<0>(GetParam());
    // Short entries, so that every cut can be tried: codings that cut the
    // content into pieces get compressible content of more than one block or
    // part (the block entry has a deflated block and a stored one).
    const bool pieces = coding == Coding::Blocks || coding == Coding::Oodle;
    const std::string content = pieces ? std::string(65536, 'x') + randomContent(100) : randomContent(2000);
    const std::string stored = coding == Coding::Blocks ? blockEntry(content, [](uint32_t i) { return i == 1; })
                                                        : encode(coding, content, 9000);
    ASSERT_TRUE(text(decodeWhole(coding, content, stored)) == content);
    ScopedCapture quiet;
    for (size_t cut = 0; cut < stored.size(); ++cut) {
        const std::string prefix = stored.substr(0, cut);
        // As the index says (a volume shorter than the entry) and as the bytes
        // say (an entry record that lies about the content). A deflate stream
        // cut in its end marker still gives the whole content.
        const BinaryPtr shortVolume = decodeWhole(coding, content, prefix, stored.size());
        EXPECT_TRUE(!shortVolume || text(shortVolume) == content) << cut;
        const BinaryPtr shortEntry = decodeWhole(coding, content, prefix);
        EXPECT_TRUE(!shortEntry || text(shortEntry) == content) << cut;
        if (coding != Coding::Zlib6) {
            EXPECT_FALSE(shortVolume || shortEntry) << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PackCodingTest, ::testing::Combine(::testing::ValuesIn(kAllCodings), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(name(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) ? "_Workers" : "_Inline");
                         });

TEST(PackDecoderTest, KindsWithoutDecoderLeaveTheStorageEmpty)
{
    pfs::DecoderStorage storage;
    pfs::FileData data;
    data.compressionInfo = uint64_t(7) << 32;
    EXPECT_TRUE(pfs::constructDecoder(storage, data));
    data.compressionInfo = uint64_t(8) << 32;
    EXPECT_FALSE(pfs::constructDecoder(storage, data));
    EXPECT_FALSE(storage);
    EXPECT_EQ(storage.get(), nullptr);
}

TEST(PackDecoderTest, LevelZeroSizesFollowTheStoredBlockLayout)
{
    using pfs::ZeroLevelZLibDecoder;
    EXPECT_EQ(ZeroLevelZLibDecoder::contentSize(0), 0);
    EXPECT_EQ(ZeroLevelZLibDecoder::contentSize(5), 0);
    EXPECT_EQ(ZeroLevelZLibDecoder::contentSize(32510), 32505);
    // One data block and an empty final one.
    EXPECT_EQ(ZeroLevelZLibDecoder::contentSize(32511), 32501);

    for (const size_t size : {0u, 1u, 32500u, 32505u, 32506u, 40000u, 65530u, 65531u, 65532u, 98303u, 98304u, 98305u,
                              131072u, 131073u, 131072u + 32505u, 131072u + 32506u, 163839u, 300000u}) {
        SCOPED_TRACE(size);
        const std::string content = randomContent(size);
        const std::string stored = zeroLevelStream(content);
        // What the writer makes is a deflate stream zlib itself reads.
        std::string inflated(size + 1, '\0');
        z_stream stream{};
        inflateInit2(&stream, -15);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
        stream.avail_in = uInt(stored.size());
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
        stream.avail_out = uInt(inflated.size());
        EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(stream.total_out, size);
        inflateEnd(&stream);

        EXPECT_EQ(ZeroLevelZLibDecoder::contentSize(int64_t(stored.size())), int64_t(size));
        EXPECT_TRUE(text(decodeWhole(Coding::Zlib0, content, stored)) == content);
    }
}

TEST(PackDecoderTest, LevelZeroCopiesWithoutLookingAtBlockHeaders)
{
    const std::string content = randomContent(98304);
    std::string stored = zeroLevelStream(content);
    // The lengths of the first two stored blocks.
    stored[1] = stored[2] = stored[3] = stored[4] = '\x55';
    stored[65536 + 1] = stored[65536 + 2] = '\0';
    EXPECT_TRUE(text(decodeWhole(Coding::Zlib0, content, stored)) == content);
    SmartPointer<pfs::PFSFileStreamer> streamer = openStream(Coding::Zlib0, content, stored);
    EXPECT_TRUE(readPieces(*streamer, 7) == content);
}

// zlib's own level 0 cuts the stream into blocks of another size: past the
// packer's first block its headers would be read as content.
TEST(PackDecoderTest, LevelZeroEntryInAnotherLayoutIsRefused)
{
    const std::string content = randomContent(100000);
    const std::string stored = deflateRaw(content, 0);
    ASSERT_NE(pfs::ZeroLevelZLibDecoder::contentSize(int64_t(stored.size())), int64_t(content.size()));
    const pfs::FileData data = fileData(Coding::Zlib0, content, stored.size());
    ScopedCapture capture;
    EXPECT_FALSE(decodeWhole(data, accessor(stored)));
    pfs::DecoderStorage storage;
    ASSERT_TRUE(pfs::constructDecoder(storage, data));
    EXPECT_FALSE(storage->open(accessor(stored), data));
    char byte;
    EXPECT_EQ(storage->read(&byte, 1), 0);
    EXPECT_EQ(capture
                  .matching("Level-0 pack entry not in the packer's layout: " + std::to_string(stored.size()) +
                            " stored bytes hold")
                  .size(),
              2u);
}

TEST(PackDecoderTest, DamagedDeflateStreamFailsOnceAndTheProgramGoesOn)
{
    const std::string content = randomContent(5000);
    std::string stored = deflateRaw(content, 6);
    // A block type of 3 does not exist.
    stored[0] = char(stored[0] | 0x06);
    ScopedCapture capture;
    EXPECT_FALSE(decodeWhole(Coding::Zlib6, content, stored));
    EXPECT_TRUE(loggedOnce(capture, "Zlib decoder error: -3", Logging::Level::Error));
    EXPECT_EQ(capture.records().size(), 1u);

    SmartPointer<pfs::PFSFileStreamer> streamer = openStream(Coding::Zlib6, content, stored);
    char buffer[64];
    EXPECT_EQ(streamer->read(sizeof buffer, buffer), 0u);
}

TEST(PackDecoderTest, StoreDecoderSeeksClampAndRefuse)
{
    const std::string content = randomContent(100);
    SmartPointer<pfs::PFSFileStreamer> streamer = openStream(Coding::Store, content, content);
    pfs::IDecoder& decoder = *streamer->decoder().get();
    EXPECT_TRUE(decoder.setOffset(-5));
    EXPECT_EQ(decoder.tell(), 0);
    ASSERT_TRUE(decoder.setOffset(40));
    EXPECT_FALSE(decoder.setOffset(101));
    EXPECT_EQ(decoder.tell(), 40);
    EXPECT_TRUE(decoder.setOffset(100));
    ASSERT_TRUE(streamer->hasMemoryBlock());
    const auto [data, size] = streamer->memoryBlock();
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), content);
}

TEST(PackDecoderTest, StreamerStaysInsideTheContent)
{
    const std::string content = randomContent(1000);
    for (const Coding coding : kAllCodings) {
        SCOPED_TRACE(name(coding));
        ScopedOodleCodec codec;
        SmartPointer<pfs::PFSFileStreamer> streamer = openStream(coding, content, encode(coding, content, 300));
        EXPECT_EQ(streamer->size(), 1000u);
        EXPECT_FALSE(streamer->setOffset(1001));
        ASSERT_TRUE(streamer->setOffset(990));
        EXPECT_FALSE(streamer->skip(11));
        EXPECT_FALSE(streamer->skip(-991));
        EXPECT_EQ(streamer->bytesRemaining(), 10u);
        EXPECT_TRUE(readPieces(*streamer, 64) == content.substr(990));
        EXPECT_EQ(streamer->bytesRemaining(), 0u);
        char byte;
        EXPECT_EQ(streamer->read(1, &byte), 0u);
    }
}

TEST(PackBlockDecoderTest, SeeksInsideTheBlocksOfTheContent)
{
    const std::string content = randomContent(6 * 65536 + 1000);
    const std::string stored = blockEntry(content);
    SmartPointer<pfs::PFSFileStreamer> streamer = openStream(Coding::Blocks, content, stored);
    // Middle of block 3, across blocks 3 to 5.
    EXPECT_TRUE(readAt(*streamer, 3 * 65536 + 30000, 2 * 65536 + 1000) ==
                content.substr(3 * 65536 + 30000, 2 * 65536 + 1000));
    EXPECT_TRUE(readAt(*streamer, 6 * 65536 + 999, 10) == content.substr(6 * 65536 + 999));
    EXPECT_FALSE(streamer->decoder()->setOffset(7 * 65536));

    // Exactly one block: a whole read needs no worker.
    const std::string one = randomContent(65536);
    EXPECT_TRUE(text(decodeWhole(Coding::Blocks, one, blockEntry(one))) == one);
    SmartPointer<pfs::PFSFileStreamer> single = openStream(Coding::Blocks, one, blockEntry(one));
    EXPECT_FALSE(single->decoder()->setOffset(65536));
}

std::string withU32(std::string bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
}

TEST(PackBlockDecoderTest, MalformedTablesAreRefused)
{
    const std::string content = randomContent(3 * 65536);
    const std::string good = blockEntry(content, [](uint32_t i) { return i == 1; });
    uint32_t descriptor0;
    std::memcpy(&descriptor0, &good[8], 4);
    struct Case {
        const char* what;
        std::string stored;
    } cases[] = {
        {"fewer blocks than the content needs", withU32(good, 4, 2)},
        {"the table runs past the entry", withU32(good, 4, 0x40000000)},
        {"a block of undefined kind", withU32(good, 8, descriptor0 | 3u << 16)},
        {"a stored block of the wrong length", withU32(good, 12, 1000)},
        {"the blocks run past the entry", withU32(good, 8, descriptor0 | 0xFFFF)},
        {"no block count", good.substr(0, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedCapture capture;
        EXPECT_FALSE(decodeWhole(Coding::Blocks, content, c.stored));
        EXPECT_EQ(capture.matching(c.what).size(), 1u);
    }
    // More descriptors than needed are harmless.
    EXPECT_TRUE(text(decodeWhole(Coding::Blocks, content.substr(0, 2 * 65536), good)) == content.substr(0, 2 * 65536));
}

TEST(PackBlockDecoderTest, DamagedDeflatedBlockFailsOnAWorkerToo)
{
    ScopedTaskManager tasks;
    const std::string content = randomContent(4 * 65536);
    std::string stored = blockEntry(content, [](uint32_t) { return false; });
    // Block 0 is deflated and goes to a worker; 3 bits into it lies the first
    // block header of its deflate stream.
    stored[8 + 16] = char(stored[8 + 16] | 0x06);
    ScopedCapture capture;
    EXPECT_FALSE(decodeWhole(Coding::Blocks, content, stored));
    EXPECT_EQ(capture.matching("Zlib decoder error: -3").size(), 1u);
}

std::mutex codecThreadsMutex;
std::set<std::string> codecThreads;

intptr_t recordingCodec(const Oodle::DecompressCall& call)
{
    {
        std::lock_guard lock(codecThreadsMutex);
        codecThreads.insert(SimpleThread::currentName());
    }
    EXPECT_EQ(call.fuzzSafe, Oodle::kFuzzSafeYes);
    EXPECT_EQ(call.checkCrc, Oodle::kCheckCrcNo);
    EXPECT_EQ(call.threadPhase, Oodle::kDecodeUnthreaded);
    return fakeOodleCodec(call);
}

TEST(PackOodleDecoderTest, PartsDecodeOnBackgroundWorkersUnlessThereIsOnlyOne)
{
    ScopedTaskManager tasks;
    ScopedOodleCodec codec(&recordingCodec);
    const std::string content = randomContent(300000);

    codecThreads.clear();
    EXPECT_TRUE(text(decodeWhole(Coding::Oodle, content, oodleContainer(content, 300000))) == content);
    EXPECT_EQ(codecThreads, std::set<std::string>{""});

    codecThreads.clear();
    EXPECT_TRUE(text(decodeWhole(Coding::Oodle, content, oodleContainer(content, 40000))) == content);
    ASSERT_FALSE(codecThreads.empty());
    for (const std::string& thread : codecThreads)
        EXPECT_EQ(thread.rfind("Background queue thread", 0), 0u) << thread;
}

TEST(PackOodleDecoderTest, MalformedContainersAreRefused)
{
    ScopedTaskManager tasks;
    ScopedOodleCodec codec;
    const std::string content = randomContent(1000);
    const std::string good = oodleContainer(content, 128); // 8 parts, header of 80 bytes
    auto withU64 = [](std::string bytes, size_t at, uint64_t value) {
        std::memcpy(&bytes[at], &value, 8);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string stored;
    } cases[] = {
        {"no header length", good.substr(0, 7)},
        {"the header does not fit the entry", withU64(good, 0, good.size())},
        {"the header does not fit the entry", withU64(good, 0, 47)},
        {"a part count out of range", withU32(good, 8 + 24, 0)},
        {"a part count out of range", withU32(good, 8 + 24, 65)},
        {"a part count out of range", withU32(good, 8 + 24, 0x80000000)},
        {"the part sizes do not fit the header", withU32(good, 8 + 24, 9)},
        {"parts that do not cover the content", withU32(good, 8 + 28, 100)},
        {"parts that do not cover the content", withU32(good, 8 + 28, 1000)},
        {"parts that run past the entry", withU32(good, 8 + 48, 0xFFFFFFF0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedCapture capture;
        EXPECT_FALSE(decodeWhole(Coding::Oodle, content, c.stored));
        EXPECT_EQ(capture.matching(c.what).size(), 1u);
    }
}

TEST(PackOodleDecoderTest, WithoutTheKitEntriesFailWithItsNotice)
{
    Oodle::resetReport();
    const std::string content = randomContent(1000);
    ScopedCapture capture;
    EXPECT_FALSE(decodeWhole(Coding::Oodle, content, oodleContainer(content, 128)));
    EXPECT_FALSE(decodeWhole(Coding::Oodle, content, oodleContainer(content, 128)));
    EXPECT_TRUE(loggedOnce(capture, "Oodle Data decompressor is not available", Logging::Level::Error));
}

} // namespace
