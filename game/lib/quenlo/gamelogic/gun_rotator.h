#pragma once

// The turning of one gun mount: every frame its aim yaw, turret yaw and pitch
// move toward the wanted yaw and pitch at the mount's speeds, inside its
// sectors and around its dead zones, with the pitch band narrowed over the
// ship's superstructure. The state it keeps tells the scripts whether the
// gun is aimed, whether the target is reachable and whether the barrels
// point into a dead zone.

#include <cstdint>
#include <optional>
#include <vector>

#include "cstdmf/vector2.h"
#include "cstdmf/vector4.h"
#include "quenlo/gamelogic/gun_sectors.h"

namespace Ballistics {

// What the gun parameter object describes, as read for a rotator (degrees).
struct GunMountParams {
    GunSectors sectors;
    // Present: the mount has pitch (lowest and highest elevation).
    std::optional<Vector2> vertSector;
    Vector2 rotationSpeed; // y: the pitch speed
    std::vector<Vector4> pitchDeadZones;
    std::vector<Vector2> deadZones;
};

// Where a rotator's turret and barrel rotations go (the mount's nodes).
class GunNodeWriter {
public:
    virtual ~GunNodeWriter() = default;
    virtual void applyNodes(float nodesYaw, float pitch) = 0;
};

class GunRotator {
public:
    // yawSpeedDegrees: degrees per second.
    GunRotator(const GunMountParams& params, float yawSpeedDegrees, GunNodeWriter* nodes = nullptr);

    // Takes the mount's description again; ends with a zero step.
    void updateParams(const GunMountParams& params, float yawSpeedDegrees);
    // One step of dt seconds toward the target yaw and pitch.
    void update(float dt, float targetYaw, float targetPitch);
    void applyNodes();

    // +1, -1 or 0: the shorter way from `from` to `to`, unless that way
    // meets a limit of the global sector first.
    float rotationDirection(float from, float to) const;
    bool validateDeadZone(float yaw) const;
    bool validateTarget(float yaw) const;
    bool validateTargetWithPitch(float yaw, float pitch) const;
    bool canReachTargetInTime(float time, float targetYaw, float targetPitch) const;
    bool inShootSector(float yaw, bool withAimSector) const;

    static constexpr float aimTolerance = 0.01f;
    static constexpr int32_t globalSectorIndex = -1;

    // Scripts may write these between calls; a write does nothing else.
    float yaw = 0.f;
    float pitch = 0.f;
    float nodesYaw = 0.f;
    bool aimed = false;
    float coeffRotationSpeed = 1.f;
    bool needUpdateState = true;
    int32_t forcedRotationDirection = 0;

    bool pitchEnabled() const { return pitchEnabled_; }
    bool separateNodesYaw() const { return separateNodesYaw_; }
    bool useLocalSectors() const { return useLocalSectors_; }
    bool validTarget() const { return validTarget_; }
    bool inDeadZone() const { return inDeadZone_; }
    bool nodesAimed() const { return nodesAimed_; }
    int32_t currentRotationDirection() const { return currentRotationDirection_; }
    float targetYaw() const { return targetYaw_; }
    float targetPitch() const { return targetPitch_; }
    float minPitch() const { return minPitch_; }
    float maxPitch() const { return maxPitch_; }
    float yawSpeed() const { return yawSpeed_; }
    float pitchSpeed() const { return pitchSpeed_; }
    float fullTimeYaw() const { return fullTimeYaw_; }
    const SectorAngles& globalSector() const { return globalSector_; }
    const std::vector<SectorAngles>& localSectors() const { return localSectors_; }
    int64_t currentSectorIndex() const { return currentSectorIndex_; }
    const SectorAngles& currentSector() const;
    const std::vector<Vector2>& deadZones() const { return deadZones_; }
    const std::vector<PitchDeadZone>& pitchDeadZones() const { return pitchDeadZones_; }

    void setNodeWriter(GunNodeWriter* nodes) { nodes_ = nodes; }

private:
    void selectSector(float targetYaw);
    void turnLimited(float dt, float targetYaw);
    void turnFree(float dt, float& aimYaw);
    void turnPitch(float dt, float targetPitch);
    void refreshState(float aimYaw, float targetPitch, float entryNodesYaw);

    bool pitchEnabled_ = false;
    bool separateNodesYaw_ = false;
    bool useLocalSectors_ = false;
    bool validTarget_ = true;
    bool inDeadZone_ = false;
    bool nodesAimed_ = false;
    int32_t currentRotationDirection_ = 0;
    float targetYaw_ = 0.f;
    float targetPitch_ = 0.f;
    float minPitch_ = 0.f;
    float maxPitch_ = 0.f;
    float yawSpeed_ = 0.f;
    float pitchSpeed_ = 0.f;
    float fullTimeYaw_ = 0.f;
    SectorAngles globalSector_;
    std::vector<SectorAngles> localSectors_;
    int64_t currentSectorIndex_ = -1;
    std::vector<Vector2> deadZones_;
    std::vector<PitchDeadZone> pitchDeadZones_;
    GunNodeWriter* nodes_ = nullptr;
};

// The local rotation rows (row-vector convention, rows 0 to 2) of a turret
// turned by yaw about the vertical axis and of barrels turned by pitch about
// the horizontal axis.
struct RotationRows {
    Vector4 rows[3];
};
RotationRows turretRotation(float yaw);
RotationRows barrelRotation(float pitch);

} // namespace Ballistics
