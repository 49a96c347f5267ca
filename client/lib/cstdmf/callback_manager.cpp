#include "cstdmf/callback_manager.h"

#include <algorithm>

#include "cstdmf/log.h"

namespace {

constexpr uint32_t kSlotMask = 0xFFFF;
constexpr size_t kMaxSlots = 0x10000;

} // namespace

CallbackManager::CallbackManager(Clock clock) : clock_(std::move(clock)) {}

bool CallbackManager::isLive(uint32_t id) const
{
    const uint32_t index = id & kSlotMask;
    return index != 0 && index < slots_.size() && slots_[index] == id;
}

uint32_t CallbackManager::allocateId()
{
    const uint32_t index = freeHead_ & kSlotMask;
    if (index != 0) {
        freeHead_ = slots_[index];
        slots_[index] = ((slots_[index] & ~kSlotMask) + 0x10000) | index;
        return slots_[index];
    }
    // Indexes past 0xFFFF would wrap into slot 0.
    if (slots_.size() >= kMaxSlots)
        return 0;
    const uint32_t id = 0x10000 | uint32_t(slots_.size());
    if (slots_.size() == slots_.capacity())
        slots_.reserve(std::max(slots_.size() + 1, slots_.capacity() * 3 / 2));
    slots_.push_back(id);
    return id;
}

void CallbackManager::freeId(uint32_t id)
{
    if (!isLive(id))
        return;
    uint32_t& slot = slots_[id & kSlotMask];
    slot = (slot & ~kSlotMask) | (freeHead_ & kSlotMask);
    freeHead_ = id;
}

int32_t CallbackManager::add(Callback function, double due)
{
    std::lock_guard guard(lock_);
    const uint32_t id = allocateId();
    if (id == 0) {
        OV_LOGF(Logging::Level::Error, nullptr,
                "CallbackManager::add: all %d callback ids are in use; callback dropped\n", int(kMaxSlots - 1));
        return 0;
    }
    pending_.emplace_back(std::move(function), due, int32_t(id));
    return int32_t(id);
}

void CallbackManager::cancel(int32_t id)
{
    std::lock_guard guard(lock_);
    if (!isLive(uint32_t(id))) {
        static constexpr Logging::SourceLocation nowhere{"", 0, "", nullptr};
        Logging::appLogger().logFormat(
            nowhere, Logging::Level::Info,
            "CallbackManager::cancel: trying to cancel non-existent callback with id='{}'.\n", id);
        return;
    }
    const auto matches = [id](const Entry& entry) { return entry.id == id; };
    Entry* found = nullptr;
    if (auto it = std::find_if(queue_.begin(), queue_.end(), matches); it != queue_.end())
        found = &*it;
    else if (auto pendingIt = std::find_if(pending_.begin(), pending_.end(), matches); pendingIt != pending_.end())
        found = &*pendingIt;
    if (found) {
        found->cancelled = true;
        found->id = 0;
    }
    freeId(uint32_t(id));
}

void CallbackManager::flush()
{
    std::lock_guard guard(lock_);
    for (Entry& entry : pending_)
        queue_.push_back(std::move(entry));
    pending_.clear();
    std::stable_sort(queue_.begin(), queue_.end(), [](const Entry& a, const Entry& b) { return a.due < b.due; });
}

void CallbackManager::process(double now)
{
    // Only this thread moves entries of the queue, so they stay put while
    // callbacks run unlocked.
    const auto firstNotDue =
        std::upper_bound(queue_.begin(), queue_.end(), now, [](double t, const Entry& entry) { return t < entry.due; });
    const size_t due = size_t(firstNotDue - queue_.begin());

    for (size_t i = 0; i < due; ++i) {
        Entry& entry = queue_[i];
        if (entry.cancelled)
            continue;
        const callback::ScheduleDecision decision = entry.function();
        // A callback that cancelled itself while running stays cancelled.
        if (!decision.repeat)
            entry.cancelled = true;
        entry.due = now + double(decision.delay);
    }

    std::lock_guard guard(lock_);
    size_t kept = 0;
    for (size_t i = 0; i < due; ++i) {
        Entry& entry = queue_[i];
        if (entry.cancelled) {
            freeId(uint32_t(entry.id));
        } else {
            if (kept != i)
                queue_[kept] = std::move(entry);
            ++kept;
        }
    }
    queue_.erase(queue_.begin() + ptrdiff_t(kept), queue_.begin() + ptrdiff_t(due));
}
