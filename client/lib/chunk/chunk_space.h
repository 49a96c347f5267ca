#pragma once

#include "chunk/base_chunk_space.h"

#include <cstdint>
#include <string>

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

    // Maps the folder at path into the space and builds its grid; a folder
    // the space cannot take is refused with an error and null. A mapping
    // already held is removed first.
    GeometryMapping* setMapping(const Matrix& transform, const std::string& path);
    // Removes the mapping and everything loaded from it.
    void delMapping();

private:
    bool loaded_ = false;
    bool active_ = false;
};
