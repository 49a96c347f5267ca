#include "resmgr/data_section_census.h"

#include <atomic>

namespace {

std::atomic<DSCStuff*> censusSlot{nullptr};

} // namespace

DSCStuff* DSCStuff::instance()
{
    DSCStuff* census = censusSlot.load(std::memory_order_acquire);
    if (census != nullptr)
        return census;
    auto* made = new DSCStuff;
    made->incRef(); // the slot's reference
    if (censusSlot.compare_exchange_strong(census, made, std::memory_order_acq_rel))
        return made;
    delete made; // another thread's census won
    return census;
}

DSCStuff* DSCStuff::existingInstance()
{
    return censusSlot.load(std::memory_order_acquire);
}

void DSCStuff::deleteInstance()
{
    delete censusSlot.exchange(nullptr, std::memory_order_acq_rel);
}

DataSectionPtr DSCStuff::find(std::string_view path)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = byPath_.find(path);
    if (it == byPath_.end() || !it->second->tryIncRef())
        return nullptr;
    // The reference just taken moves into the result.
    DataSectionPtr section(it->second);
    it->second->decRef();
    return section;
}

DataSectionPtr DSCStuff::add(const std::string& path, DataSectionPtr section)
{
    if (!section)
        return nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto it = byPath_.find(path);
        if (it != byPath_.end()) {
            if (it->second->tryIncRef()) {
                DataSectionPtr stored(it->second);
                it->second->decRef();
                return stored; // the section passed in goes after the lock is left
            }
            // Dying: its destructor will find nothing left to remove.
            byPointer_.erase(it->second);
            byPath_.erase(it);
        }
        DataSection* raw = section.get();
        // One path per section, so that its destruction leaves nothing behind.
        if (const auto old = byPointer_.find(raw); old != byPointer_.end()) {
            byPath_.erase(old->second);
            old->second = path;
        } else {
            byPointer_.emplace(raw, path);
        }
        byPath_.emplace(path, raw);
    }
    return section;
}

void DSCStuff::remove(DataSection* section)
{
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = byPointer_.find(section);
    if (it == byPointer_.end())
        return;
    if (const auto byPath = byPath_.find(it->second); byPath != byPath_.end() && byPath->second == section) {
        byPath_.erase(byPath);
    }
    byPointer_.erase(it);
}

void DSCStuff::clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    byPath_.clear();
    byPointer_.clear();
}
