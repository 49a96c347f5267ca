#include "quenlo/physics/ship_physics.h"

#include <time.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "cstdmf/delayed_drawer.h"
#include "cstdmf/log.h"
#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/physics_params.h"

namespace Physics {

using namespace internal;

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Written by the scripts and read by the zone updates, both on the main
// thread.
MapBorderSettings g_mapBorder;

float clampf(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

float signOf(float v)
{
    return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f);
}

float ramp(float v, float lo, float hi)
{
    if (hi > kSmallestNormal && lo >= 0.f && hi - lo > kSmallestNormal)
        return clampf((v - lo) / (hi - lo), 0.f, 1.f);
    return 1.f;
}

Vector3 rotate(const Quaternion& q, const Vector3& v)
{
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = cross(u, v);
    return v + t * (2.f * q.w) + cross(u, t) * 2.f;
}

Vector3 normalisedOrZero(const Vector3& v)
{
    const float len = length(v);
    return len > 0.f ? divide(v, len) : Vector3();
}

float processSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    const double ms = double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
    return float(ms * 0.001);
}

// The coasting speed after the distance with drag k, or the speed at which
// the coasting stopped changing anything (so it never gets there).
float coast(float vStart, float vStop, float mass, float distance, float k)
{
    float v = vStart;
    float s = 0.f;
    if (!(distance > 0.f))
        return v;
    for (;;) {
        const float next = v / (1.f + v * k * 0.02f / mass);
        const float travelled = s + next * 0.02f;
        if (next < vStop)
            return next;
        if (next == v && travelled == s)
            return v;
        v = next;
        s = travelled;
        if (s >= distance)
            return v;
    }
}

} // namespace

MapBorderSettings mapBorderSettings()
{
    return g_mapBorder;
}

void setupBlueLine(const MapBorderSettings& settings)
{
    g_mapBorder = settings;
}

ShipPhysics::ShipPhysics()
{
    ship.rollDiffToIgnore = 0.005f;
    mapBorderMin = {-kFloatMax, 0.f, -kFloatMax};
    mapBorderMax = {kFloatMax, 0.f, kFloatMax};
}

void ShipPhysics::init(const PhysicsSpacePtr& newSpace, const CollisionModelPtr& model)
{
    approachFromBelow = approachingTargetSpeed = false;
    volume = mass = waterDamp = verticalVelocityChange = sleepTimer = elasticity = friction = 0.f;
    ship = State{};
    scale = position = centreOfMass = modelCentroid = centreOfMassOffset = Vector3();
    linearVelocity = angularVelocity = pseudoVelocity = pseudoAngularVelocity = Vector3();
    correctionOffset = correctionVelocity = Vector3();
    correctionRotation = {0, 0, 0, 0};

    BodyPhysics::init(newSpace, model);

    centreOfMass = Vector3();
    ship.rudderTimeCoef = 1.f;
    ship.maxRudderAngle = 0.3f;
    ship.underwaterMaxRudderAngle = 0.3f;
    ship.buoyancyRudderTime = 1.f;
    ship.buoyancyRudderResetTime = 1.f;
    ship.deepRudderAmount = 1.f;
    ship.inZoneDuration = -mapBorderSettings().resetTime;
    ship.slowMod = 1.f;
    fullThrottle = inBlueZone = isShipBuoyancyLocked = movementControlBlocked = false;
}

void ShipPhysics::setup(float newMass, float newElasticity, float newFriction, float)
{
    mass = newMass;
    elasticity = newElasticity;
    friction = newFriction;
    float newVolume = 0.f;
    if (collisionModel) {
        const BoundingBox& box = collisionModel->boundingBox();
        newVolume = mass * (box.min.y - box.max.y) / box.min.y / param(Param::WaterDensity);
    }
    if (!(newVolume > kFloatEpsilon)) {
        const float worldScale = param(Param::WorldScale);
        const float modelVolume = collisionModel ? collisionModel->volume() : 0.f;
        newVolume = scale.x * scale.y * scale.z * modelVolume / (worldScale * worldScale * worldScale);
    }
    volume = newVolume;
    computeMassProperties();
    worldInverseInertia = localInverseInertia;
}

