#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace callback {

// What a callback asks for after it has run.
struct ScheduleDecision {
    bool repeat;
    // Seconds from the processing time to the next call.
    float delay;
};

} // namespace callback

// Callbacks due at times on a clock, run once per frame on the main thread.
// Any thread may add and cancel; flush and process belong to the main
// thread, which runs callbacks without holding the lock, so callbacks may
// add and cancel callbacks themselves.
//
// An id is a 16-bit slot index (1 to 65535) and a 16-bit generation, so an
// id that has finished or been cancelled stays recognisably stale after its
// slot is reused. Freed slots are reused last-freed first.
class CallbackManager {
public:
    using Callback = std::function<callback::ScheduleDecision()>;
    using Clock = std::function<double()>;

    explicit CallbackManager(Clock clock);
    CallbackManager(const CallbackManager&) = delete;
    CallbackManager& operator=(const CallbackManager&) = delete;

    double time() const { return clock_(); }

    // Schedules the callback for the absolute time due; it runs at the first
    // processing after the next flush whose time has reached due. Returns
    // its id, or 0 (and drops the callback) when all 65535 ids are live.
    int32_t add(Callback function, double due);
    // A callback about to run on the main thread may still run once when
    // cancelled from another thread.
    void cancel(int32_t id);
    // Moves the callbacks added since the last flush into the schedule.
    void flush();
    // Runs the callbacks due at time now.
    void process(double now);

private:
    struct Entry {
        Entry(Callback f, double d, int32_t i) : function(std::move(f)), due(d), id(i) {}
        Entry(Entry&& other) noexcept
            : function(std::move(other.function)), due(other.due), id(other.id), cancelled(other.cancelled.load())
        {
        }
        Entry& operator=(Entry&& other) noexcept
        {
            function = std::move(other.function);
            due = other.due;
            id = other.id;
            cancelled = other.cancelled.load();
            return *this;
        }

        Callback function;
        double due;
        int32_t id; // 0 once cancelled through cancel()
        // Set by cancel() on any thread while the main thread runs entries.
        std::atomic<bool> cancelled{false};
    };

    bool isLive(uint32_t id) const;
    uint32_t allocateId();
    void freeId(uint32_t id);

    std::deque<Entry> queue_;
    std::vector<Entry> pending_;
    // A live slot holds its id; a free one the next free slot's index in its
    // low half and its last generation in the high half. Slot 0 is unused.
    std::vector<uint32_t> slots_{0};
    uint32_t freeHead_ = 0;
    Clock clock_;
    std::mutex lock_;
};
