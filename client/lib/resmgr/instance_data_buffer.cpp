#include "resmgr/instance_data_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

InstanceDataBuffer::InstanceDataBuffer(size_t initialCapacity)
{
    if (initialCapacity != 0) {
        base_ = static_cast<std::byte*>(::operator new(initialCapacity));
    }
    cursor_ = base_;
    end_ = base_ + initialCapacity;
}

InstanceDataBuffer::~InstanceDataBuffer()
{
    ::operator delete(base_);
}

std::byte* InstanceDataBuffer::reserve(uint32_t count)
{
    const size_t payload = count == 0 ? kSingleInstanceBytes : size_t{count} * kBytesPerInstance;
    const size_t needed = payload + sizeof(uint32_t);
    if (needed > static_cast<size_t>(end_ - cursor_))
        grow(needed);

    std::byte* block = cursor_;
    std::memcpy(block, &count, sizeof(count));
    cursor_ += needed;
    return block;
}

void InstanceDataBuffer::grow(size_t needed)
{
    const size_t oldCapacity = capacity();
    const size_t inUse = used();
    // Half as much again, unless one block asks for more than that gives.
    size_t newCapacity = static_cast<size_t>(static_cast<double>(oldCapacity) * 1.5);
    newCapacity = std::max(newCapacity, inUse + needed);

    auto* newBase = static_cast<std::byte*>(::operator new(newCapacity));
    if (inUse != 0)
        std::memcpy(newBase, base_, inUse);
    std::byte* oldBase = base_;
    base_ = newBase;
    cursor_ = newBase + inUse;
    end_ = newBase + newCapacity;
    // The old block goes only after the listener has rebased, so its
    // addresses still name live memory while it runs.
    if (listener_)
        listener_(newBase, oldBase);
    ::operator delete(oldBase);
}

namespace {

std::byte* writeColumns(std::byte* out, const Matrix& m)
{
    for (int column = 0; column < 3; ++column) {
        const float vector[4] = {m.m[0][column], m.m[1][column], m.m[2][column], m.m[3][column]};
        std::memcpy(out, vector, sizeof(vector));
        out += sizeof(vector);
    }
    return out;
}

} // namespace

std::byte* InstanceDataBuffer::writeNodeTransforms(InstanceDataBuffer& buffer, const NodeTransformTable& nodes,
                                                   const uint16_t* remap, std::span<const uint32_t> indices)
{
    std::byte* block = buffer.reserve(static_cast<uint32_t>(indices.size()));
    std::byte* out = block + sizeof(uint32_t);
    for (uint32_t entry : indices)
        out = writeColumns(out, nodes.current[nodes.slots[remap[entry]]]);
    for (uint32_t entry : indices)
        out = writeColumns(out, nodes.previous[nodes.slots[remap[entry]]]);
    return block;
}