Vector3 ShipPhysics::forwardAxis() const
{
    return rotate(rotation, {0, 0, 1});
}

Vector3 ShipPhysics::rightAxis() const
{
    return rotate(rotation, {1, 0, 0});
}

float ShipPhysics::rollAngle() const
{
    const Quaternion& q = rotation;
    const Vector3 r0{1.f - 2.f * (q.y * q.y + q.z * q.z), 2.f * (q.x * q.y + q.w * q.z), 2.f * (q.x * q.z - q.w * q.y)};
    const Vector3 r2{2.f * (q.x * q.z + q.w * q.y), 2.f * (q.y * q.z - q.w * q.x), 1.f - 2.f * (q.x * q.x + q.y * q.y)};
    const float len = std::sqrt(r2.x * r2.x + r2.z * r2.z);
    const float c = (r0.x * r2.z - r0.z * r2.x) / len;
    if (c <= -1.f)
        return kPi;
    if ((len > -1e-6f && len < 1e-6f) || c >= 1.f)
        return 0.f;
    const float angle = std::acos(c);
    return r0.y < 0.f ? -angle : angle;
}

float ShipPhysics::pitchAngle() const
{
    const Quaternion& q = rotation;
    return std::asin(clampf(2.f * (q.x * q.w - q.y * q.z), -1.f, 1.f));
}

void ShipPhysics::setCruiseControl(float x)
{
    const float forwardSpeed = dot(linearVelocity, forwardAxis());
    float p = 0.f;
    if (x >= 0.f) {
        if (ship.forwardEnginePower > kFloatEpsilon) {
            ship.targetSpeed = std::sqrt(ship.nominalForwardEnginePower / ship.forwardDragCoef) * ship.slowMod * x;
            p = ship.forwardDragCoef * ship.targetSpeed * ship.targetSpeed / ship.forwardEnginePower;
        }
    } else if (ship.backwardEnginePower > kFloatEpsilon) {
        ship.targetSpeed = std::sqrt(ship.nominalBackwardEnginePower / ship.backwardDragCoef) * ship.slowMod * x;
        p = -(ship.backwardDragCoef * ship.targetSpeed * ship.targetSpeed / ship.backwardEnginePower);
    }
    approachingTargetSpeed = true;
    approachFromBelow = forwardSpeed <= ship.targetSpeed;
    ship.holdEnginePower = clampf(p, -1.f, 1.f);
    ship.throttle = x;
    fullThrottle = std::fabs(x) >= 0.99999988f;
}

void ShipPhysics::setInitialSpeed(float x)
{
    const float f = clampf(x, 0.f, 1.f);
    setCruiseControl(f);
    ship.linEnginePower = ship.holdEnginePower;
    // A ship without engine or drag figures (0 / 0, or x / 0 at rest) has no
    // cruising speed to start with: it starts at rest rather than at NaN.
    const float speed = std::sqrt(ship.forwardEnginePower / ship.forwardDragCoef) * f;
    linearVelocity = std::isfinite(speed) ? forwardAxis() * speed : Vector3();
}

void ShipPhysics::addRollVelocity(float x)
{
    const float submerged = 0.5f - 0.5f * clampf(position.y, -1.f, 1.f);
    angularVelocity = angularVelocity + forwardAxis() * (x * -0.02f * ship.stability * submerged);
}

void ShipPhysics::setDeepRudderAngle(float x)
{
    if (ship.deepRudderPosition != 0.f) {
        const float r = ship.buoyancyRudderTime / ship.buoyancyRudderResetTime;
        if (x != 0.f && ship.deepRudderAmount == 0.f)
            ship.deepRudderPosition *= r;
        if (x == 0.f)
            ship.deepRudderPosition /= r;
    }
    if (x < -1.f) {
        ship.deepRudderDirection = -1.f;
        ship.deepRudderAmount = 1.f;
        return;
    }
    const float c = std::fmin(x, 1.f);
    ship.deepRudderDirection = signOf(c);
    ship.deepRudderAmount = std::fabs(c);
}

