// Loads arbitrary bytes as a pack index file and walks what it answers.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cstdmf/string_conversion.h"
#include "resmgr/pack_file_system_index_impl.h"

namespace {

// Lists a directory and its entries, a few levels down.
void walk(const pfs::PackFileSystemIndexImpl& index, const std::string& path, int depth)
{
    std::vector<std::string> names;
    index.listDirectory(path, names);
    for (const std::string& name : names) {
        const std::string child = path.empty() ? name : path + "/" + name;
        pfs::FileRecord record;
        FileInfoEx info;
        index.getFileRecord(child, record);
        index.getFileInfoEx(child, info);
        if (depth < 4 && index.getFileType(child) == FileType::Directory)
            walk(index, child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int file = ::memfd_create("pack_index_fuzz.idx", 0);
    if (file < 0 || ::ftruncate(file, 0) != 0 || ::pwrite(file, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    std::u16string path;
    ov_utf8ToWideString("/proc/self/fd/" + std::to_string(file), path);

    pfs::PackFileSystemIndexImpl index;
    if (index.load(path) != pfs::IndexLoadResult::Loaded)
        return 0;
    walk(index, "", 0);
    index.getVolumes();
    return 0;
}
