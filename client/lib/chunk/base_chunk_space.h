#pragma once

#include "chunk/chunk.h"
#include "chunk/chunk_obstacle.h"
#include "chunk/geometry_mapping.h"
#include "cstdmf/bounding_box.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class ChunkTerrainObstacle;

// A square of a column's quad tree with the obstacles that cover all of it.
// Child index: (upper half in x ? 1 : 0) + (upper half in z ? 2 : 0).
struct ObstacleQuadNode {
    std::array<std::unique_ptr<ObstacleQuadNode>, 4> children;
    std::vector<const ChunkObstacle*> obstacles;
};

// One grid cell in the x/z plane and the obstacles overlapping it, filed in
// a quad tree of 32 x 32 leaf squares.
struct Column {
    static constexpr int kDepth = 5;
    static constexpr int kLeaves = 1 << kDepth;

    Column(int x, int z, float chunkSize);

    void addObstacle(const ChunkObstacle& obstacle);
    void removeObstacle(const ChunkObstacle& obstacle);

    Chunk* chunk = nullptr;
    ObstacleQuadNode obstacles;
    float originX;
    float originZ;
    int depth = kDepth;
    float size;
    ChunkTerrainObstacle* terrainObstacle = nullptr;
    int x;
    int z;
};

// The root of the space classes: the space id, its mapping, its chunks and
// the grid of columns that collision queries walk.
class BaseChunkSpace : public SafeReferenceCountBase<StandardDeleter> {
public:
    explicit BaseChunkSpace(uint32_t id);
    ~BaseChunkSpace() override;
    BaseChunkSpace(const BaseChunkSpace&) = delete;
    BaseChunkSpace& operator=(const BaseChunkSpace&) = delete;

    virtual bool isLoaded() const = 0;
    virtual bool isActive() const = 0;
    // Holds the mapping and builds the grid of its cell range; the space
    // must be fresh or cleared.
    virtual void setMappingGrid(const SmartPointer<GeometryMapping>& mapping);
    // Binds every chunk: its items join the space.
    virtual void finishLoading();
    // Drops the grid, the chunks and the mapping; bounds and chunk size stay.
    virtual void clear();
    virtual void activateContent() {}
    virtual void deactivateContent() {}
    virtual void reportLeaks() {}

    uint32_t id() const { return id_; }
    const SmartPointer<GeometryMapping>& mapping() const { return mapping_; }
    float chunkSize() const { return chunkSize_; }
    void setChunkSize(float size) { chunkSize_ = size; }
    const BoundingBox& bounds() const { return bounds_; }
    int minGridX() const { return minGridX_; }
    int maxGridX() const { return maxGridX_; }
    int minGridZ() const { return minGridZ_; }
    int maxGridZ() const { return maxGridZ_; }
    int gridWidth() const { return gridWidth_; }
    int gridOffset() const { return gridOffset_; }
    const std::vector<Column>& columns() const { return columns_; }
    const std::vector<std::unique_ptr<Chunk>>& chunks() const { return chunks_; }

    // The chunk of the dense grid cell under point, or null.
    Chunk* chunkAtPoint(const Vector3& point) const;
    // The column of a cell: from the dense grid, else from the outer
    // columns, made there when create is set.
    Column* column(int x, int z, bool create);
    // Narrows the space's bounds to box inside the grid; a box larger than
    // the grid is refused, an empty or flat one resets to the whole grid.
    void setGridBounds(const BoundingBox& box);
    // Makes the chunk of cell (x, z) of the mapping and files it in its
    // column; null without a mapping.
    Chunk* createChunk(int x, int z);

    // Sweeps start..end through the columns and hands the obstacles' hits
    // to visitor. The distance of the last accepted hit, -1 without one.
    float collide(float cellSize, const Vector3& start, const Vector3& end, CollisionCallback& visitor);

protected:
    // Adopts the mapping's cell range and bounds and builds the columns.
    void adoptGrid(const SmartPointer<GeometryMapping>& mapping);
    void destroyChunks();

private:
    void buildColumns();
    int64_t denseIndex(int x, int z) const;

    uint32_t id_;
    SmartPointer<GeometryMapping> mapping_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<Column> columns_;
    std::unordered_map<uint64_t, Column> outerColumns_;
    float chunkSize_ = 0.f;
    int minGridX_ = 0;
    int minGridZ_ = 0;
    int maxGridX_ = 0;
    int maxGridZ_ = 0;
    BoundingBox bounds_;
    int gridOffset_ = 0;
    int gridWidth_ = 1;
};
