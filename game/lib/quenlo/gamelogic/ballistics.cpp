#include "quenlo/gamelogic/ballistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cstdmf/vector_math.h"

namespace Ballistics {

float ballisticScale = 60.f;
float flatteningCoefficient = 1.f;

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

float horizontalLength(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

TrajectorySample sampleOf(const ShellState& state, float inverseScale, float timeOffset)
{
    const Vector3& v = state.velocity;
    TrajectorySample sample{state.position.x * inverseScale, state.position.y * inverseScale,
                            state.position.z * inverseScale};
    sample.pitch = std::atan2(v.y, horizontalLength(v));
    sample.speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    sample.time = state.time + timeOffset;
    return sample;
}

// The last sample below the surface moves onto y = 0 between it and the one
// before; the one before takes its place when it lies on the surface already.
void interpolateWaterSurface(SampleArray& samples)
{
    if (samples.count <= 2) {
        return;
    }
    TrajectorySample& p = samples.samples[samples.count - 2];
    const TrajectorySample l = samples.samples[samples.count - 1];
    const float t = p.y / (p.y - l.y);
    const TrajectorySample before = p;
    TrajectorySample* target = &samples.samples[samples.count - 1];
    if (!(p.y > 0.000001f)) {
        --samples.count;
        target = &p;
    }
    target->x = (1.f - t) * before.x + t * l.x;
    target->z = (1.f - t) * before.z + t * l.z;
    target->time = (1.f - t) * before.time + t * l.time;
    target->y = 0.f;
}

bool sameSpeed(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

void keepEveryStride(SampleArray& samples, uint64_t first, int32_t stride)
{
    const TrajectorySample last = samples.samples[samples.count - 1];
    uint64_t kept = 0;
    for (uint64_t i = first; i < samples.count; i += uint64_t(stride)) {
        samples.samples[first + kept++] = samples.samples[i];
    }
    if (!sameSpeed(last.speed, samples.samples[first + kept - 1].speed)) {
        samples.samples[first + kept++] = last;
    }
    samples.count = first + kept;
}

void describeOverflow(std::string* overflow, float mass, float diameter, float airDragCoeff, float speed,
                      const Vector3& position, const Vector3& direction, bool draft)
{
    if (overflow == nullptr) {
        return;
    }
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "Oversize of vs array (%d): Arguments: mass:%f, d:%f, airDragCoeff:%f, v:%f, pos:(%f, %f, %f), "
                  "dir:(%f, %f, %f), draft:%d\n",
                  int(SampleArray::kCapacity), mass, diameter, airDragCoeff, speed, position.x, position.y, position.z,
                  direction.x, direction.y, direction.z, draft ? 1 : 0);
    *overflow = text;
}

} // namespace

ShellState makeShellState(const Shell& shell, const Vector3& startModel, const Vector3& direction)
{
    ShellState state;
    state.airDragCoeff = shell.airDragCoeff;
    state.mass = shell.mass;
    state.diameter = shell.diameter;
    state.speed = shell.speed;
    state.area = float(double(shell.diameter) * 0.7853981633974483 * double(shell.diameter));
    state.start = startModel;
    state.position = startModel;
    state.velocity = normalise(direction) * shell.speed;
    return state;
}

Vector3 acceleration(const ShellState& s)
{
    const float y = s.position.y;
    const Vector3& v = s.velocity;
    const float temperature = s.seaLevelTemperature - s.lapseRate * y;
    const float exponent = (s.gravity * s.molarMass * (1.f / s.gasConstant)) / s.lapseRate;
    const float pressureRatio = std::pow(1.f - (s.lapseRate * y) / s.seaLevelTemperature, exponent);
    const float density = s.seaLevelPressure * pressureRatio * s.molarMass / (s.gasConstant * temperature);
    const float speedSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    const float drag = 0.5f * s.airDragCoeff * s.area * density * speedSquared / s.mass;
    const float pitch = std::atan2(v.y, horizontalLength(v));
    const float heading = std::atan2(v.z, v.x);
    const float cosPitch = std::cos(pitch);
    return {-drag * cosPitch * std::cos(heading), -drag * std::sin(pitch) - s.gravity,
            -drag * cosPitch * std::sin(heading)};
}

void integrateStep(ShellState& state)
{
    // A position that is not a number counts as beyond the limits: a shell of
    // nonsense parameters ends instead of stepping forever.
    const float y = state.position.y;
    if (!(y < state.seaLevelTemperature / state.lapseRate)) {
        state.finished = true;
        return;
    }
    const Vector3 travelled = state.position - state.start;
    const float limit = ballisticScale * 1400.f;
    if (!(dot(travelled, travelled) <= limit * limit)) {
        state.finished = true;
        return;
    }
    state.finished = false;
    const float h = y * 0.00064999994f;
    float dt = h * std::exp(h);
    dt = std::max(dt, 0.100099996f);
    dt = std::min(dt, 0.8125f);
    state.time += dt;
    const Vector3 a = acceleration(state);
    ++state.steps;
    state.position = state.position + state.velocity * dt;
    state.velocity = state.velocity + a * dt;
}

bool computeTrajectory(float mass, float diameter, float airDragCoeff, float speed, const Vector3& position,
                       const Vector3& direction, bool draft, int32_t stride, float timeOffset, SampleArray& samples,
                       std::string* overflow)
{
    const uint64_t first = samples.count;
    // An array that is full already cannot take even the start sample.
    if (first >= SampleArray::kCapacity) {
        describeOverflow(overflow, mass, diameter, airDragCoeff, speed, position, direction, draft);
        return false;
    }
    const float scale = ballisticScale;
    const float inverseScale = 1.f / scale;
    ShellState state = makeShellState({mass, diameter, airDragCoeff, speed}, position * scale, direction);

    TrajectorySample start{position.x, position.y, position.z};
    start.pitch = std::atan2(direction.y, horizontalLength(direction));
    start.speed = speed;
    start.time = timeOffset;
    samples.samples[first] = start;
    samples.count = first + 1;

    for (;;) {
        if (samples.samples[samples.count - 1].y < 0.f) {
            interpolateWaterSurface(samples);
            break;
        }
        if (state.finished) {
            break;
        }
        if (samples.count >= SampleArray::kCapacity) {
            describeOverflow(overflow, mass, diameter, airDragCoeff, speed, position, direction, draft);
            samples.count = first;
            return false;
        }
        integrateStep(state);
        samples.samples[samples.count++] = sampleOf(state, inverseScale, timeOffset);
    }
    if (stride > 1) {
        keepEveryStride(samples, first, stride);
    }
    return true;
}

Vector3 closestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    const float q = dot(d, d);
    if (double(q) <= 1e-10) {
        return a;
    }
    float t = dot(p - a, d) / q;
    if (t > 1.f) {
        t = 1.f;
    } else if (!(t >= 0.f)) {
        t = 0.f;
    }
    return a + d * t;
}

