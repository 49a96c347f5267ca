// Reading every entry of a generated pack (320 MB of content in 160 entries,
// half stored, half deflated) through the pack file system, against plain
// positioned reads and raw inflate of the same bytes. BM_PackAgainstPread
// runs both in each iteration and reports their ratio ("pfs/pread").

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cstdmf/string_conversion.h"
#include "resmgr/pack_file_system.h"
#include "resmgr/pack_file_system_index_impl.h"

namespace {

constexpr int kEntries = 160;
constexpr size_t kEntrySize = 2 << 20;

struct Entry {
    std::string path;
    uint64_t offset;
    uint64_t storedSize;
    bool deflated;
};

// Written once per run into a fresh temporary directory, removed at exit.
struct Pack {
    Pack();
    ~Pack()
    {
        fileSystem = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    std::string directory;
    std::vector<Entry> entries;
    IFileSystemPtr fileSystem;
};

// Text-like content that deflates to about a third.
std::string content(std::mt19937& random)
{
    static const char* words[] = {"hull ", "turret ", "shell ", "torpedo ", "sonar ", "wake ", "bow ", "stern "};
    std::string out;
    out.reserve(kEntrySize);
    while (out.size() < kEntrySize) {
        out += words[random() % 8];
        if (random() % 7 == 0)
            out += char('0' + random() % 10);
    }
    out.resize(kEntrySize);
    return out;
}

std::string deflateRaw(const std::string& in)
{
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, in.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Pack::Pack()
{
    directory = (std::filesystem::temp_directory_path() / "pack_fs_bench-XXXXXX").string();
    if (::mkdtemp(directory.data()) == nullptr)
        std::abort();
    std::filesystem::create_directories(directory + "/packs");
    std::ofstream volume(directory + "/packs/bench.pkg", std::ios::binary);
    std::u16string indexPath;
    ov_utf8ToWideString(directory + "/bench.idx", indexPath);
    pfs::PackFileSystemIndexImpl index;
    index.setIndexPath(indexPath);
    index.addVolume(1, "bench.pkg");
    std::mt19937 random(5);
    uint64_t offset = 0;
    for (int i = 0; i < kEntries; ++i) {
        const std::string bytes = content(random);
        const bool deflated = i % 2 == 1;
        const std::string stored = deflated ? deflateRaw(bytes) : bytes;
        volume.write(stored.data(), std::streamsize(stored.size()));
        pfs::FileRecord record;
        record.offset = offset;
        record.size = stored.size();
        record.unpackedSize = bytes.size();
        record.volumeID = 1;
        record.compressionInfo = deflated ? (uint64_t(1) << 32 | 6) : 0;
        record.crc32 = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
        entries.push_back({"data/entry" + std::to_string(i) + ".bin", offset, stored.size(), deflated});
        index.addRecord(entries.back().path, record);
        offset += stored.size();
    }
    volume.close();
    if (!index.save(".idx"))
        std::abort();
    int32_t status = 0;
    fileSystem = pfs::createPackFileSystem(directory + "/bench.idx", status, {"packs", 0, false});
    if (!fileSystem)
        std::abort();
}

const Pack& pack()
{
    static const Pack built;
    return built;
}

uint64_t readThroughPackFileSystem(const Pack& pack)
{
    uint64_t bytes = 0;
    for (const Entry& entry : pack.entries) {
        const BinaryPtr block = pack.fileSystem->readFile(entry.path);
        if (!block)
            std::abort();
        bytes += block->length();
    }
    return bytes;
}

// What the pack file system does, without it: one positioned read of the
// stored bytes, inflated when deflated.
uint64_t readWithPreadAndInflate(const Pack& pack)
{
    const int descriptor = ::open((pack.directory + "/packs/bench.pkg").c_str(), O_RDONLY);
    std::vector<char> stored;
    uint64_t bytes = 0;
    for (const Entry& entry : pack.entries) {
        std::unique_ptr<char[]> content(new char[kEntrySize]);
        if (!entry.deflated) {
            if (::pread(descriptor, content.get(), kEntrySize, off_t(entry.offset)) != ssize_t(kEntrySize))
                std::abort();
        } else {
            stored.resize(entry.storedSize);
            if (::pread(descriptor, stored.data(), stored.size(), off_t(entry.offset)) != ssize_t(stored.size())) {
                std::abort();
            }
            z_stream stream{};
            inflateInit2(&stream, -15);
            stream.next_in = reinterpret_cast<Bytef*>(stored.data());
            stream.avail_in = uInt(stored.size());
            stream.next_out = reinterpret_cast<Bytef*>(content.get());
            stream.avail_out = uInt(kEntrySize);
            if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
                std::abort();
            inflateEnd(&stream);
        }
        benchmark::DoNotOptimize(content.get());
        bytes += kEntrySize;
    }
    ::close(descriptor);
    return bytes;
}

void BM_PackFileSystemReadAll(benchmark::State& state)
{
    const Pack& p = pack();
    for (auto _ : state)
        state.SetBytesProcessed(state.bytes_processed() + int64_t(readThroughPackFileSystem(p)));
}
BENCHMARK(BM_PackFileSystemReadAll)->Unit(benchmark::kMillisecond);

void BM_PreadAndInflateAll(benchmark::State& state)
{
    const Pack& p = pack();
    for (auto _ : state)
        state.SetBytesProcessed(state.bytes_processed() + int64_t(readWithPreadAndInflate(p)));
}
BENCHMARK(BM_PreadAndInflateAll)->Unit(benchmark::kMillisecond);

void BM_PackAgainstPread(benchmark::State& state)
{
    const Pack& p = pack();
    double packSeconds = 0;
    double preadSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        readThroughPackFileSystem(p);
        const auto middle = std::chrono::steady_clock::now();
        readWithPreadAndInflate(p);
        const auto end = std::chrono::steady_clock::now();
        packSeconds += std::chrono::duration<double>(middle - start).count();
        preadSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["pfs/pread"] = packSeconds / preadSeconds;
}
BENCHMARK(BM_PackAgainstPread)->Unit(benchmark::kMillisecond);

} // namespace
