#include "chunk/base_chunk_space.h"

#include "cstdmf/lock_stripe.h"
#include "cstdmf/log.h"
#include "cstdmf/matrix_math.h"
#include "cstdmf/vector_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kHeight = 10000.f;
// Stands for the open ends of an axis the segment runs parallel to.
constexpr float kOpen = 8.5070587e37f;
constexpr float kObstacleMargin = 0.01f;

// Counts collision queries, so that each obstacle is tested once per query.
int32_t queryCounter = 0;

uint64_t outerKey(int x, int z)
{
    return (uint64_t(uint32_t(z)) << 32) | uint32_t(x);
}

struct LeafRect {
    int x0, z0, x1, z1;
};

// The leaf squares of a column an obstacle's world box covers; false when
// it lies wholly outside the column.
bool leafRect(const Column& column, const ChunkObstacle& obstacle, LeafRect& rect)
{
    BoundingBox box = obstacle.localBox();
    box.transformBy(obstacle.transform());
    const float scale = float(1 << column.depth) / column.size;
    rect.x0 = int((box.min.x - column.originX) * scale);
    rect.z0 = int((box.min.z - column.originZ) * scale);
    rect.x1 = int((box.max.x - column.originX) * scale);
    rect.z1 = int((box.max.z - column.originZ) * scale);
    if (rect.x1 < 0 || rect.z1 < 0 || rect.x0 >= Column::kLeaves || rect.z0 >= Column::kLeaves)
        return false;
    rect.x0 = std::max(rect.x0, 0);
    rect.z0 = std::max(rect.z0, 0);
    rect.x1 = std::min(rect.x1, Column::kLeaves - 1);
    rect.z1 = std::min(rect.z1, Column::kLeaves - 1);
    return true;
}

// Walks the nodes the rectangle splits into at level `level`: a node it
// covers whole gets visit(node); others are split between the children,
// which are made on the way only when create is set.
template <class Visit>
void descend(ObstacleQuadNode& node, LeafRect r, int level, bool create, const Visit& visit)
{
    const int full = (1 << level) - 1;
    if (r.x0 == 0 && r.z0 == 0 && r.x1 == full && r.z1 == full) {
        visit(node);
        return;
    }
    const int half = 1 << (level - 1);
    for (int child : {2, 0, 1, 3}) {
        const bool upperX = (child & 1) != 0;
        const bool upperZ = (child & 2) != 0;
        LeafRect part = r;
        if (upperX ? r.x1 < half : r.x0 >= half)
            continue;
        if (upperZ ? r.z1 < half : r.z0 >= half)
            continue;
        if (upperX) {
            part.x0 = std::max(r.x0, half) - half;
            part.x1 = r.x1 - half;
        } else {
            part.x1 = std::min(r.x1, half - 1);
        }
        if (upperZ) {
            part.z0 = std::max(r.z0, half) - half;
            part.z1 = r.z1 - half;
        } else {
            part.z1 = std::min(r.z1, half - 1);
        }
        auto& slot = node.children[child];
        if (!slot) {
            if (!create)
                continue;
            slot = std::make_unique<ObstacleQuadNode>();
        }
        descend(*slot, part, level - 1, create, visit);
    }
}

// The parameters t in which a + t * d lies within [lo, hi] on one axis.
void axisRange(float a, float d, float lo, float hi, float& t0, float& t1)
{
    if (std::fabs(d) < kEpsilon) {
        if (a >= lo && a <= hi) {
            t0 = -kOpen;
            t1 = kOpen;
        } else {
            t0 = kOpen;
            t1 = -kOpen;
        }
        return;
    }
    t0 = (lo - a) / d;
    t1 = (hi - a) / d;
    if (t0 > t1)
        std::swap(t0, t1);
}

