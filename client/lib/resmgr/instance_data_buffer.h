#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "cstdmf/matrix.h"

// Where a render queue finds the world transforms of a model's nodes: list
// entry e uses matrix[slots[remap[e]]] of both arrays.
struct NodeTransformTable {
    const uint16_t* slots = nullptr;
    const Matrix* current = nullptr;
    const Matrix* previous = nullptr;
};

// Growable byte buffer of per-draw instance blocks. A block is a 32-bit
// count followed by count x 96 payload bytes (two 3-vector transforms per
// node), or 128 bytes for a count of 0 (two matrices). Blocks are packed
// back to back; growing moves them, so holders of addresses subscribe to
// relocations.
class InstanceDataBuffer {
public:
    using RelocationListener = std::function<void(std::byte* newBase, std::byte* oldBase)>;

    static constexpr size_t kBytesPerInstance = 96;
    static constexpr size_t kSingleInstanceBytes = 128;

    explicit InstanceDataBuffer(size_t initialCapacity = 0);
    ~InstanceDataBuffer();
    InstanceDataBuffer(const InstanceDataBuffer&) = delete;
    InstanceDataBuffer& operator=(const InstanceDataBuffer&) = delete;

    // Appends a block whose count field holds `count`; the payload is left
    // for the caller to fill. The address stays valid until the next growth.
    std::byte* reserve(uint32_t count);

    // Reserves a block for the listed nodes and writes first their current,
    // then their previous-frame transforms, each as the matrix's first three
    // columns (so the translation lands in every vector's w).
    static std::byte* writeNodeTransforms(InstanceDataBuffer& buffer, const NodeTransformTable& nodes,
                                          const uint16_t* remap, std::span<const uint32_t> indices);

    void setRelocationListener(RelocationListener listener) { listener_ = std::move(listener); }

    std::byte* base() const { return base_; }
    size_t used() const { return static_cast<size_t>(cursor_ - base_); }
    size_t capacity() const { return static_cast<size_t>(end_ - base_); }

private:
    void grow(size_t needed);

    std::byte* base_ = nullptr;
    std::byte* cursor_ = nullptr;
    std::byte* end_ = nullptr;
    RelocationListener listener_;
};
