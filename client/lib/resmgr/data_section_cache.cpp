#include "resmgr/data_section_cache.h"

namespace {

std::atomic<DataSectionCache*> cacheSlot{nullptr};

} // namespace

std::atomic<uint64_t> DataSectionCache::s_maxBytes{0};
std::atomic<uint64_t> DataSectionCache::s_currentBytes{0};

DataSectionCache* DataSectionCache::instance()
{
    DataSectionCache* cache = cacheSlot.load(std::memory_order_acquire);
    if (cache != nullptr)
        return cache;
    auto* made = new DataSectionCache;
    if (cacheSlot.compare_exchange_strong(cache, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return cache;
}

void DataSectionCache::fini()
{
    DataSectionCache* cache = cacheSlot.exchange(nullptr, std::memory_order_acq_rel);
    if (cache == nullptr)
        return;
    cache->clear();
    delete cache;
}

void DataSectionCache::unlink(Entry& entry)
{
    (entry.previous != nullptr ? entry.previous->next : head_) = entry.next;
    (entry.next != nullptr ? entry.next->previous : tail_) = entry.previous;
    entry.previous = entry.next = nullptr;
}

void DataSectionCache::pushFront(Entry& entry)
{
    entry.previous = nullptr;
    entry.next = head_;
    (head_ != nullptr ? head_->previous : tail_) = &entry;
    head_ = &entry;
}

DataSectionPtr DataSectionCache::evictOldest()
{
    if (tail_ == nullptr)
        return nullptr;
    Entry& oldest = *tail_;
    s_currentBytes -= oldest.size;
    unlink(oldest);
    DataSectionPtr section = std::move(oldest.section);
    entries_.erase(entries_.find(oldest.path));
    return section;
}

// Sections leave the cache while its lock is held but are released after
// it is left, so a destructor never runs under the cache lock.
void DataSectionCache::add(const std::string& path, DataSectionPtr section)
{
    if (!section)
        return;
    const uint64_t size = section->sizeInBytes();
    if (size == 0 || size > s_maxBytes)
        return;

    std::vector<DataSectionPtr> released;
    {
        std::lock_guard<std::mutex> guard(lock_);
        while (tail_ != nullptr && s_maxBytes < size + s_currentBytes)
            released.push_back(evictOldest());

        const auto it = entries_.find(path);
        if (it == entries_.end()) {
            auto entry = std::make_unique<Entry>();
            entry->path = path;
            entry->section = std::move(section);
            entry->size = size;
            pushFront(*entry);
            entries_.emplace(path, std::move(entry));
        } else {
            Entry& entry = *it->second;
            s_currentBytes -= entry.size;
            released.push_back(std::exchange(entry.section, std::move(section)));
            entry.size = size;
        }
        s_currentBytes += size;
    }
}

DataSectionPtr DataSectionCache::find(std::string_view path)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = entries_.find(path);
    if (it == entries_.end())
        return nullptr;
    Entry& entry = *it->second;
    if (head_ != &entry) {
        unlink(entry);
        pushFront(entry);
    }
    return entry.section;
}

void DataSectionCache::remove(std::string_view path)
{
    DataSectionPtr released;
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = entries_.find(path);
    if (it == entries_.end())
        return;
    Entry& entry = *it->second;
    s_currentBytes -= entry.size;
    unlink(entry);
    released = std::move(entry.section);
    entries_.erase(it);
}

void DataSectionCache::clear()
{
    std::vector<DataSectionPtr> released;
    std::lock_guard<std::mutex> guard(lock_);
    while (tail_ != nullptr)
        released.push_back(evictOldest());
    s_currentBytes = 0;
}

void DataSectionCache::setMaxBytes(uint64_t maxBytes)
{
    std::lock_guard<std::mutex> guard(lock_);
    s_maxBytes = maxBytes;
}

uint64_t DataSectionCache::maxBytes() const
{
    return s_maxBytes;
}
uint64_t DataSectionCache::currentBytes() const
{
    return s_currentBytes;
}