void ShipPhysics::setRudderAngle(float x)
{
    ship.rudderTarget = clampf(x, -1.f, 1.f) * ship.maxRudderAngle;
}

void ShipPhysics::setBuoyancyLevelLock(float max, float min)
{
    ship.waterlineMax = max;
    ship.waterlineMin = min;
}

void ShipPhysics::setBuoyancyWaterline(float w)
{
    ship.buoyancyWaterline = w < ship.waterlineMin ? ship.waterlineMin : std::fmin(w, ship.waterlineMax);
}

void ShipPhysics::setBuoyancy(float waterline, float pitch, float roll)
{
    ship.buoyancyWaterline = waterline;
    ship.targetPitch = pitch;
    ship.targetRoll = roll;
}

void ShipPhysics::setBuoyancyLock(bool lock)
{
    if (lock && ship.deepRudderDirection < 0.f) {
        isShipBuoyancyLocked = true;
        ship.buoyancySpeed = 0.f;
    } else {
        isShipBuoyancyLocked = false;
    }
}

void ShipPhysics::forceBuoyancyStop()
{
    ship.deepRudderPosition = ship.deepRudderDirection = ship.buoyancySpeed = ship.deepRudderAmount = 0.f;
    linearVelocity.y = 0.f;
}

void ShipPhysics::setMovementControlBlocked(bool blocked)
{
    if (!movementControlBlocked) {
        ship.linEnginePower = 0.f;
        ship.rudderAngle = 0.f;
    }
    movementControlBlocked = blocked;
}

void ShipPhysics::setMapBorders(const Vector3& min, const Vector3& max)
{
    mapBorderMin = min;
    mapBorderMax = max;
}

void ShipPhysics::step(float dt)
{
    sleeping = false;
    sleepTimer = 5.f * param(Param::AsleepEpsilon);
    const Vector3 forward = forwardAxis();
    const Vector3 right = rightAxis();
    applyForces(dt, forward, right);
    simulateBuoyancy(dt, forward, right);
    integrate(dt, forward);
    settle();
    if (param(Param::DrawDebug) < -0.1f && lengthSquared(prevPosition) != 0.f)
        drawTrace();
    prevPosition = position;
}

void ShipPhysics::drawTrace() const
{
    DelayedDrawer* drawer = DelayedDrawer::instance();
    if (!drawer)
        return;
    // The drawer keeps lines for one frame: the track and the heading show
    // while the trace is on.
    DebugVertex* v = drawer->allocateBatch(4, 0);
    if (!v)
        return;
    const float worldScale = param(Param::WorldScale);
    const Vector3 from = prevPosition * worldScale;
    const Vector3 to = position * worldScale;
    const Vector3 ahead = to + forwardAxis();
    v[0] = {from.x, from.y, from.z, 0xff00ff00u};
    v[1] = {to.x, to.y, to.z, 0xff00ff00u};
    v[2] = {to.x, to.y, to.z, 0xffff00ffu};
    v[3] = {ahead.x, ahead.y, ahead.z, 0xffff00ffu};
}

