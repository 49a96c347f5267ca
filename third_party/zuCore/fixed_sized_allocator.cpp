#include "zuCore/fixed_sized_allocator.h"

#include "zuCore/internal/allocator_assert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace ZU {
namespace {

constexpr std::size_t InitialPoolTableCapacity = 64;
constexpr std::size_t MinItemSize = 8; // room for the free-list link

void* nextFreeItem(const void* item)
{
    void* next;
    std::memcpy(&next, item, sizeof(next));
    return next;
}

void setNextFreeItem(void* item, void* next)
{
    std::memcpy(item, &next, sizeof(next));
}

} // namespace

FixedSizedAllocator::FixedSizedAllocator(std::size_t maxPooledSize, std::size_t poolSize)
    : poolSize_(poolSize), allocateMemory_([](std::size_t size, MemoryKind) { return ::operator new(size); }),
      freeMemory_([](void* memory, MemoryKind) { ::operator delete(memory); }), maxPooledSize_(maxPooledSize)
{
}

FixedSizedAllocator::~FixedSizedAllocator()
{
    for (std::size_t i = 0; i < poolTableCapacity_; ++i)
        if (poolTable_[i].start != nullptr)
            freeMemory_(poolTable_[i].start, MemoryKind::Pool);
    if (poolTable_ != nullptr)
        freeMemory_(poolTable_, MemoryKind::PoolTable);
}

void FixedSizedAllocator::setMemoryFunctions(AllocateFunction allocate, FreeFunction free)
{
    std::lock_guard lock(mutex_);
    allocateMemory_ = std::move(allocate);
    freeMemory_ = std::move(free);
}

void FixedSizedAllocator::setAutoAddPools(bool autoAddPools)
{
    std::lock_guard lock(mutex_);
    autoAddPools_ = autoAddPools;
}

std::size_t FixedSizedAllocator::numPools() const
{
    std::lock_guard lock(mutex_);
    return numPools_;
}

std::size_t FixedSizedAllocator::itemSize(std::size_t sizeClass) const
{
    std::lock_guard lock(mutex_);
    return sizeClass < numPools_ ? itemSizes_[sizeClass] : 0;
}

int FixedSizedAllocator::findPool(std::size_t size)
{
    int firstFit = -1;
    for (std::size_t i = 0; i < numPools_; ++i) {
        if (itemSizes_[i] >= size) {
            firstFit = static_cast<int>(i);
            break;
        }
    }
    if (!autoAddPools_ || size > maxPooledSize_)
        return firstFit;

    // A larger class would serve the request too, but its own class wastes
    // less; make it unless it exists.
    const std::size_t classSize = std::bit_ceil(std::max(size, MinItemSize));
    if (firstFit != -1 && itemSizes_[firstFit] == classSize)
        return firstFit;

    ZU_ALLOCATOR_ASSERT(numPools_ < static_cast<size_t>(MaxPools));
    const std::size_t at = firstFit == -1 ? numPools_ : static_cast<std::size_t>(firstFit);
    std::copy_backward(itemSizes_ + at, itemSizes_ + numPools_, itemSizes_ + numPools_ + 1);
    std::copy_backward(poolLists_ + at, poolLists_ + numPools_, poolLists_ + numPools_ + 1);
    itemSizes_[at] = classSize;
    poolLists_[at] = nullptr;
    ++numPools_;
    return static_cast<int>(at);
}

void* FixedSizedAllocator::allocate(std::size_t size)
{
    std::unique_lock lock(mutex_);
    const int pool = findPool(size);
    if (pool == -1) {
        lock.unlock();
        return allocateMemory_(size, MemoryKind::Item);
    }
    ZU_ALLOCATOR_ASSERT(pool < static_cast<int>(numPools_));

    PoolHeader* header = poolLists_[pool];
    while (header != nullptr && header->numFree == 0)
        header = header->next;
    if (header == nullptr) {
        reserveTableEntry();
        header = makePool(pool);
        registerPool(header);
    }
    return takeItem(pool, header);
}

FixedSizedAllocator::PoolHeader* FixedSizedAllocator::makePool(int sizeClass)
{
    const std::size_t itemSize = itemSizes_[sizeClass];
    const std::size_t numPoolItems = poolSize_ / itemSize;
    ZU_ALLOCATOR_ASSERT(numPoolItems > 0);

    void* memory = allocateMemory_(sizeof(PoolHeader) + numPoolItems * itemSize, MemoryKind::Pool);
    auto* header = static_cast<PoolHeader*>(memory);
    char* first = static_cast<char*>(memory) + sizeof(PoolHeader);
    for (std::size_t i = 0; i < numPoolItems; ++i)
        setNextFreeItem(first + i * itemSize, i + 1 < numPoolItems ? first + (i + 1) * itemSize : nullptr);

    PoolHeader* head = poolLists_[sizeClass];
    *header = PoolHeader{nullptr, head, first, numPoolItems, numPoolItems, itemSize};
    if (head != nullptr)
        head->previous = header;
    poolLists_[sizeClass] = header;
    return header;
}