void bendToTarget(SampleArray& samples, const Vector3& shooter, const Vector3& target)
{
    const uint64_t n = samples.count;
    if (n < 2) {
        return;
    }
    const auto positionOf = [&samples](uint64_t i) {
        const TrajectorySample& s = samples.samples[i];
        return Vector3{s.x, s.y, s.z};
    };

    uint64_t nearest = 0;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (uint64_t i = 0; i + 1 < n; ++i) {
        const float distance = length(closestPointOnSegment(target, positionOf(i), positionOf(i + 1)) - target);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    const Vector3 a = positionOf(nearest);
    const Vector3 along = normalise(positionOf(nearest + 1) - a);
    const Vector3 onPath = a + along * std::clamp(dot(along, target - a), 0.f, 1.f);

    const Vector3 toTarget = target - onPath;
    const Vector3 first = positionOf(0);
    const Vector3 toShooter = shooter - first;
    Vector3 heading = positionOf(n - 1) - first;
    heading.y = 0.f;
    heading = normalise(heading);
    const float reach = dot(onPath - first, heading);
    if (reach <= kEpsilon) {
        return;
    }
    for (uint64_t k = 0; k < n; ++k) {
        TrajectorySample& s = samples.samples[k];
        const float lambda = dot(positionOf(k) - first, heading) / reach;
        const Vector3 move = toShooter * std::max(1.f - lambda, 0.f) + toTarget * lambda;
        s.x += move.x;
        s.y += move.y;
        s.z += move.z;
    }
}

std::pair<float, float> trajectoryRange(float mass, float diameter, float airDragCoeff, float speed, float height,
                                        float pitch)
{
    const float scale = ballisticScale;
    ShellState state = makeShellState({mass, diameter, airDragCoeff, speed}, {0.f, height * scale, 0.f},
                                      {0.f, std::sin(pitch), std::cos(pitch)});
    struct Slot {
        float z = 0.f;
        float y = 0.f;
        float time = 0.f;
    };
    Slot slots[2];
    uint64_t steps = 0;
    while (!(state.position.y < 0.f)) {
        if (state.finished) {
            return {1400.f, 0.f};
        }
        integrateStep(state);
        slots[steps % 2] = {state.position.z, state.position.y, state.time};
        ++steps;
    }
    if (steps <= 1) {
        return {slots[0].z / scale, slots[0].time / scale};
    }
    const float t = slots[0].y / (slots[0].y - slots[1].y);
    return {((1.f - t) * slots[0].z + t * slots[1].z) / scale, ((1.f - t) * slots[0].time + t * slots[1].time) / scale};
}

float trajectoryDistance(float mass, float diameter, float airDragCoeff, float speed, float height, float pitch)
{
    return trajectoryRange(mass, diameter, airDragCoeff, speed, height, pitch).first;
}

float flattenHeight(float height, float minHeight)
{
    const float k = flatteningCoefficient;
    if (k == 0.f || std::isnan(k) || !(height > minHeight)) {
        return height;
    }
    const float sum = 1.f + (height - minHeight) * k;
    if (!(sum > 0.f)) {
        // Past the reach of a negative coefficient the logarithm has no value.
        return height;
    }
    return float(double(minHeight) + std::log(double(sum)) / double(k));
}

float unflattenHeight(float height)
{
    const float k = flatteningCoefficient;
    if (k == 0.f || std::isnan(k) || !(height > 0.f)) {
        return height;
    }
    return float((std::exp(double(k * height)) - 1.0) / double(k));
}

bool buildShotSamples(const Vector3& position, const Vector3& direction, float mass, float diameter, float airDragCoeff,
                      float speed, const Vector3* target, SampleArray& samples, std::string* overflow)
{
    if (!computeTrajectory(mass, diameter, airDragCoeff, speed, position, direction, false, 1, 0.f, samples,
                           overflow) ||
        samples.count < 2) {
        return false;
    }
    if (target != nullptr) {
        bendToTarget(samples, position, *target);
    }
    const TrajectorySample last = samples.samples[samples.count - 1];
    if (!(last.y > 0.f)) {
        return true;
    }
    // The path ends above the water (a limit of the integration, or the bend
    // lifted it): it goes on once from the sample before the last.
    const TrajectorySample from = samples.samples[samples.count - 2];
    const Vector3 fromPosition{from.x, from.y, from.z};
    const Vector3 heading = normalise(Vector3{last.x, last.y, last.z} - fromPosition);
    samples.count -= 2;
    return computeTrajectory(mass, diameter, airDragCoeff, from.speed, fromPosition, heading, false, 1, from.time,
                             samples, overflow);
}

namespace {

float underWaterK(float diameter, float mass, float dragCoeff)
{
    return ((392.9426f / mass) * diameter) * (diameter * dragCoeff);
}

} // namespace

float distUnderWater(float t, float u, float diameter, float mass, float dragCoeff)
{
    const float k = underWaterK(diameter, mass, dragCoeff);
    const float sum = k * u * t + 1.f;
    return float(std::log(double(sum)) / double(k));
}

float veloUnderWater(float x, float u, float diameter, float mass, float dragCoeff)
{
    const float exponent = x * dragCoeff * diameter * ((392.9426f / mass) * diameter);
    return float(double(u) / std::exp(double(exponent)));
}

float timeUnderWater(float x, float u, float diameter, float mass, float dragCoeff)
{
    const float k = underWaterK(diameter, mass, dragCoeff);
    const float kx = k * x;
    const float ku = k * u;
    return float((std::exp(double(kx)) - 1.0) / double(ku));
}

void fitTemplate(const Vector3* templatePoints, uint64_t count, const Vector3& start, const Vector3& end, Vector3* out)
{
    const Vector3& first = templatePoints[0];
    const Vector3& last = templatePoints[count - 1];
    const Vector3 chord = last - first;
    const float chordLength = length(chord);
    if (double(chordLength) > 0.01) {
        const Vector3 direction = normalise(chord);
        const Vector3 shift = start - first;
        const Vector3 gap = end - last - shift;
        const Vector3 stretch{gap.x / chordLength, gap.y / chordLength, gap.z / chordLength};
        for (uint64_t j = 0; j < count; ++j) {
            out[j] = templatePoints[j] + shift + stretch * dot(direction, templatePoints[j] - first);
        }
        return;
    }
    const Vector3 shift = end - last;
    for (uint64_t j = 0; j < count; ++j) {
        out[j] = templatePoints[j] + shift;
    }
}

} // namespace Ballistics