void ShipPhysics::applyForces(float dt, const Vector3& forward, const Vector3& sideways)
{
    const float s = dot(linearVelocity, forward);
    const float speed = length(linearVelocity);

    const bool stillApproaching = approachFromBelow ? s < ship.targetSpeed : s > ship.targetSpeed;
    approachingTargetSpeed = approachingTargetSpeed && stillApproaching;
    if (!fullThrottle && approachingTargetSpeed)
        ship.desiredLinEnginePower = s >= ship.targetSpeed ? -1.f : 1.f;
    else
        ship.desiredLinEnginePower = ship.holdEnginePower;

    float p = ship.linEnginePower;
    if (!movementControlBlocked) {
        const float d = ship.desiredLinEnginePower;
        float t;
        if (d > p)
            t = p >= 0.f ? ship.forwardEngineUpTime : ship.backwardEngineDownTime;
        else
            t = p > 0.f ? ship.forwardEngineDownTime : ship.backwardEngineUpTime;
        const float gap = std::fabs(d - p);
        if (gap <= 1e-6f)
            p = d;
        else if (t > 1e-6f) {
            const float k = clampf(dt / (gap * t), 0.f, 1.f);
            p = (1.f - k) * p + k * d;
        } else {
            p = p * d >= 0.f ? d : 0.f;
        }
        ship.linEnginePower = p;
    }

    const bool inWater = worldMatrix.m[3][1] <= 0.2f;
    if (std::fabs(p) > 1e-6f) {
        float f;
        if (stillApproaching && s > 1e-6f && s < ship.forwardEngineForsagMaxSpeed && p > 1e-6f)
            f = ship.forwardEngineForsag * ship.forwardEnginePower;
        else if (stillApproaching && s > -ship.backwardEngineForsagMaxSpeed && s < -1e-6f && p < -1e-6f)
            f = -(ship.backwardEngineForsag * ship.backwardEnginePower);
        else
            f = p > 0.f ? p * ship.forwardEnginePower : p * ship.backwardEnginePower;
        ship.engine = f;
        if (inWater)
            linearVelocity = linearVelocity + forward * (f / mass * dt);
    }

    if (!movementControlBlocked) {
        const float travel = ship.rudderTimeCoef * ship.rudderTime;
        const float step = travel > 1e-6f ? dt * ship.maxRudderAngle / travel : 10000.f;
        if (ship.rudderTarget < ship.rudderAngle) {
            const float a = ship.rudderAngle - step;
            ship.rudderAngle = a >= ship.rudderTarget ? std::fmin(a, ship.maxRudderAngle) : ship.rudderTarget;
        } else if (ship.rudderTarget > ship.rudderAngle) {
            const float a = ship.rudderAngle + step;
            ship.rudderAngle = a >= -ship.maxRudderAngle ? std::fmin(ship.rudderTarget, a) : -ship.maxRudderAngle;
        }
    }

    if (!inWater || !(speed > 1e-6f))
        return;
    const Vector3 n = normalisedOrZero({linearVelocity.x, 0.f, linearVelocity.z});
    const Vector3 h = normalisedOrZero({forward.x, 0.f, forward.z});
    const float beta = std::asin(clampf(h.x * n.z - h.z * n.x, -1.f, 1.f));
    const float direction = signOf(dot(h, n));
    const float e = beta - ship.rudderAngle;
    const float speedFactor = ship.rotLimitLinSpeed > 1e-6f ? clampf(speed / ship.rotLimitLinSpeed, 0.f, 1.f) : 1.f;

    if (ship.maxRudderAngle > 1e-6f) {
        const float torque = std::fabs(ship.rudderAngle) * (speedFactor * speedFactor * speedFactor) * e *
                             ship.rudderPower / (ship.maxRudderAngle * ship.maxRudderAngle);
        angularVelocity.y -= torque / mass * dt * direction;
    }

    const float push = ramp(speed, ship.pushingMinLinSpeed, ship.pushingMaxLinSpeed);
    const float pushAngle = ramp(std::fabs(e), ship.pushingMinRudderAngle, ship.pushingMaxRudderAngle);
    const Vector3 right = normalisedOrZero({sideways.x, 0.f, sideways.z});
    const float worldScale = param(Param::WorldScale);
    const Vector3 impulse =
        right * (dt * (push * push * push) * ship.pushingAmount * pushAngle * signOf(e) * worldScale);
    applyImpulse(impulse, Vector3{position.x, position.y + ship.pushHeight, position.z} * worldScale);

    float wing;
    const float absBeta = std::fabs(beta);
    if (absBeta < ship.wingEffectAngle) {
        wing = beta / ship.wingEffectAngle * ship.wingEffect1;
    } else {
        const float t = signOf(beta) * (absBeta - ship.wingEffectAngle) / (kPi / 2.f - ship.wingEffectAngle);
        wing = (signOf(beta) - t) * ship.wingEffect1 + t * ship.wingEffect2;
    }
    wing *= direction;
    const float w = ramp(speed, ship.wingMinLinSpeed, ship.wingMaxLinSpeed);
    linearVelocity.x += n.z * wing * w / mass;
    linearVelocity.z -= n.x * wing * w / mass;
}

