#include "quenlo/physics/chunk_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cstdmf/log.h"

namespace Physics {

std::atomic<uint32_t> ChunkObstacle::s_nextMark{0};

} // namespace Physics

namespace ChunkUtils {

using Physics::ObstacleQuadTree;

namespace {

struct Entry {
    int32_t x0, z0, x1, z1;
    int32_t level;
    const ObstacleQuadTree::Node* node;
};

// Only one search runs at a time (the simulation job's), so one stack
// serves them all.
std::vector<Entry> g_stack;

// Saturated, so that a body far out or at a position that is no number
// (a corrupt state from a script or the server) converts defined; NaN gives
// the lowest column.
int32_t column(float v, float size)
{
    const float c = std::floor(v / size);
    if (!(c > -2147483648.f))
        return INT32_MIN;
    if (c >= 2147483648.f)
        return INT32_MAX;
    return static_cast<int32_t>(c);
}

void cellRange(float lo, float hi, float origin, float k, int32_t n, int32_t& c0, int32_t& c1)
{
    // Clamped as floats first so that far or NaN boxes convert defined.
    const auto cell = [&](float v) {
        const float c = (v - origin) * k;
        return c >= float(n) ? n : (c > 0.f ? static_cast<int32_t>(c) : 0);
    };
    c0 = std::max(cell(lo), 0);
    c1 = std::min(cell(hi), n - 1);
    if (c1 < c0)
        c0 = c1 = std::clamp(c1, 0, n - 1);
}

} // namespace

void FixedObstacleCollector::add(Physics::ChunkObstacle* obstacle)
{
    if (count >= kCapacity || std::find(obstacles, obstacles + count, obstacle) != obstacles + count)
        return;
    obstacles[count++] = obstacle;
}

void queryTree(const BoundingBox& piece, const ObstacleQuadTree& tree, ObstacleCollector& collector)
{
    if (!tree.root || tree.depth < 0 || tree.depth > 30)
        return;
    const int32_t n = 1 << tree.depth;
    const float k = float(n) / tree.size;
    Entry root{0, 0, 0, 0, tree.depth, tree.root};
    cellRange(piece.min.x, piece.max.x, tree.originX, k, n, root.x0, root.x1);
    cellRange(piece.min.z, piece.max.z, tree.originZ, k, n, root.z0, root.z1);

    if (g_stack.capacity() < 50)
        g_stack.reserve(50);
    g_stack.clear();
    g_stack.push_back(root);
    while (!g_stack.empty()) {
        const Entry e = g_stack.back();
        g_stack.pop_back();
        for (Physics::ChunkObstacle* obstacle : e.node->obstacles)
            collector.add(obstacle);
        if (e.level <= 0)
            continue;
        const int32_t b = 1 << (e.level - 1);
        // The part of [c0, c1] in the low half (cells below b) and in the
        // high half, as coordinates relative to that half.
        const bool lowX = (e.x0 & b) == 0, highX = (e.x1 & b) != 0;
        const bool lowZ = (e.z0 & b) == 0, highZ = (e.z1 & b) != 0;
        const int32_t lx0 = e.x0 & ~b, lx1 = highX ? b - 1 : e.x1 & ~b;
        const int32_t hx0 = lowX ? 0 : e.x0 & ~b, hx1 = e.x1 & ~b;
        const int32_t lz0 = e.z0 & ~b, lz1 = highZ ? b - 1 : e.z1 & ~b;
        const int32_t hz0 = lowZ ? 0 : e.z0 & ~b, hz1 = e.z1 & ~b;
        const auto push = [&](int child, bool reach, int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
            if (reach && e.node->children[child])
                g_stack.push_back({x0, z0, x1, z1, e.level - 1, e.node->children[child]});
        };
        push(2, lowX && highZ, lx0, hz0, lx1, hz1);
        push(0, lowX && lowZ, lx0, lz0, lx1, lz1);
        push(1, highX && lowZ, hx0, lz0, hx1, lz1);
        push(3, highX && highZ, hx0, hz0, hx1, hz1);
    }
}

void findObstacles(const BoundingBox& box, const Physics::PhysicsSpace& space, ObstacleCollector& collector)
{
    Physics::ChunkObstacle::s_nextMark.fetch_add(1, std::memory_order_relaxed);
    const float s = space.columnSize();
    const int32_t ix0 = column(box.min.x, s), ix1 = column(box.max.x, s);
    const int32_t iz0 = column(box.min.z, s), iz1 = column(box.max.z, s);
    const float cutX = float(ix1) * s;
    const float cutZ = float(iz1) * s;

    BoundingBox pieces[4];
    int count = 0;
    const auto piece = [&](float x0, float x1, float z0, float z1) {
        pieces[count++] = BoundingBox{{x0, box.min.y, z0}, {x1, box.max.y, z1}};
    };
    if (ix0 == ix1 && iz0 == iz1) {
        pieces[count++] = box;
    } else if (ix0 == ix1) {
        piece(box.min.x, box.max.x, box.min.z, cutZ);
        piece(box.min.x, box.max.x, cutZ, box.max.z);
    } else if (iz0 == iz1) {
        piece(box.min.x, cutX, box.min.z, box.max.z);
        piece(cutX, box.max.x, box.min.z, box.max.z);
    } else {
        piece(box.min.x, cutX, box.min.z, cutZ);
        piece(cutX, box.max.x, cutZ, box.max.z);
        piece(box.min.x, cutX, cutZ, box.max.z);
        piece(cutX, box.max.x, box.min.z, cutZ);
    }

    for (int i = 0; i < count; ++i) {
        const BoundingBox& p = pieces[i];
        const Physics::ObstacleQuadTree* tree = space.columnObstacles(column(p.min.x, s), column(p.min.z, s));
        if (tree)
            queryTree(p, *tree, collector);
        else
            OV_LOGF(Logging::Level::Debug, "Other",
                    "ChunkUtils::findObstacles: can't select a column by point (%f %f %f) \n", p.min.x, p.min.y,
                    p.min.z);
    }
}

} // namespace ChunkUtils
