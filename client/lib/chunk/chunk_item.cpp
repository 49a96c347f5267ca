#include "chunk/chunk_item.h"

#include "chunk/chunk.h"
#include "chunk/client_chunk_space.h"
#include "cstdmf/log.h"
#include "cstdmf/matrix_math.h"

#include <algorithm>

namespace {
constexpr float kHuge = 3.4028235e38f;
}

ChunkItem::ChunkItem() : worldBounds_{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}} {}

void ChunkItem::updateWorldBounds()
{
    static const BoundingBox unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    BoundingBox box{{kHuge, kHuge, kHuge}, {-kHuge, -kHuge, -kHuge}};
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p{(corner & 1) ? unit.max.x : unit.min.x, (corner & 2) ? unit.max.y : unit.min.y,
                        (corner & 4) ? unit.max.z : unit.min.z};
        const Vector4 v = transformPoint(p, transform_);
        for (int k = 0; k < 3; ++k) {
            box.min[k] = std::min(box.min[k], v[k]);
            box.max[k] = std::max(box.max[k], v[k]);
        }
    }
    worldBounds_ = box;
}

void ChunkItem::toss(Chunk* chunk)
{
    if (wantFlags_ & kWantsTick) {
        SmartPointer<ChunkItem> self(this);
        if (chunk && chunk->space())
            chunk->space()->addTickingItem(*this);
        else if (!chunk && chunk_ && chunk_->space())
            chunk_->space()->removeTickingItem(*this);
    }
    chunk_ = chunk;
}

Matrix ChunkItem::worldTransform() const
{
    return chunk_ ? transform_ * chunk_->transform() : transform_;
}

void ChunkItem::setGuid(std::string_view text)
{
    guid_ = {};
    if (text.empty())
        return;
    UniqueID parsed;
    if (UniqueID::fromString(text, parsed))
        guid_ = parsed;
    else
        OV_LOG(Logging::Level::Error, "CStdMF", "Error parsing UniqueID : {}\n", text);
}
