#pragma once

#include "chunk/chunk_manager.h"
#include "chunk/chunk_space.h"
#include "cstdmf/vector_math.h"

#include <gtest/gtest.h>

#include <vector>

namespace chunk_test {

// A box obstacle that reports one hit where the query enters its box and
// counts how often it is tested.
class BoxObstacle : public ChunkObstacle {
public:
    BoxObstacle(const BoundingBox& box, ChunkItem* item) : ChunkObstacle(Matrix::identity(), &box_, item), box_(box) {}

    bool collide(const WorldTriangle&, const Vector3&, CollisionState&) const override { return false; }
    bool collide(const Vector3& start, const Vector3&, CollisionState& state) const override
    {
        ++tests;
        const float d = state.near;
        if (state.ignores(d))
            return false;
        state.dist = d;
        return !state.takeAnswer(state.visitor.visit(*this, WorldTriangle{{start, start, start}, 0}, d));
    }

    mutable int tests = 0;

private:
    BoundingBox box_;
};

// Answers every hit with a fixed value and records the distances.
class RecordingVisitor : public CollisionCallback {
public:
    explicit RecordingVisitor(int answer) : answer_(answer) {}
    int visit(const ChunkObstacle&, const WorldTriangle&, float dist) override
    {
        hits.push_back(dist);
        return answer_;
    }
    std::vector<float> hits;

private:
    int answer_;
};

inline Matrix translation(float x, float y, float z)
{
    Matrix m = Matrix::identity();
    m.setRow(3, {x, y, z, 1.f});
    return m;
}

// A space from the manager with chunk size 100 and cells x -2..1, z 0..2.
struct GridSpace {
    GridSpace(uint32_t id = 90)
    {
        space = ChunkManager::instance().space(id, true);
        space->setChunkSize(100.f);
        space->setMappingGrid(new GeometryMapping(space.get(), Matrix::identity(), "grid", {-2, 1, 0, 2}));
    }
    ~GridSpace() { ChunkManager::instance().setCameraSpace(nullptr); }
    SmartPointer<ChunkSpace> space;
};

} // namespace chunk_test