// Hands each obstacle of the column's quad nodes that the x/z segment part
// a..b crosses to visit, nearest nodes first; stops when visit returns true.
template <class Visit>
bool walkQuadTree(const Column& column, float ax, float az, float bx, float bz, const Visit& visit)
{
    struct Entry {
        const ObstacleQuadNode* node;
        int x;
        int z;
        int level;
    };
    Entry stack[20];
    int top = 0;
    stack[top++] = {&column.obstacles, 0, 0, column.depth};
    const float leaf = column.size / float(1 << column.depth);
    const float dx = bx - ax;
    const float dz = bz - az;
    const int nearest = (dx < 0.f ? 1 : 0) + (dz < 0.f ? 2 : 0);
    const int order[4] = {nearest ^ 3, nearest ^ 1, nearest ^ 2, nearest};
    while (top > 0) {
        const Entry e = stack[--top];
        for (const ChunkObstacle* obstacle : e.node->obstacles)
            if (visit(*obstacle))
                return true;
        if (e.level == 0)
            continue;
        const int half = 1 << (e.level - 1);
        for (int child : order) {
            const ObstacleQuadNode* node = e.node->children[child].get();
            if (!node)
                continue;
            const int cx = e.x + ((child & 1) ? half : 0);
            const int cz = e.z + ((child & 2) ? half : 0);
            const float x0 = column.originX + float(cx) * leaf;
            const float z0 = column.originZ + float(cz) * leaf;
            float tx0, tx1, tz0, tz1;
            axisRange(ax, dx, x0, x0 + float(half) * leaf, tx0, tx1);
            axisRange(az, dz, z0, z0 + float(half) * leaf, tz0, tz1);
            const float lo = std::max({tx0, tz0, 0.f});
            const float hi = std::min({tx1, tz1, 1.f});
            if (lo <= hi)
                stack[top++] = {node, cx, cz, e.level - 1};
        }
    }
    return false;
}

// The walk's cell of a coordinate: an exact negative multiple of the cell
// size belongs to the cell below it.
int walkCell(float c, float cellSize)
{
    const int cell = int(c / cellSize);
    return c < 0.f ? cell - 1 : cell;
}

Vector3 toLocal(const Vector3& p, const Matrix& inverse)
{
    const Vector4 v = transformPoint(p, inverse);
    const float w = v.w != 0.f ? v.w : 1.f;
    return {v.x / w, v.y / w, v.z / w};
}

} // namespace

Column::Column(int x, int z, float chunkSize)
    : originX(float(x) * chunkSize), originZ(float(z) * chunkSize), size(chunkSize), x(x), z(z)
{
}

void Column::addObstacle(const ChunkObstacle& obstacle)
{
    LeafRect rect;
    if (leafRect(*this, obstacle, rect))
        descend(obstacles, rect, depth, true, [&](ObstacleQuadNode& node) { node.obstacles.push_back(&obstacle); });
}

void Column::removeObstacle(const ChunkObstacle& obstacle)
{
    LeafRect rect;
    if (!leafRect(*this, obstacle, rect))
        return;
    descend(obstacles, rect, depth, false, [&](ObstacleQuadNode& node) {
        auto& list = node.obstacles;
        const auto it = std::find(list.begin(), list.end(), &obstacle);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    });
}

BaseChunkSpace::BaseChunkSpace(uint32_t id) : id_(id), outerColumns_(8)
{
    outerColumns_.max_load_factor(1.f);
}

BaseChunkSpace::~BaseChunkSpace()
{
    outerColumns_.clear();
    columns_.clear();
    destroyChunks();
    if (mapping_)
        mapping_->detachSpace();
}

void BaseChunkSpace::destroyChunks()
{
    for (auto& chunk : chunks_)
        chunk.reset();
    chunks_.clear();
}

void BaseChunkSpace::setMappingGrid(const SmartPointer<GeometryMapping>& mapping)
{
    adoptGrid(mapping);
}

void BaseChunkSpace::adoptGrid(const SmartPointer<GeometryMapping>& mapping)
{
    mapping_ = mapping;
    const CellRange& cells = mapping->cells();
    minGridX_ = cells.minX;
    minGridZ_ = cells.minZ;
    maxGridX_ = cells.maxX;
    maxGridZ_ = cells.maxZ;
    bounds_ = {{float(minGridX_) * chunkSize_, -kHeight, float(minGridZ_) * chunkSize_},
               {float(maxGridX_ + 1) * chunkSize_, kHeight, float(maxGridZ_ + 1) * chunkSize_}};
    buildColumns();
}

