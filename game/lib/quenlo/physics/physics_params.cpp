#include "quenlo/physics/physics_params.h"

#include <atomic>
#include <cstddef>

namespace Physics {

namespace {

struct Entry {
    std::string_view key;
    float initial;
};

constexpr Entry kParams[] = {
    {"DrawDebug", 0.f},
    {"FrameRate", 40.f},
    {"TimeScale", 1.f},
    {"WorldScale", 1.f},
    {"Gravity", 9.81f},
    {"WaterDensity", 1000.f},
    {"InertiaTensorMultiplier", 1.f},
    {"AsleepEpsilon", 0.2f},
    {"WaterDamp", 0.8f},
    {"WaterRotateDamp", 0.95f},
    {"AirDamp", 0.98f},
    {"AirRotateDamp", 0.99f},
    {"ServerPhysicsCorrectionStrengthLinear", 0.2f},
    {"ServerPhysicsCorrectionStrengthLinearY", 0.2f},
    {"ServerPhysicsCorrectionStrengthAngular", 0.2f},
    {"CollideLandscapeObstacles", 1.f},
    {"CollideLandscapeTerrain", 1.f},
    {"OffsetDamp", 0.1f},
};
static_assert(std::size(kParams) == size_t(Param::Count));

constexpr Entry kLandscape[] = {
    {"LandscapeElasticity", 0.5f},
    {"LandscapeFriction", 0.2f},
    {"LandscapeAnisotropicSlip", 0.9961947f},
    {"LandscapeAnisotropicResistance", 0.5f},
    {"LandscapeAnisotropicMaxAngle", 3.0f},
    {"LandscapeAnisotropicMinAngle", 0.2f},
    {"SlipFactor", 0.f},
};
static_assert(std::size(kLandscape) == size_t(LandscapeParam::Count));

// Set on the main thread between simulation jobs and read by the job's
// worker; relaxed atomics keep each value whole without ordering costs.
template <size_t N>
struct Table {
    explicit Table(const Entry (&entries)[N])
    {
        for (size_t i = 0; i < N; ++i)
            values[i].store(entries[i].initial, std::memory_order_relaxed);
    }
    std::atomic<float> values[N];
};

Table<std::size(kParams)>& params()
{
    static Table<std::size(kParams)> table(kParams);
    return table;
}

Table<std::size(kLandscape)>& landscape()
{
    static Table<std::size(kLandscape)> table(kLandscape);
    return table;
}

template <size_t N, size_t M>
bool setIn(const Entry (&entries)[N], Table<M>& table, std::string_view key, float value)
{
    for (size_t i = 0; i < N; ++i) {
        if (entries[i].key == key) {
            table.values[i].store(value, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

} // namespace

float param(Param p)
{
    return params().values[size_t(p)].load(std::memory_order_relaxed);
}

float param(LandscapeParam p)
{
    return landscape().values[size_t(p)].load(std::memory_order_relaxed);
}

bool setPhysicsParam(std::string_view key, float value)
{
    return setIn(kParams, params(), key, value) || setIn(kLandscape, landscape(), key, value);
}

std::string_view paramName(Param p)
{
    return kParams[size_t(p)].key;
}

std::string_view paramName(LandscapeParam p)
{
    return kLandscape[size_t(p)].key;
}

} // namespace Physics
