#pragma once

#include <sched.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace Concurrency::internal {

// The bounded multi-producer multi-consumer queue of pointers with a
// sequence number per cell: a cell's sequence tells producers and consumers
// whose turn it is, so neither side takes a lock. Capacity is a power of two.
template <class T>
class BoundedRing {
public:
    explicit BoundedRing(size_t capacity) : cells_(std::make_unique<Cell[]>(capacity)), mask_(capacity - 1)
    {
        for (size_t i = 0; i < capacity; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }

    // Like enqueue, but fails only when the ring is really full. A plain
    // enqueue also fails while the consumer of the cell it needs has claimed
    // the cell and not yet released it; a ring that holds as many cells as
    // there are values in circulation meets that case under load, and must
    // not take it for a full ring.
    bool enqueueUnlessFull(T* value)
    {
        while (!enqueue(value)) {
            if (usedSize() >= capacity())
                return false;
            sched_yield();
        }
        return true;
    }

    // False when the ring is full, or its next cell is still being released.
    bool enqueue(T* value)
    {
        uint64_t pos = enqueuePos_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & mask_];
            const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
            const int64_t dif = int64_t(sequence - pos);
            if (dif == 0) {
                if (enqueuePos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    cell.value = value;
                    cell.sequence.store(pos + 1, std::memory_order_release);
                    return true;
                }
            } else if (dif < 0) {
                return false;
            } else {
                pos = enqueuePos_.load(std::memory_order_relaxed);
            }
        }
    }

    // Null when the ring is empty.
    T* dequeue()
    {
        uint64_t pos = dequeuePos_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[pos & mask_];
            const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
            const int64_t dif = int64_t(sequence - (pos + 1));
            if (dif == 0) {
                if (dequeuePos_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                    T* value = cell.value;
                    cell.sequence.store(pos + mask_ + 1, std::memory_order_release);
                    return value;
                }
            } else if (dif < 0) {
                return nullptr;
            } else {
                pos = dequeuePos_.load(std::memory_order_relaxed);
            }
        }
    }

    // Entries in the ring as the two positions tell it (a snapshot).
    uint32_t usedSize() const
    {
        const uint64_t in = enqueuePos_.load(std::memory_order_relaxed);
        const uint64_t out = dequeuePos_.load(std::memory_order_relaxed);
        return in > out ? uint32_t(in - out) : 0;
    }
    size_t capacity() const { return mask_ + 1; }

private:
    struct Cell {
        std::atomic<uint64_t> sequence;
        T* value = nullptr;
    };

    alignas(64) std::unique_ptr<Cell[]> cells_;
    alignas(64) const uint64_t mask_;
    alignas(64) std::atomic<uint64_t> enqueuePos_{0};
    alignas(64) std::atomic<uint64_t> dequeuePos_{0};
};

} // namespace Concurrency::internal
