#pragma once

#include "quenlo/physics/body_physics.h"

namespace Physics {

// The map-border zone of every ship: how near the border a ship is in the
// zone, how long it may stay before it slows, and how fast it slows and
// recovers. Set by the scripts; read by the ships' zone updates.
struct MapBorderSettings {
    float zoneDistance = 0.f;
    float graceTime = 5.f;
    float resetTime = 60.f;
    float minSlowFactor = 0.25f;
    float slowRate = 0.025f;
    float escapeAngle = 30.f; // degrees
};

MapBorderSettings mapBorderSettings();
void setupBlueLine(const MapBorderSettings& settings);

// A ship: a body with an engine and cruise control, a rudder, hull drag
// by drift angle, a lateral push and wing effect, a depth control with
// pitch and roll keeping, and the map-border zone. Its vertical motion is
// a spring toward the waterline instead of buoyancy.
class ShipPhysics : public BodyPhysics {
public:
    ShipPhysics();

    void init(const PhysicsSpacePtr& space, const CollisionModelPtr& model) override;
    // The volume comes from the mass and the hull's depth; the given one is
    // ignored.
    void setup(float mass, float elasticity, float friction, float volume) override;
    void step(float dt) override;

    void setCruiseControl(float x);
    void setInitialSpeed(float x);
    void addRollVelocity(float x);
    void setDeepRudderAngle(float x);
    void setRudderAngle(float x);
    void setBuoyancyLevelLock(float max, float min);
    void setBuoyancyWaterline(float w);
    void setBuoyancy(float waterline, float pitch, float roll);
    void setBuoyancyLock(bool lock);
    void forceBuoyancyStop();
    void setMovementControlBlocked(bool blocked);
    void setMapBorders(const Vector3& min, const Vector3& max);

    // Once per simulation for a ship in dynamic mode.
    void updateMapBorderZone(float dt);

    // The parts of step, in their order.
    void applyForces(float dt) { applyForces(dt, forwardAxis(), rightAxis()); }
    void simulateBuoyancy(float dt) { simulateBuoyancy(dt, forwardAxis(), rightAxis()); }
    void integrate(float dt) { integrate(dt, forwardAxis()); }
    void settle();

    // The debug lines of the ship's track and heading.
    void drawTrace() const;

    Vector3 forwardAxis() const;
    Vector3 rightAxis() const;
    float rollAngle() const;
    float pitchAngle() const;

    // The ship's own state, from forwardEnginePower to currentBuoyancyRudder;
    // init zeroes it as a whole and the look-ahead copies it as a whole.
    struct State {
        float forwardEnginePower, nominalForwardEnginePower, forwardDragCoef, forwardEngineUpTime,
            forwardEngineDownTime, forwardEngineForsag, forwardEngineForsagMaxSpeed;
        float backwardEnginePower, nominalBackwardEnginePower, backwardDragCoef, backwardEngineUpTime,
            backwardEngineDownTime, backwardEngineForsag, backwardEngineForsagMaxSpeed;
        float maxBuoyancySpeed, rudderPower, rudderTime, rudderTimeCoef, angularDragCoef, angularDragCoefLin;
        float dumpReserved, maxRudderAngle, underwaterMaxRudderAngle, rudderAngle, buoyancyRudderTime,
            buoyancyRudderResetTime;
        float wingEffect1, wingEffect2, wingEffectAngle, wingMinLinSpeed, wingMaxLinSpeed;
        float holdEnginePower, rotLimitLinSpeed, pushingMinLinSpeed, pushingMaxLinSpeed, pushingAmount,
            pushingMinRudderAngle, pushingMaxRudderAngle, rollEffect, underwaterRollEffect, baseBuoyancyAngle,
            sideDragCoef, stability, rollDiffToIgnore, buoyancyWaterline;
        float linEnginePower, desiredLinEnginePower, throttle, engine, inZoneDuration, slowMod, targetRoll, targetPitch,
            targetSpeed, rudderTarget, pushHeight, buoyancySpeed, diveAngle, deepRudderPosition, deepRudderDirection,
            deepRudderAmount, waterlineMax, waterlineMin, currentBuoyancyRudder;
    };
    State ship{};

    Vector3 prevPosition;
    Vector3 mapBorderMin;
    Vector3 mapBorderMax;
    bool fullThrottle = false;
    bool inBlueZone = false;
    bool enableLogging = false;
    bool approachFromBelow = false;
    bool approachingTargetSpeed = false;
    bool isShipBuoyancyLocked = false;
    bool movementControlBlocked = false;

private:
    // The rotation does not change within a step: its axes are taken once.
    void applyForces(float dt, const Vector3& forward, const Vector3& right);
    void simulateBuoyancy(float dt, const Vector3& forward, const Vector3& right);
    void integrate(float dt, const Vector3& forward);
};

// The quadratic drag coefficient with which a body of the mass, starting
// at vStart, has slowed below vStop once it has covered the distance. NaN
// when no coefficient can tell (distance 0 or less with vStart >= vStop).
float findDragCoef(float vStart, float vStop, float mass, float distance);

} // namespace Physics
