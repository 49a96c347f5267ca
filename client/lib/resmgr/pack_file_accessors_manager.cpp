#include "resmgr/pack_file_accessors_manager.h"

#include <algorithm>

#include "cstdmf/log.h"
#include "resmgr/pack_file_raw_accessor.h"

namespace pfs::details {

PackFileAccessorsManager::PackFileAccessorsManager(const IPackFileSystemIndex& index, const PackInfoManager& packInfo,
                                                   WinSync::Clock& clock)
    : index_(index), packInfo_(packInfo), clock_(clock)
{
    cache_.reserve(128);
}

int64_t PackFileAccessorsManager::nowNanoseconds() const
{
    return clock_.counter() * (1'000'000'000 / WinSync::Clock::kFrequency);
}

IFileRawAccessorPtr PackFileAccessorsManager::getAccessor(std::string_view path)
{
    FileRecord record;
    if (!index_.getFileRecord(path, record)) {
        OV_LOG(Logging::Level::Trace, "PackFileAccessorsManager", "Record for pack file: {} not found\n", path);
        return nullptr;
    }
    PackAccessorPtr pack = getPackAccessor(record.volumeID);
    if (!pack) {
        OV_LOG(Logging::Level::Error, "PackFileAccessorsManager",
               "Failed to get pack accessor for packId {} ( requested file: {} )\n", record.volumeID, path);
        return nullptr;
    }
    return IFileRawAccessorPtr(new PackFileRawAccessor(std::move(pack), record.offset, record.size));
}

void PackFileAccessorsManager::purgeIdle()
{
    const int64_t now = nowNanoseconds();
    const int64_t threshold = cache_.size() < kCrowded ? kIdleNanoseconds : kCrowdedIdleNanoseconds;
    for (CacheEntry& entry : cache_) {
        if (entry.accessor->refCount() != 1) {
            entry.idleSince = kInUse;
        } else if (entry.idleSince == kInUse) {
            entry.idleSince = now;
        }
    }
    std::erase_if(cache_, [&](const CacheEntry& entry) {
        return entry.idleSince != kInUse && entry.idleSince <= now - threshold;
    });
}

PackAccessorPtr PackFileAccessorsManager::getPackAccessor(uint64_t packId)
{
    std::lock_guard lock(mutex_);
    purgeIdle();
    for (CacheEntry& entry : cache_) {
        if (entry.packId == packId) {
            // Handed out again: its idle time starts over.
            entry.idleSince = kInUse;
            return entry.accessor;
        }
    }
    const PackInfo* info = packInfo_.find(packId);
    if (info == nullptr)
        return nullptr;
    PackAccessorPtr accessor = openPackAccessor(info->path);
    if (!accessor)
        return nullptr;
    cache_.push_back({packId, accessor, kInUse});
    return accessor;
}

size_t PackFileAccessorsManager::openVolumeCount() const
{
    std::lock_guard lock(mutex_);
    return cache_.size();
}

} // namespace pfs::details
