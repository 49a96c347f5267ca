#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "resmgr/file_raw_accessor.h"
#include "resmgr/pack_accessor.h"
#include "resmgr/pack_file_system_index.h"
#include "resmgr/pack_info_manager.h"
#include "winsync/perf_clock.h"

namespace pfs::details {

// The open volumes of a pack, shared by every read. A volume that nobody
// but the cache has used for 90 seconds (30 once 64 or more are open) is
// closed at the next lookup.
class PackFileAccessorsManager {
public:
    static constexpr int64_t kIdleNanoseconds = 90'000'000'000;
    static constexpr int64_t kCrowdedIdleNanoseconds = 30'000'000'000;
    static constexpr size_t kCrowded = 64;

    // The index and volume list belong to the caller and outlive the manager.
    PackFileAccessorsManager(const IPackFileSystemIndex& index, const PackInfoManager& packInfo,
                             WinSync::Clock& clock = WinSync::Clock::system());

    // The stored bytes of the path's entry; null (logged) when the index has
    // no file record for it or its volume cannot be opened.
    IFileRawAccessorPtr getAccessor(std::string_view path);
    // The open volume with that id; null when there is none or it cannot be
    // opened.
    PackAccessorPtr getPackAccessor(uint64_t packId);

    size_t openVolumeCount() const;

private:
    struct CacheEntry {
        uint64_t packId;
        PackAccessorPtr accessor;
        // When the cache was first seen holding the only reference; kInUse
        // while somebody else holds one.
        int64_t idleSince;
    };
    static constexpr int64_t kInUse = INT64_MIN;

    int64_t nowNanoseconds() const;
    void purgeIdle();

    const IPackFileSystemIndex& index_;
    const PackInfoManager& packInfo_;
    WinSync::Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<CacheEntry> cache_;
};

} // namespace pfs::details
