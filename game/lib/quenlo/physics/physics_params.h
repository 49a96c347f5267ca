#pragma once

#include <string_view>

namespace Physics {

// The process-wide physics parameters, read by every physics step when it
// computes. The scripts set them by name; until their face exists,
// setPhysicsParam is the one way in.
enum class Param {
    DrawDebug,
    FrameRate,
    TimeScale,
    WorldScale,
    Gravity,
    WaterDensity,
    InertiaTensorMultiplier,
    AsleepEpsilon,
    WaterDamp,
    WaterRotateDamp,
    AirDamp,
    AirRotateDamp,
    ServerPhysicsCorrectionStrengthLinear,
    ServerPhysicsCorrectionStrengthLinearY,
    ServerPhysicsCorrectionStrengthAngular,
    CollideLandscapeObstacles,
    CollideLandscapeTerrain,
    OffsetDamp,
    Count
};

// The contact parameters of the landscape side of a contact.
enum class LandscapeParam {
    LandscapeElasticity,
    LandscapeFriction,
    LandscapeAnisotropicSlip,
    LandscapeAnisotropicResistance,
    LandscapeAnisotropicMaxAngle,
    LandscapeAnisotropicMinAngle,
    SlipFactor,
    Count
};

float param(Param p);
float param(LandscapeParam p);

// Sets the parameter of either table with that key; false, and nothing
// changed, for an unknown key.
bool setPhysicsParam(std::string_view key, float value);

// The key of a parameter, as setPhysicsParam takes it.
std::string_view paramName(Param p);
std::string_view paramName(LandscapeParam p);

} // namespace Physics
