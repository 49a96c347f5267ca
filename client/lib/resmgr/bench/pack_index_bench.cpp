// Building and loading pack indexes of 10 k, 100 k and 1 M files (100 files
// a directory), and looking paths up in one of 100 k. The cost per file is
// the figure to watch: it should not grow with the index.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cstdmf/string_conversion.h"
#include "resmgr/pack_file_system_index_impl.h"

namespace {

constexpr int kFilesPerDirectory = 100;
constexpr int kLookUpFiles = 100000;

std::string filePath(int directory, int file)
{
    return "content/gameplay/dir" + std::to_string(directory) + "/file" + std::to_string(file) + ".dds";
}

void addFiles(pfs::PackFileSystemIndexImpl& index, int files)
{
    index.addVolume(1, "bench.pkg");
    pfs::FileRecord record;
    record.volumeID = 1;
    for (int i = 0; i < files; ++i)
        index.addRecord(filePath(i / kFilesPerDirectory, i % kFilesPerDirectory), record);
}

// The index file of so many files, written once per run.
const std::u16string& indexFile(int files)
{
    static std::map<int, std::u16string> paths;
    std::u16string& path = paths[files];
    if (path.empty()) {
        std::string directory = (std::filesystem::temp_directory_path() / "pack_index_bench-XXXXXX").string();
        if (::mkdtemp(directory.data()) == nullptr)
            std::abort();
        ov_utf8ToWideString(directory + "/bench.idx", path);
        pfs::PackFileSystemIndexImpl index;
        index.setIndexPath(path);
        addFiles(index, files);
        if (!index.save(".idx"))
            std::abort();
    }
    return path;
}

void BM_LoadIndex(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    const std::u16string& file = indexFile(files);
    for (auto _ : state) {
        pfs::PackFileSystemIndexImpl index;
        if (index.load(file) != pfs::IndexLoadResult::Loaded)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_LoadIndex)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BuildIndex(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    for (auto _ : state) {
        pfs::PackFileSystemIndexImpl index;
        addFiles(index, files);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_BuildIndex)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LookUpFile(benchmark::State& state)
{
    pfs::PackFileSystemIndexImpl index;
    if (index.load(indexFile(kLookUpFiles)) != pfs::IndexLoadResult::Loaded)
        state.SkipWithError("load failed");
    std::vector<std::string> paths;
    for (int i = 0; i < 1024; ++i)
        paths.push_back(filePath(i * 7 % (kLookUpFiles / kFilesPerDirectory), i % kFilesPerDirectory));
    size_t next = 0;
    for (auto _ : state) {
        pfs::FileRecord record;
        benchmark::DoNotOptimize(index.getFileRecord(paths[next++ & 1023], record));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookUpFile);

void BM_ListDirectory(benchmark::State& state)
{
    pfs::PackFileSystemIndexImpl index;
    if (index.load(indexFile(kLookUpFiles)) != pfs::IndexLoadResult::Loaded)
        state.SkipWithError("load failed");
    for (auto _ : state) {
        std::vector<std::string> names;
        index.listDirectory("content/gameplay/dir500", names);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(BM_ListDirectory);

} // namespace
