// Loading a pack index of 100,000 files in 1,000 directories, and looking
// paths up in it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cstdmf/string_conversion.h"
#include "resmgr/pack_file_system_index_impl.h"

namespace {

constexpr int kDirectories = 1000;
constexpr int kFilesPerDirectory = 100;

std::string filePath(int directory, int file) {
  return "content/gameplay/dir" + std::to_string(directory) + "/file" + std::to_string(file) + ".dds";
}

// The index file, written once per run.
const std::u16string& indexFile() {
  static const std::u16string path = [] {
    std::string directory = (std::filesystem::temp_directory_path() / "pack_index_bench-XXXXXX").string();
    if (::mkdtemp(directory.data()) == nullptr) std::abort();
    std::u16string file;
    ov_utf8ToWideString(directory + "/bench.idx", file);
    pfs::PackFileSystemIndexImpl index;
    index.setIndexPath(file);
    index.addVolume(1, "bench.pkg");
    pfs::FileRecord record;
    record.volumeID = 1;
    for (int d = 0; d < kDirectories; ++d) {
      for (int f = 0; f < kFilesPerDirectory; ++f) index.addRecord(filePath(d, f), record);
    }
    if (!index.save(".idx")) std::abort();
    return file;
  }();
  return path;
}

void BM_LoadIndex(benchmark::State& state) {
  const std::u16string& file = indexFile();
  for (auto _ : state) {
    pfs::PackFileSystemIndexImpl index;
    if (index.load(file) != pfs::IndexLoadResult::Loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(index);
  }
  state.SetItemsProcessed(state.iterations() * kDirectories * kFilesPerDirectory);
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

void BM_LookUpFile(benchmark::State& state) {
  pfs::PackFileSystemIndexImpl index;
  if (index.load(indexFile()) != pfs::IndexLoadResult::Loaded) state.SkipWithError("load failed");
  std::vector<std::string> paths;
  for (int i = 0; i < 1024; ++i) paths.push_back(filePath(i * 7 % kDirectories, i % kFilesPerDirectory));
  size_t next = 0;
  for (auto _ : state) {
    pfs::FileRecord record;
    benchmark::DoNotOptimize(index.getFileRecord(paths[next++ & 1023], record));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookUpFile);

void BM_ListDirectory(benchmark::State& state) {
  pfs::PackFileSystemIndexImpl index;
  if (index.load(indexFile()) != pfs::IndexLoadResult::Loaded) state.SkipWithError("load failed");
  for (auto _ : state) {
    std::vector<std::string> names;
    index.listDirectory("content/gameplay/dir500", names);
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_ListDirectory);

}  // namespace
