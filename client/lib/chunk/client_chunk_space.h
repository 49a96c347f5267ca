#pragma once

#include "chunk/base_chunk_space.h"
#include "chunk/world_services.h"
#include "cstdmf/vector4.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

// The client half of a chunk space: what it needs to be simulated and
// drawn while it is the camera space.
class ClientChunkSpace : public BaseChunkSpace {
public:
    static constexpr uint32_t kSceneGraphNodes = 0x4000;

    explicit ClientChunkSpace(uint32_t id);
    ~ClientChunkSpace() override;

    // Advances the ticking items; an item may leave the set during its own
    // tick.
    void tick(float dTime);
    // The set keeps one reference per item.
    void addTickingItem(ChunkItem& item);
    void removeTickingItem(ChunkItem& item);
    size_t tickingItemCount() const;

    void clear() override;
    void activateContent() override;
    void deactivateContent() override;
    // Checks for scene-graph nodes left after a clear now and three more
    // times through the background queue, and reports them on the last.
    void reportLeaks() override;

    SpaceSceneGraph* sceneGraph() const { return sceneGraph_.get(); }

private:
    mutable std::recursive_mutex contentLock_;
    std::unordered_map<ChunkItem*, SmartPointer<ChunkItem>> tickingItems_;
    std::unique_ptr<SpaceSceneGraph> sceneGraph_;
};

// The "ChunkSpaceTransform" constant: maps world x/z of the camera space's
// grid onto 0..1 (v running opposite to z). With no camera space it leaves
// value as it was. Always true.
bool chunkSpaceTransform(Vector4& value);
