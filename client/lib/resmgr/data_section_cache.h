#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "resmgr/data_section.h"

// Keeps recently loaded sections alive within a byte budget (counted in the
// sizes sections report), evicting the least recently used. Caching is off
// while the budget is zero.
class DataSectionCache {
public:
    // The single cache, made on first use.
    static DataSectionCache* instance();
    // At shutdown: evicts everything and destroys the cache.
    static void fini();

    DataSectionPtr find(std::string_view path);
    // Enters or updates the path; a section of size 0 or above the budget is
    // not cached.
    void add(const std::string& path, DataSectionPtr section);
    void remove(std::string_view path);
    // Evicts every entry.
    void clear();

    void setMaxBytes(uint64_t maxBytes);
    uint64_t maxBytes() const;
    uint64_t currentBytes() const;

private:
    struct Entry {
        std::string path;
        DataSectionPtr section;
        uint64_t size = 0;
        Entry* previous = nullptr; // towards the most recent
        Entry* next = nullptr;     // towards the least recent
    };

    DataSectionCache() = default;

    void unlink(Entry& entry);
    void pushFront(Entry& entry);
    // Drops the least recently used entry; the caller holds the lock and
    // releases the section it hands back once the lock is left.
    DataSectionPtr evictOldest();

    std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
    Entry* head_ = nullptr;
    Entry* tail_ = nullptr;
    mutable std::mutex lock_;

    static std::atomic<uint64_t> s_maxBytes;
    static std::atomic<uint64_t> s_currentBytes;
};