void ShipPhysics::simulateBuoyancy(float dt, const Vector3& forward, const Vector3& right)
{
    if (!movementControlBlocked) {
        const float t = ship.deepRudderAmount >= 0.0004f ? ship.buoyancyRudderTime : ship.buoyancyRudderResetTime;
        if (isShipBuoyancyLocked) {
            ship.deepRudderPosition *= 1.f - std::fmin(dt, 1.f);
            ship.pushHeight = 0.f;
        } else {
            const float target = ship.deepRudderAmount * ship.deepRudderDirection;
            const float current = ship.deepRudderPosition / t;
            if (std::fabs(current - target) >= 0.0004f) {
                const float step = std::fmin(std::fabs(ship.deepRudderPosition - target * t), dt);
                const float moved = target >= current ? ship.deepRudderPosition + step : ship.deepRudderPosition - step;
                const float limit = ship.deepRudderAmount * t;
                ship.deepRudderPosition = clampf(moved, -limit, limit);
                ship.buoyancySpeed = ship.deepRudderPosition / t * ship.maxBuoyancySpeed;
            }
            ship.pushHeight = ship.buoyancyWaterline == 0.f ? ship.rollEffect : ship.underwaterRollEffect;
        }
        ship.currentBuoyancyRudder = ship.deepRudderPosition / t;
    }

    const float w = ship.buoyancyWaterline + dt * ship.buoyancySpeed;
    ship.buoyancyWaterline = w < ship.waterlineMin ? ship.waterlineMin : std::fmin(ship.waterlineMax, w);

    linearVelocity.y -= param(Param::Gravity) * clampf(position.y - ship.buoyancyWaterline, -1.f, 1.f) * dt;

    const float k = 0.5f - 0.5f * clampf(position.y, -1.f, 1.f);

    const bool hovering = std::sqrt(linearVelocity.x * linearVelocity.x + linearVelocity.z * linearVelocity.z) <= 1.f &&
                          std::fabs(linearVelocity.y) >= 0.1f;
    const float aim =
        hovering ? ship.baseBuoyancyAngle
                 : signOf(dot(forward, divide(linearVelocity, length(linearVelocity)))) * ship.underwaterMaxRudderAngle;
    ship.diveAngle = (1.f - dt) * ship.diveAngle + dt * aim;
    ship.targetPitch = -(ship.currentBuoyancyRudder * ship.diveAngle);

    angularVelocity = angularVelocity + right * ((pitchAngle() - ship.targetPitch) * ship.stability * (-10.f * k) * dt);

    const float roll = rollAngle();
    const float e = roll - ship.targetRoll;
    if (std::fabs(e) >= ship.rollDiffToIgnore) {
        const float a = -(e * ship.stability * k);
        angularVelocity = angularVelocity + forward * (a * dt);
        if (enableLogging) {
            Vector3 local;
            if (rotation.dot(rotation) > kFloatEpsilon)
                local = rotate(rotation.inverse(), angularVelocity);
            OV_LOGF(Logging::Level::Debug, "Other",
                    "time: %.6f, dt: %.3f, diff: %+f, acc: %+f, vel: %+f, rollVel: %f roll: %+e", processSeconds(), dt,
                    e, a, a * dt, local.z, roll);
        }
    }
}

