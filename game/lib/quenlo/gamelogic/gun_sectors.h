#pragma once

// The yaw sectors and pitch dead zones of a gun mount, turned from the
// degrees of the gun parameters into the radian records the gun rotator works
// with.

#include <vector>

#include "cstdmf/vector2.h"
#include "cstdmf/vector4.h"

namespace Ballistics {

// One yaw sector of a mount, radians. Each arc runs from its min field in
// increasing angle to its max field, so a max below its min crosses ±180°.
struct SectorAngles {
    float minNodesYaw = 0.f; // the arc the turret nodes may take
    float maxNodesYaw = 0.f;
    float minYaw = 0.f; // the arc the aim yaw may take
    float maxYaw = 0.f;
    float minAimYaw = 0.f; // the arc in which a target counts as reachable
    float maxAimYaw = 0.f;
    bool withAdditionalSector = false;
    bool withAimSector = false;
    bool limitedRotation = false; // false: free rotation, every other field 0
    friend bool operator==(const SectorAngles&, const SectorAngles&) = default;
};

// The sector attributes of a gun parameter object, in degrees, with their
// defaults for attributes that are missing or unreadable.
struct GunSectorParams {
    Vector2 horizSector;                      // x equal to y: no limit
    std::vector<Vector2> additionalAimSector; // per local sector
    Vector2 shootSector;
    std::vector<Vector2> deadZone;
};

// A mount's sectors as the rotator holds them.
struct GunSectors {
    SectorAngles globalSector;
    std::vector<SectorAngles> localSectors;
    bool separateNodesYaw = false;
    bool useLocalSectors = false;
};

// One pitch limit over a yaw arc (pitches are negated elevations).
struct PitchDeadZone {
    float yawFrom = 0.f;
    float yawTo = 0.f;
    float pitchLow = 0.f;  // the highest elevation allowed inside the arc
    float pitchHigh = 0.f; // the lowest elevation allowed inside the arc
    float lowMargin = 0.f;
    float highMargin = 0.f;
    float lowYawMargin = 0.f; // yaw turned while the barrels cross lowMargin
    float highYawMargin = 0.f;
};

// The pieces of the horizontal sector between the dead zones, in whole
// degrees in (-180, 180], sorted by start then end. No dead zones: none.
std::vector<Vector2> calculateLocalSectors(Vector2 horizSector, const std::vector<Vector2>& deadZones);

// How many whole degrees the aim yaw of the local sectors, extended by their
// additional aim sectors, reaches past the horizontal sector's start (x,
// negative further back) and end (y).
Vector2 calculateAdditionalAimSector(Vector2 horizSector, const std::vector<Vector2>& additionalAimSector,
                                     const std::vector<Vector2>& localSectors);

// One sector record from its base arc, additional aim sector and shoot
// sector, all in degrees.
SectorAngles makeSectorAngles(Vector2 base, Vector2 additional, Vector2 shoot);

// The global and local sectors of a mount.
GunSectors calculateGunSectors(const GunSectorParams& params);

// One pitch dead zone from (yaw from, yaw to, lowest, highest elevation) in
// degrees and the rotator's current pitch band and speeds (radians). A zero
// pitch speed gives infinite or undefined yaw margins, stored as computed.
PitchDeadZone makePitchDeadZone(Vector4 zone, float minPitch, float maxPitch, float pitchSpeed, float yawSpeed);

} // namespace Ballistics
