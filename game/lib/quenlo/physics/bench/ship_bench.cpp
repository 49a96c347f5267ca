#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "../tests/test_models.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/physics_simulator.h"

namespace {

using namespace PhysicsTest;

Physics::CollisionModelPtr centredCube()
{
    static const Physics::CollisionModelPtr cube = model({cubeAt(-0.5f, -0.5f, -0.5f)});
    return cube;
}

// A cruising, turning ship with every effect switched on.
void configure(Physics::ShipPhysics& s)
{
    s.init(nullptr, centredCube());
    s.setup(1e6f, 0.2f, 0.3f, 0);
    auto& p = s.ship;
    p.forwardEnginePower = p.backwardEnginePower = 8e6f;
    p.nominalForwardEnginePower = p.nominalBackwardEnginePower = 4e6f;
    p.forwardDragCoef = p.backwardDragCoef = 1e4f;
    p.forwardEngineUpTime = p.forwardEngineDownTime = 10.f;
    p.rudderPower = 1e6f;
    p.rudderTime = 5.f;
    p.angularDragCoef = 1e5f;
    p.angularDragCoefLin = 1e4f;
    p.pushingAmount = 1e5f;
    p.pushingMaxLinSpeed = 10.f;
    p.pushingMaxRudderAngle = 0.3f;
    p.wingEffect1 = 1e4f;
    p.wingEffect2 = 2e4f;
    p.wingEffectAngle = 0.3f;
    p.wingMaxLinSpeed = 10.f;
    p.sideDragCoef = 5e4f;
    p.stability = 2.f;
    p.rollDiffToIgnore = 0.f;
    s.rotation = Quaternion(0.01f, 0.2f, 0.02f, 0.98f).normalised();
    s.linearVelocity = {1.f, 0.f, 8.f};
    s.setCruiseControl(0.7f);
    s.setRudderAngle(0.5f);
}

void BM_ShipStep(benchmark::State& state)
{
    Physics::ShipPhysics s;
    configure(s);
    for (auto _ : state) {
        s.step(0.025f);
        benchmark::DoNotOptimize(s.linearVelocity);
    }
}
BENCHMARK(BM_ShipStep);

// The floor: the square roots, inverse sines and cosines, powers and
// exponential that one ship step calls, on the same inputs.
struct Floor {
    float sqrtIn[6], asinIn[2], acosIn[2], expIn, powBase[2];
    float run(float dt) const
    {
        float sum = 0.f;
        for (float v : sqrtIn)
            sum += std::sqrt(v);
        for (float v : asinIn)
            sum += std::asin(v);
        for (float v : acosIn)
            sum += std::acos(v);
        sum += std::exp(expIn);
        for (float v : powBase)
            sum += std::pow(v, dt);
        return sum;
    }
};

Floor floorOf(const Physics::ShipPhysics& s)
{
    const Vector3& v = s.linearVelocity;
    const float speed2 = v.x * v.x + v.y * v.y + v.z * v.z;
    return {{speed2, v.x * v.x + v.z * v.z, speed2, 0.9f, v.x * v.x + v.z * v.z, 0.97f},
            {0.05f, 0.02f},
            {0.99f, 0.995f},
            {-0.00025f},
            {0.89f, 0.97f}};
}

void BM_ShipStepFloor(benchmark::State& state)
{
    Physics::ShipPhysics s;
    configure(s);
    Floor f = floorOf(s);
    for (auto _ : state) {
        // Opaque inputs, so no call is hoisted out of the loop.
        benchmark::DoNotOptimize(f);
        benchmark::DoNotOptimize(f.run(0.025f));
    }
}
BENCHMARK(BM_ShipStepFloor);

// Both in one run, so the ratio sees the same machine load.
void BM_ShipStepOverFloor(benchmark::State& state)
{
    Physics::ShipPhysics s;
    configure(s);
    Floor f = floorOf(s);
    constexpr int kRounds = 2000;
    double ratio = 0.0;
    int samples = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            s.step(0.025f);
            benchmark::DoNotOptimize(s.linearVelocity);
        }
        auto mid = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            benchmark::DoNotOptimize(f);
            benchmark::DoNotOptimize(f.run(0.025f));
        }
        auto end = std::chrono::steady_clock::now();
        ratio += std::chrono::duration<double>(mid - start).count() / std::chrono::duration<double>(end - mid).count();
        ++samples;
    }
    state.counters["ratio"] = ratio / samples;
}
BENCHMARK(BM_ShipStepOverFloor);

// 64 ships and 64 floating cubes in open water, frames of 1/30 s.
void BM_OpenWater(benchmark::State& state)
{
    Physics::PhysicsManager manager;
    std::vector<uint64_t> ids;
    for (int i = 0; i < 64; ++i) {
        const uint64_t ship = manager.createShipPhysics();
        configure(*manager.getShipPhysics(ship));
        manager.getShipPhysics(ship)->setWorldMatrix(translation(float(i % 8) * 50.f, 0, float(i / 8) * 50.f));
        ids.push_back(ship);
        const uint64_t cube = manager.createBodyPhysics();
        manager.initBody(cube, nullptr, centredCube());
        manager.getBodyPhysics(cube)->setup(500, 0.3f, 0.5f, 0);
        manager.getBodyPhysics(cube)->setWorldMatrix(
            translation(float(i % 8) * 50.f + 20.f, 0.2f, float(i / 8) * 50.f));
        ids.push_back(cube);
    }
    Physics::setSimulationRemainder(0.f);
    Physics::PhysicsSimulator simulator(manager);
    double simulated = 0.0;
    for (auto _ : state) {
        simulator.simulate(1.f / 30, ids);
        simulator.apply();
        simulated += 1.0 / 30;
    }
    state.counters["simulated_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    manager.clear();
}
BENCHMARK(BM_OpenWater)->Unit(benchmark::kMicrosecond);

} // namespace