void BaseChunkSpace::buildColumns()
{
    gridWidth_ = maxGridX_ - minGridX_ + 1;
    gridOffset_ = -minGridX_ - minGridZ_ * gridWidth_;
    columns_.reserve(size_t(gridWidth_) * size_t(maxGridZ_ - minGridZ_ + 1));
    for (int z = minGridZ_; z <= maxGridZ_; ++z)
        for (int x = minGridX_; x <= maxGridX_; ++x)
            columns_.emplace_back(x, z, chunkSize_);
}

int64_t BaseChunkSpace::denseIndex(int x, int z) const
{
    return int64_t(z) * gridWidth_ + gridOffset_ + x;
}

Chunk* BaseChunkSpace::chunkAtPoint(const Vector3& point) const
{
    if (!(chunkSize_ > 0.f))
        return nullptr;
    const float inverse = 1.f / chunkSize_;
    const float fx = std::floor(point.x * inverse);
    if (!(fx >= float(minGridX_) && fx <= float(maxGridX_)))
        return nullptr;
    const float fz = std::floor(point.z * inverse);
    if (!(fz >= float(std::numeric_limits<int>::min()) && fz <= float(std::numeric_limits<int>::max())))
        return nullptr;
    const int64_t index = denseIndex(int(fx), int(fz));
    if (index < 0 || index >= int64_t(columns_.size()))
        return nullptr;
    return columns_[size_t(index)].chunk;
}

Column* BaseChunkSpace::column(int x, int z, bool create)
{
    if (x >= minGridX_ && x <= maxGridX_) {
        const int64_t index = denseIndex(x, z);
        if (index >= 0 && index < int64_t(columns_.size()))
            return &columns_[size_t(index)];
    }
    const uint64_t key = outerKey(x, z);
    if (const auto it = outerColumns_.find(key); it != outerColumns_.end())
        return &it->second;
    if (!create)
        return nullptr;
    return &outerColumns_.try_emplace(key, x, z, chunkSize_).first->second;
}

void BaseChunkSpace::setGridBounds(const BoundingBox& box)
{
    const float gx0 = float(minGridX_) * chunkSize_;
    const float gz0 = float(minGridZ_) * chunkSize_;
    const float gx1 = float(maxGridX_ + 1) * chunkSize_;
    const float gz1 = float(maxGridZ_ + 1) * chunkSize_;
    if (gx0 > box.min.x + kEpsilon || box.min.y + kEpsilon < -kHeight || gz0 > box.min.z + kEpsilon ||
        box.max.x - kEpsilon > gx1 || box.max.y - kEpsilon > kHeight || box.max.z - kEpsilon > gz1) {
        OV_LOG_TEXT(Logging::Level::Error, "Chunk", "Attempted to set bounds larger then original bounds\n");
        return;
    }
    const float ex = std::max(box.max.x - box.min.x, 0.f);
    const float ey = std::max(box.max.y - box.min.y, 0.f);
    const float ez = std::max(box.max.z - box.min.z, 0.f);
    if (ex * ey * ez > kEpsilon)
        bounds_ = box;
    else
        bounds_ = {{gx0, -kHeight, gz0}, {gx1, kHeight, gz1}};
}

Chunk* BaseChunkSpace::createChunk(int x, int z)
{
    if (!mapping_)
        return nullptr;
    chunks_.push_back(std::make_unique<Chunk>(*mapping_, x, z));
    Chunk* chunk = chunks_.back().get();
    column(x, z, true)->chunk = chunk;
    return chunk;
}

void BaseChunkSpace::finishLoading()
{
    for (const auto& chunk : chunks_) {
        if (mapping_ && mapping_->condemned())
            continue;
        LockStripe::Guard guard(chunk.get());
        for (const auto& item : chunk->items())
            item->toss(chunk.get());
        chunk->setBound(true);
    }
}