void* FixedSizedAllocator::takeItem(int sizeClass, PoolHeader* pool)
{
    void* item = pool->freeItems;
    checkPointer(pool, item);
    pool->freeItems = nextFreeItem(item);
    if (pool->freeItems != nullptr)
        checkPointer(pool, pool->freeItems);
    --pool->numFree;

    PoolHeader*& head = poolLists_[sizeClass];
    if (pool->numFree > 0 && pool != head) {
        pool->previous->next = pool->next;
        if (pool->next != nullptr)
            pool->next->previous = pool->previous;
        pool->previous = nullptr;
        pool->next = head;
        head->previous = pool;
        head = pool;
    }
    return item;
}

// Makes room for one more pool before the pool is made, so that a pool
// never exists without its table entry.
void FixedSizedAllocator::reserveTableEntry()
{
    if (poolTable_ == nullptr) {
        void* memory = allocateMemory_(InitialPoolTableCapacity * sizeof(PoolTableEntry), MemoryKind::PoolTable);
        poolTable_ = static_cast<PoolTableEntry*>(memory);
        std::fill_n(poolTable_, InitialPoolTableCapacity, PoolTableEntry{});
        poolTableCapacity_ = InitialPoolTableCapacity;
    } else if (poolTableCount_ == poolTableCapacity_) {
        const std::size_t capacity = 2 * poolTableCapacity_;
        auto* table =
            static_cast<PoolTableEntry*>(allocateMemory_(capacity * sizeof(PoolTableEntry), MemoryKind::PoolTable));
        std::copy_n(poolTable_, poolTableCapacity_, table);
        std::fill(table + poolTableCapacity_, table + capacity, PoolTableEntry{});
        freeMemory_(poolTable_, MemoryKind::PoolTable);
        poolTable_ = table;
        poolTableCapacity_ = capacity;
    }
}

void FixedSizedAllocator::registerPool(PoolHeader* pool)
{
    char* start = reinterpret_cast<char*>(pool);
    char* end = start + sizeof(PoolHeader) + pool->numItems_ * pool->itemSize;
    PoolTableEntry* entry = std::find_if(poolTable_, poolTable_ + poolTableCapacity_,
                                         [](const PoolTableEntry& e) { return e.start == nullptr; });
    *entry = {start, end};
    ++poolTableCount_;
}

void FixedSizedAllocator::deallocate(void* item)
{
    if (item == nullptr)
        return;

    std::unique_lock lock(mutex_);
    const char* address = static_cast<const char*>(item);
    PoolTableEntry* entry = std::find_if(poolTable_, poolTable_ + poolTableCapacity_, [&](const PoolTableEntry& e) {
        return e.start != nullptr && e.start < address && address < e.end;
    });
    if (entry == poolTable_ + poolTableCapacity_) {
        lock.unlock();
        freeMemory_(item, MemoryKind::Item);
        return;
    }

    auto* pool = reinterpret_cast<PoolHeader*>(entry->start);
    checkPointer(pool, item);
    setNextFreeItem(item, pool->freeItems);
    pool->freeItems = item;
    ++pool->numFree;
    if (pool->numFree == pool->numItems_)
        returnPool(pool, *entry);
}

void FixedSizedAllocator::returnPool(PoolHeader* pool, PoolTableEntry& entry)
{
    if (pool->previous != nullptr)
        pool->previous->next = pool->next;
    if (pool->next != nullptr)
        pool->next->previous = pool->previous;
    if (pool->previous == nullptr) {
        const int index = findPool(pool->itemSize);
        ZU_ALLOCATOR_ASSERT(index != -1);
        poolLists_[index] = pool->next;
    }
    freeMemory_(pool, MemoryKind::Pool);

    entry = {};
    if (--poolTableCount_ == 0) {
        freeMemory_(poolTable_, MemoryKind::PoolTable);
        poolTable_ = nullptr;
        poolTableCapacity_ = 0;
    }
}

void FixedSizedAllocator::checkPointer(const PoolHeader* pool, const void* item)
{
    const char* cPtr = static_cast<const char*>(item);
    const char* cPool = reinterpret_cast<const char*>(pool);
    const std::size_t allocWithBoundSize = pool->itemSize;
    ZU_ALLOCATOR_ASSERT(cPtr >= (cPool + sizeof(PoolHeader)));
    ZU_ALLOCATOR_ASSERT(cPtr < (cPool + sizeof(PoolHeader) + pool->numItems_ * allocWithBoundSize));
    const std::size_t offset = cPtr - (cPool + sizeof(PoolHeader));
    ZU_ALLOCATOR_ASSERT((offset % allocWithBoundSize) == 0);
}

} // namespace ZU