void ShipPhysics::integrate(float dt, const Vector3& forward)
{
    const float vx = linearVelocity.x;
    const float vz = linearVelocity.z;
    const float omega = angularVelocity.y;
    applyDamping(dt);

    const float u = std::sqrt(vx * vx + vz * vz);
    if (u > 1e-6f) {
        const float c = (vx * forward.x + vz * forward.z) / u;
        const float drag = c >= 0.f ? ship.forwardDragCoef : ship.backwardDragCoef;
        const float a = std::acos(std::fmin(std::fabs(c), 1.f)) / kPi;
        const float k = a * ship.sideDragCoef + (1.f - a) * drag;
        const float factor = 1.f + k * u * dt / mass;
        linearVelocity.x = vx / factor;
        linearVelocity.z = vz / factor;
    } else {
        linearVelocity.x = linearVelocity.z = 0.f;
    }

    if (std::fabs(omega) > 1e-6f) {
        const float damped = omega / (1.f + std::fabs(omega) * ship.angularDragCoef * dt / mass);
        angularVelocity.y = signOf(damped) * std::fabs(damped) * std::exp(-dt * ship.angularDragCoefLin / mass);
    } else {
        angularVelocity.y = 0.f;
    }
}

void ShipPhysics::settle()
{
    if (inBlueZone)
        return;
    const float s2 = lengthSquared(linearVelocity);
    if (s2 >= 0.01f)
        return;
    if (s2 > 2.5e-7f)
        linearVelocity = linearVelocity - divide(linearVelocity, std::sqrt(s2)) * 0.0005f;
    else
        linearVelocity = Vector3();
}

void ShipPhysics::updateMapBorderZone(float dt)
{
    const MapBorderSettings settings = mapBorderSettings();
    const float x = worldMatrix.m[3][0];
    const float z = worldMatrix.m[3][2];
    if (x < mapBorderMin.x || x > mapBorderMax.x || z < mapBorderMin.z || z > mapBorderMax.z) {
        Matrix clamped = worldMatrix;
        clamped.m[3][0] = clampf(x, mapBorderMin.x, mapBorderMax.x);
        clamped.m[3][2] = clampf(z, mapBorderMin.z, mapBorderMax.z);
        setWorldMatrix(clamped);
    }

    const float d = settings.zoneDistance;
    if (x - mapBorderMin.x > d && mapBorderMax.x - x > d && z - mapBorderMin.z > d && mapBorderMax.z - z > d) {
        ship.inZoneDuration -= dt;
        if (ship.slowMod < 1.f) {
            ship.slowMod = clampf(ship.slowMod + dt * settings.slowRate, settings.minSlowFactor, 1.f);
            setCruiseControl(ship.throttle);
        }
        inBlueZone = false;
        return;
    }

    if (!inBlueZone)
        ship.inZoneDuration = ship.inZoneDuration <= -settings.resetTime ? 0.f : settings.graceTime;
    if (ship.inZoneDuration >= settings.graceTime) {
        const Vector3 n = normalisedOrZero(linearVelocity);
        const Vector3 outward{x <= mapBorderMin.x ? -1.f : (x >= mapBorderMax.x ? 1.f : 0.f), 0.f,
                              z <= mapBorderMin.z ? -1.f : (z >= mapBorderMax.z ? 1.f : 0.f)};
        const float h = dot(normalisedOrZero(outward), n);
        const float escape = -std::cos((90.f - settings.escapeAngle) * kPi / 180.f);
        float change = 0.f;
        if (h >= 0.f)
            change = -(dt * settings.slowRate);
        else if (h <= escape)
            change = dt * settings.slowRate;
        if (change != 0.f) {
            ship.slowMod = clampf(ship.slowMod + change, settings.minSlowFactor, 1.f);
            setCruiseControl(ship.throttle);
        }
    } else {
        ship.inZoneDuration += dt;
    }
    inBlueZone = true;
}

float findDragCoef(float vStart, float vStop, float mass, float distance)
{
    const bool searching = vStart >= vStop;
    if (searching && !(distance > 0.f))
        return std::numeric_limits<float>::quiet_NaN();
    float k = 0.f;
    if (searching) {
        do
            k += 1000.f;
        while (!(coast(vStart, vStop, mass, distance, k) < vStop));
    }
    k -= 1000.f;
    float step = 500.f;
    for (int pass = 1;; ++pass) {
        for (int attempt = 0; searching && attempt < 2; ++attempt) {
            k += step;
            if (coast(vStart, vStop, mass, distance, k) < vStop)
                break;
        }
        if (pass == 20)
            return k;
        k -= step;
        step *= 0.5f;
    }
}

} // namespace Physics
