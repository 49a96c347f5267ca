#include "resmgr/prototype_dynamic_array.h"

#include <new>

namespace resmgr {
namespace {

constexpr int64_t kEndOfList = -1;
constexpr int64_t kGroupFull = -2;

} // namespace

PrototypeDynamicArray::PrototypeDynamicArray(uint32_t recordSize)
    : recordSize_(recordSize), perPage_(recordsPerPage(recordSize)), groupsPerPage_(perPage_ / kGroupSize)
{
}

PrototypeDynamicArray::~PrototypeDynamicArray() = default;

uint64_t* PrototypeDynamicArray::freeWords(size_t page) const
{
    return reinterpret_cast<uint64_t*>(pages_[page].get() + uint64_t(perPage_) * recordSize_);
}

int64_t* PrototypeDynamicArray::links(size_t page) const
{
    return reinterpret_cast<int64_t*>(freeWords(page) + groupsPerPage_);
}

int64_t& PrototypeDynamicArray::link(int64_t group) const
{
    return links(static_cast<size_t>(group / groupsPerPage_))[group % groupsPerPage_];
}

uint64_t& PrototypeDynamicArray::freeWord(int64_t group) const
{
    return freeWords(static_cast<size_t>(group / groupsPerPage_))[group % groupsPerPage_];
}

bool PrototypeDynamicArray::addPage()
{
    if (uint64_t(capacity()) + perPage_ > kMaxRecords)
        return false;
    std::unique_ptr<char[]> page(new (std::nothrow) char[kPageBytes]());
    if (!page)
        return false;
    pages_.push_back(std::move(page));
    const size_t p = pages_.size() - 1;
    const int64_t first = int64_t(p) * groupsPerPage_;
    for (uint32_t g = 0; g < groupsPerPage_; ++g) {
        freeWords(p)[g] = ~uint64_t(0);
        links(p)[g] = g + 1 < groupsPerPage_ ? first + g + 1 : kEndOfList;
    }
    head_ = first;
    return true;
}

uint32_t PrototypeDynamicArray::allocate()
{
    if (head_ < 0 && !addPage())
        return kNoSlot;
    const int64_t group = head_;
    uint64_t& word = freeWord(group);
    const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(word));
    word &= ~(uint64_t(1) << bit);
    if (word == 0) {
        head_ = link(group);
        link(group) = kGroupFull;
    }
    ++live_;
    return static_cast<uint32_t>(group * kGroupSize + bit);
}

void PrototypeDynamicArray::release(uint32_t index)
{
    if (index >= capacity() || !isLive(index))
        return;
    const int64_t group = index / kGroupSize;
    freeWord(group) |= uint64_t(1) << (index % kGroupSize);
    if (link(group) == kGroupFull) {
        link(group) = head_;
        head_ = group;
    }
    --live_;
}

bool PrototypeDynamicArray::isLive(uint32_t index) const
{
    if (index >= capacity())
        return false;
    return (freeWord(index / kGroupSize) & (uint64_t(1) << (index % kGroupSize))) == 0;
}

char* PrototypeDynamicArray::record(uint32_t index) const
{
    return pages_[index / perPage_].get() + uint64_t(index % perPage_) * recordSize_;
}

} // namespace resmgr
