#pragma once

#include <map>
#include <utility>
#include <vector>

#include "quenlo/physics/chunk_obstacle.h"
#include "quenlo/physics/physics_space.h"

namespace PhysicsTest {

// A space of square columns whose trees the test fills; it records every
// column lookup in order.
class FakeSpace : public Physics::PhysicsSpace {
public:
    explicit FakeSpace(float columnSize = 100.f, uint32_t id = 7) : size_(columnSize), id_(id) {}

    uint32_t spaceId() const override { return id_; }
    float columnSize() const override { return size_; }
    const Physics::ObstacleQuadTree* columnObstacles(int32_t x, int32_t z) const override
    {
        lookups.emplace_back(x, z);
        const auto it = columns.find({x, z});
        return it == columns.end() ? nullptr : &it->second;
    }

    std::map<std::pair<int32_t, int32_t>, Physics::ObstacleQuadTree> columns;
    mutable std::vector<std::pair<int32_t, int32_t>> lookups;

private:
    float size_;
    uint32_t id_;
};

} // namespace PhysicsTest
