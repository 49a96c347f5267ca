#include "resmgr/pack_info_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "cstdmf/log.h"
#include "cstdmf/string_conversion.h"

namespace pfs {
namespace {

std::string withSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

bool isReadableFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    return regular;
}

} // namespace

bool PackInfoManager::init()
{
    std::string root;
    ov_wideToUtf8String(index_.getRootPath(), root);
    const std::filesystem::path folder = std::filesystem::path(withSlashes(root)) / withSlashes(packagesPath_);
    for (const VolumeInfo& volume : index_.getVolumes()) {
        const std::string name = withSlashes(volume.name);
        PackInfo info;
        info.fileName = name.substr(name.find_last_of('/') + 1);
        info.path = (folder / info.fileName).lexically_normal().string();
        info.id = volume.id;
        if (!isReadableFile(info.path)) {
            OV_LOG(Logging::Level::Error, "Other", "Can't open pack {}.\n", info.path);
            return false;
        }
        packs_.push_back(std::move(info));
    }
    return true;
}

const PackInfo* PackInfoManager::find(uint64_t id) const
{
    for (const PackInfo& pack : packs_) {
        if (pack.id == id)
            return &pack;
    }
    return nullptr;
}

} // namespace pfs
