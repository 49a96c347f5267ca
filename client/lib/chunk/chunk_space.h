#pragma once

#include "chunk/base_chunk_space.h"

#include <cstdint>

// The concrete space: binds a folder's content to the space and switches
// it on and off as the camera enters and leaves. Spaces are made only by
// ChunkManager::space.
class ChunkSpace : public BaseChunkSpace {
public:
    explicit ChunkSpace(uint32_t id);
    ~ChunkSpace() override;

    bool isLoaded() const override { return loaded_; }
    bool isActive() const override { return active_; }
    void setActive(bool active) { active_ = active; }

    // Removes the mapping and everything loaded from it.
    void delMapping();

private:
    bool loaded_ = false;
    bool active_ = false;
};
