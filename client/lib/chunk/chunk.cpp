#include "chunk/chunk.h"

#include "cstdmf/lock_stripe.h"

Chunk::~Chunk()
{
    LockStripe::Guard guard(this);
    if (bound_)
        for (const auto& item : items_)
            item->toss(nullptr);
}

void Chunk::addStaticItem(const SmartPointer<ChunkItem>& item)
{
    LockStripe::Guard guard(this);
    items_.push_back(item);
    if (bound_)
        item->toss(this);
}
