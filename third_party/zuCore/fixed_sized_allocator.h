#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace ZU {

// Pools small objects by size class. A request is served by the class of
// its size rounded up to a power of two (at least 8), made on first use;
// each class owns pools of `poolSize` bytes of items chained in a free list,
// with no header per item. Requests above `maxPooledSize` go to the owner's
// allocate function. A pool is returned as soon as its last item comes back.
// Thread-safe: one mutex guards each allocator.
class FixedSizedAllocator {
public:
    static constexpr std::size_t MaxPools = 16;

    // What the owner's memory functions are asked for.
    enum class MemoryKind : int {
        PoolTable = 0, // the table that finds the pool of an item
        Pool = 1,
        Item = 2, // a request served outside the pools
    };
    // Never returns null.
    using AllocateFunction = std::function<void*(std::size_t size, MemoryKind kind)>;
    using FreeFunction = std::function<void(void* memory, MemoryKind kind)>;

    // Memory comes from operator new and delete until the owner sets its own.
    FixedSizedAllocator(std::size_t maxPooledSize, std::size_t poolSize);
    ~FixedSizedAllocator();
    FixedSizedAllocator(const FixedSizedAllocator&) = delete;
    FixedSizedAllocator& operator=(const FixedSizedAllocator&) = delete;

    void setMemoryFunctions(AllocateFunction allocate, FreeFunction free);
    // Off: no new size class is made; requests fit the existing ones or go
    // to the allocate function.
    void setAutoAddPools(bool autoAddPools);

    void* allocate(std::size_t size);
    void deallocate(void* item); // null is fine

    // The item sizes of the classes in use, ascending.
    std::size_t numPools() const;
    std::size_t itemSize(std::size_t sizeClass) const;

private:
    struct PoolHeader {
        PoolHeader* previous;
        PoolHeader* next;
        void* freeItems;
        std::uint64_t numFree;
        std::uint64_t numItems_;
        std::uint64_t itemSize;
    };
    static_assert(sizeof(PoolHeader) == 48);

    struct PoolTableEntry {
        char* start;
        char* end;
    };

    int findPool(std::size_t size);
    PoolHeader* makePool(int sizeClass);
    void* takeItem(int sizeClass, PoolHeader* pool);
    void reserveTableEntry();
    void registerPool(PoolHeader* pool);
    void returnPool(PoolHeader* pool, PoolTableEntry& entry);
    static void checkPointer(const PoolHeader* pool, const void* item);

    std::size_t poolSize_;
    std::size_t itemSizes_[MaxPools] = {};
    PoolHeader* poolLists_[MaxPools] = {};
    std::size_t numPools_ = 0;
    mutable std::mutex mutex_;
    AllocateFunction allocateMemory_;
    FreeFunction freeMemory_;
    bool autoAddPools_ = true;
    std::size_t maxPooledSize_;
    PoolTableEntry* poolTable_ = nullptr;
    std::size_t poolTableCapacity_ = 0;
    std::size_t poolTableCount_ = 0;
};

} // namespace ZU
