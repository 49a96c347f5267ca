#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "../tests/test_models.h"
#include "quenlo/physics/contacts.h"
#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/world_convex_shape.h"

namespace {

using namespace PhysicsTest;
using Physics::CollisionContact;
using Physics::WorldConvexShape;

// Two unit cubes, A resting 0.1 deep on B's top: eight face contacts.
struct TouchingCubes {
    TouchingCubes()
    {
        a.init(cube->shapes()[0]);
        b.init(cube->shapes()[0]);
        a.setTransform(translation(0, 0.9f, 0));
        a.updateCache(WorldConvexShape::All);
        b.updateCache(WorldConvexShape::All);
        // The candidate axes the separating-axis search visits.
        for (const auto& plane : a.planes)
            axes.push_back(plane.normal);
        for (const auto& plane : b.planes)
            axes.push_back(plane.normal);
        for (const auto& ea : *a.edges)
            for (const auto& eb : *b.edges) {
                const Vector3 u = cross(a.vertices[ea.v1] - a.vertices[ea.v0], b.vertices[eb.v1] - b.vertices[eb.v0]);
                if (length(u) > Physics::internal::kSmallestNormal)
                    axes.push_back(normalise(u));
            }
    }

    Physics::CollisionModelPtr cube = model({unitCube()});
    WorldConvexShape a;
    WorldConvexShape b;
    std::vector<Vector3> axes;
};

uint32_t collidePair(TouchingCubes& cubes)
{
    CollisionContact contacts[8];
    return Physics::collide(cubes.a, cubes.b, contacts, 8);
}

// The floor of the search: every vertex of both shapes projected on every
// candidate axis, nothing else.
float projectOnly(const TouchingCubes& cubes)
{
    float sum = 0.f;
    for (const Vector3& u : cubes.axes) {
        float minA = 3.4e38f, maxA = -3.4e38f, minB = 3.4e38f, maxB = -3.4e38f;
        for (const Vector3& v : cubes.a.vertices) {
            const float p = dot(v, u);
            minA = p < minA ? p : minA;
            maxA = p > maxA ? p : maxA;
        }
        for (const Vector3& v : cubes.b.vertices) {
            const float p = dot(v, u);
            minB = p < minB ? p : minB;
            maxB = p > maxB ? p : maxB;
        }
        sum += (maxB - minA) + (maxA - minB);
    }
    return sum;
}

void BM_CollideTouchingCubes(benchmark::State& state)
{
    TouchingCubes cubes;
    for (auto _ : state)
        benchmark::DoNotOptimize(collidePair(cubes));
}
BENCHMARK(BM_CollideTouchingCubes);

void BM_ProjectionReference(benchmark::State& state)
{
    TouchingCubes cubes;
    for (auto _ : state)
        benchmark::DoNotOptimize(projectOnly(cubes));
}
BENCHMARK(BM_ProjectionReference);

// Both in the same run, alternating batches; the counter "ratio" is the
// time of collide over the time of the projection floor.
void BM_CollideOverReference(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TouchingCubes cubes;
    constexpr int kBatch = 256;
    Clock::duration collideTime{};
    Clock::duration referenceTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(collidePair(cubes));
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(projectOnly(cubes));
        const auto t2 = Clock::now();
        collideTime += t1 - t0;
        referenceTime += t2 - t1;
    }
    state.counters["contacts"] = collidePair(cubes);
    state.counters["axes"] = double(cubes.axes.size());
    state.counters["ratio"] = double(collideTime.count()) / double(referenceTime.count());
}
BENCHMARK(BM_CollideOverReference);

} // namespace
