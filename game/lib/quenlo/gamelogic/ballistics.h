#pragma once

// The flight of a shell through the air: the integrator, sampled
// trajectories, the height flattening that trajectories are shown with,
// bending through a target, ranges, and the closed-form motion under water.
//
// Two unit systems meet here. World units are the game's coordinates (y up,
// the sea at y = 0); model units are world units times `ballisticScale` and
// are metres for the physics (air density, drag, gravity 9.8). Speeds are
// model units per second and times seconds, never scaled. Everything runs in
// single precision unless said otherwise; nothing allocates or locks.

#include <cstdint>
#include <string>
#include <utility>

#include "cstdmf/vector3.h"

namespace Ballistics {

// Process-wide settings, read at every use: a change affects only later
// computations. Written only by the script setters.
extern float ballisticScale;        // model units per world unit, 60
extern float flatteningCoefficient; // k of the flattening, 1; 0 switches it off

// The ballistic parameters of one shell.
struct Shell {
    float mass = 0.f;
    float diameter = 0.f; // model units
    float airDragCoeff = 0.f;
    float speed = 0.f; // muzzle speed, model units per second
};

// The integrator's record.
struct ShellState {
    float airDragCoeff = 0.f;
    float seaLevelPressure = 101325.f;
    float lapseRate = 0.0065f;
    float seaLevelTemperature = 288.15f;
    float gravity = 9.8f;
    float molarMass = 0.0289644f;
    float gasConstant = 8.31447f;
    float mass = 0.f;
    float diameter = 0.f;
    float speed = 0.f;
    float area = 0.f;
    float time = 0.f;
    bool finished = false;
    int32_t steps = 0;
    Vector3 start;    // model units
    Vector3 position; // model units
    Vector3 velocity;
};

// A state at rest in time: `start` and `position` at `startModel` (model
// units), the velocity along the normalised direction at the shell's speed.
ShellState makeShellState(const Shell& shell, const Vector3& startModel, const Vector3& direction);

struct TrajectorySample {
    float x; // world units
    float y;
    float z;
    float pitch = 0.f; // radians above the horizontal
    float speed = 0.f;
    float time = 0.f; // seconds
};

// Caller-owned storage of up to 1024 samples; computations append at
// `count`.
struct SampleArray {
    static constexpr uint64_t kCapacity = 1024;
    uint64_t count = 0;
    TrajectorySample samples[kCapacity];
};

Vector3 acceleration(const ShellState& state);
// One explicit Euler step; at the altitude limit (where the model
// temperature reaches zero) or beyond 1400 world units from the start it sets
// `finished` and changes nothing else.
void integrateStep(ShellState& state);

// Appends the trajectory from `position` (world units) along `direction`:
// the start sample, one sample per step, the water crossing interpolated
// onto y = 0, then every stride-th sample kept. False when the samples do
// not fit (the array then keeps its entry count, and `overflow`, when given,
// receives the reason).
bool computeTrajectory(float mass, float diameter, float airDragCoeff, float speed, const Vector3& position,
                       const Vector3& direction, bool draft, int32_t stride, float timeOffset, SampleArray& samples,
                       std::string* overflow = nullptr);

// Moves the samples so that the trajectory starts at the shooter and passes
// through the target; pitch, speed and time stay.
void bendToTarget(SampleArray& samples, const Vector3& shooter, const Vector3& target);

// The horizontal distance and the time, both divided by the scale, at which
// a shot from (0, height, 0) at the pitch comes down to height 0; (1400, 0)
// when the integration reaches a limit first.
std::pair<float, float> trajectoryRange(float mass, float diameter, float airDragCoeff, float speed, float height,
                                        float pitch);
float trajectoryDistance(float mass, float diameter, float airDragCoeff, float speed, float height, float pitch);

// Heights above minHeight compressed logarithmically with the current k;
// unflattenHeight inverts it for minHeight 0.
float flattenHeight(float height, float minHeight);
float unflattenHeight(float height);

// The trajectory of a shot for replay: integrated, bent through the target
// when there is one, and continued once from the second-to-last sample when
// it does not end at the water surface. False when no path of at least two
// samples could be built (`overflow` as for computeTrajectory).
bool buildShotSamples(const Vector3& position, const Vector3& direction, float mass, float diameter, float airDragCoeff,
                      float speed, const Vector3* target, SampleArray& samples, std::string* overflow = nullptr);

// Under water only quadratic drag acts: dv/dt = -k v^2, lengths in the
// caller's units. t is the time in water, x the distance, u the entry speed.
float distUnderWater(float t, float u, float diameter, float mass, float dragCoeff);
float veloUnderWater(float x, float u, float diameter, float mass, float dragCoeff);
float timeUnderWater(float x, float u, float diameter, float mass, float dragCoeff);

// The point of segment AB nearest to p: A + u (B - A) with u clamped to
// [0, 1]; A itself for a segment not longer than 1e-5. (The game script
// module has the same function, but it sits on a higher floor.)
Vector3 closestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b);

// The template points moved so that the first lands on `start` and the last
// on `end`, the ones between in proportion to their progress along the
// template's chord. `out` has room for `count` points.
void fitTemplate(const Vector3* templatePoints, uint64_t count, const Vector3& start, const Vector3& end, Vector3* out);

} // namespace Ballistics
