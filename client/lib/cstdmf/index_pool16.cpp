#include "cstdmf/index_pool16.h"

#include "zuCore/assert.h"

#include <algorithm>

void IndexPool16::init(std::uint16_t newCapacity, std::uint16_t first)
{
    ZU_ASSERT(first <= 1 && first + newCapacity - 1 < NoHandle);
    release();
    capacity = newCapacity;
    // One block: capacity + 1 sparse entries (handles may reach capacity),
    // then capacity dense entries.
    sparse = new std::uint16_t[2 * std::size_t{capacity} + 1];
    dense = sparse + capacity + 1;
    std::fill_n(sparse, capacity + 1, NoHandle);
    for (std::uint16_t i = 0; i < capacity; ++i)
        dense[i] = static_cast<std::uint16_t>(first + i);
    count = 0;
}

void IndexPool16::release()
{
    delete[] sparse;
    sparse = nullptr;
    dense = nullptr;
}

std::uint16_t IndexPool16::acquire()
{
    if (count == capacity)
        return NoHandle;
    const std::uint16_t handle = dense[count];
    sparse[handle] = count;
    ++count;
    return handle;
}

IndexPool16::Move IndexPool16::releaseHandle(std::uint16_t handle)
{
    if (!inUse(handle))
        return {0, 0};
    const std::uint16_t last = count - 1;
    const std::uint16_t index = sparse[handle];
    dense[index] = dense[last];
    sparse[dense[index]] = index;
    dense[last] = handle;
    sparse[handle] = NoHandle;
    count = last;
    return {last, index};
}
