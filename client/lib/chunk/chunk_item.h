#pragma once

#include "cstdmf/reference_count.h"

#include <cstdint>

class Chunk;

// Everything placed in a chunk. An item is made outside any chunk and
// tossed into its chunk when the chunk is bound, and out (null) before it
// is removed.
class ChunkItem : public SafeReferenceCountBase<StandardDeleter> {
public:
    ChunkItem() = default;
    ChunkItem(const ChunkItem&) = delete;
    ChunkItem& operator=(const ChunkItem&) = delete;

    virtual void toss(Chunk* chunk) { chunk_ = chunk; }
    virtual void tick(float /*dTime*/) {}

    Chunk* chunk() const { return chunk_; }

private:
    Chunk* chunk_ = nullptr;
};
