#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resmgr/pack_file_system_index.h"

namespace pfs {

// One volume of a pack: where it is on disk, its file name and the id its
// file records name.
struct PackInfo {
    std::string path;
    std::string fileName;
    uint64_t id = 0;
};

// The volumes of a pack's index, found in the packages folder below the
// index's root directory.
class PackInfoManager {
public:
    PackInfoManager(const IPackFileSystemIndex& index, std::string packagesPath)
        : index_(index), packagesPath_(std::move(packagesPath))
    {
    }

    // Lists the volumes and makes sure each can be opened; false at the first
    // that cannot (logged).
    bool init();

    const std::vector<PackInfo>& packs() const { return packs_; }
    // The first volume with that id, or null.
    const PackInfo* find(uint64_t id) const;

private:
    const IPackFileSystemIndex& index_;
    std::string packagesPath_;
    std::vector<PackInfo> packs_;
};

} // namespace pfs