void BaseChunkSpace::clear()
{
    outerColumns_.clear();
    columns_.clear();
    gridWidth_ = 1;
    gridOffset_ = 0;
    destroyChunks();
    minGridX_ = minGridZ_ = maxGridX_ = maxGridZ_ = 0;
    if (mapping_)
        mapping_->detachSpace();
    mapping_.reset();
}

float BaseChunkSpace::collide(float cellSize, const Vector3& start, const Vector3& end, CollisionCallback& visitor)
{
    const int32_t query = ++queryCounter;
    CollisionState state{visitor};
    const Vector3 delta = end - start;
    const float length = ::length(delta);

    // Tests one obstacle; true when the query is to stop.
    const auto test = [&](const ChunkObstacle& obstacle) {
        if (obstacle.mark == query)
            return false;
        obstacle.mark = query;
        if (obstacle.item() == nullptr || obstacle.item()->chunk() == nullptr || !visitor.wants(obstacle))
            return false;
        const Vector3 localStart = toLocal(start, obstacle.inverseTransform());
        const Vector3 localEnd = toLocal(end, obstacle.inverseTransform());
        const Vector3 localDelta = localEnd - localStart;
        int axis = 0;
        if (std::fabs(localDelta.y) > std::fabs(localDelta.x))
            axis = 1;
        if (std::fabs(localDelta.z) > std::fabs(localDelta[axis]))
            axis = 2;
        Vector3 clippedStart = localStart;
        Vector3 clippedEnd = localEnd;
        if (!obstacle.clipToBox(clippedStart, clippedEnd, kObstacleMargin))
            return false;
        const float span = localDelta[axis];
        const float near = span != 0.f ? (clippedStart[axis] - localStart[axis]) / span * length : 0.f;
        const float far = span != 0.f ? (clippedEnd[axis] - localStart[axis]) / span * length : 0.f;
        if ((state.keepNearerOnly && near > state.dist) || (state.keepFartherOnly && far < state.dist))
            return false;
        state.near = near;
        state.far = far;
        return obstacle.collide(clippedStart, clippedEnd, state);
    };

    int cx = walkCell(start.x, cellSize);
    int cz = walkCell(start.z, cellSize);
    const int ex = walkCell(end.x, cellSize);
    const int ez = walkCell(end.z, cellSize);
    const int stepX = ex > cx ? 1 : -1;
    const int stepZ = ez > cz ? 1 : -1;
    // Segment fractions at which the x and z lines of the next cell edge are
    // reached.
    const auto nextEdge = [&](float s, float d, int cell, int step) {
        if (std::fabs(d) < kEpsilon)
            return kOpen;
        const float edge = float(step > 0 ? cell + 1 : cell) * cellSize;
        return (edge - s) / d;
    };
    float tIn = 0.f;
    int remaining = std::abs(ex - cx) + std::abs(ez - cz);
    while (true) {
        float fraction = 1.f;
        bool stepAlongX = false;
        if (remaining > 0) {
            const float fx = cx != ex ? nextEdge(start.x, delta.x, cx, stepX) : kOpen;
            const float fz = cz != ez ? nextEdge(start.z, delta.z, cz, stepZ) : kOpen;
            stepAlongX = cz == ez || (cx != ex && fx <= fz);
            fraction = std::clamp(stepAlongX ? fx : fz, 0.f, 1.f);
        }
        const float tOut = remaining > 0 ? std::max(fraction * length, tIn) : length;
        if (const Column* col = column(cx, cz, false)) {
            const float a = length > 0.f ? tIn / length : 0.f;
            const float b = length > 0.f ? tOut / length : 1.f;
            if (walkQuadTree(*col, start.x + delta.x * a, start.z + delta.z * a, start.x + delta.x * b,
                             start.z + delta.z * b, test))
                return state.dist;
        }
        if (state.keepNearerOnly && state.dist <= tOut)
            return state.dist;
        if (remaining == 0)
            return state.dist;
        --remaining;
        if (stepAlongX)
            cx += stepX;
        else
            cz += stepZ;
        tIn = tOut;
    }
}
