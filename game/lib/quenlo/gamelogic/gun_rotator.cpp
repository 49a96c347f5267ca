#include "quenlo/gamelogic/gun_rotator.h"

#include <algorithm>
#include <cmath>

#include "quenlo/gamelogic/angles.h"

namespace Ballistics {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kTurn = 6.2831855f;
constexpr float kEpsilon = 1e-6f;

// Whether yaw lies in the arc [start, end] widened by ε at both ends.
bool inWidened(float yaw, float start, float end)
{
    return Math::isAngleInRange(yaw, start - kEpsilon, end + kEpsilon);
}

float signOf(float v)
{
    return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f);
}

} // namespace

GunRotator::GunRotator(const GunMountParams& params, float yawSpeedDegrees, GunNodeWriter* nodes) : nodes_(nodes)
{
    updateParams(params, yawSpeedDegrees);
}

const SectorAngles& GunRotator::currentSector() const
{
    if (currentSectorIndex_ < 0 || uint64_t(currentSectorIndex_) >= localSectors_.size())
        return globalSector_;
    return localSectors_[size_t(currentSectorIndex_)];
}

void GunRotator::updateParams(const GunMountParams& params, float yawSpeedDegrees)
{
    yawSpeed_ = yawSpeedDegrees * kRadiansPerDegree;
    globalSector_ = params.sectors.globalSector;
    localSectors_ = params.sectors.localSectors;
    separateNodesYaw_ = params.sectors.separateNodesYaw;
    useLocalSectors_ = params.sectors.useLocalSectors;
    const float range = globalSector_.limitedRotation ? std::fabs(globalSector_.maxYaw - globalSector_.minYaw) : kTurn;
    fullTimeYaw_ = range / yawSpeed_;

    pitchDeadZones_.clear();
    if (!params.vertSector) {
        minPitch_ = maxPitch_ = pitchSpeed_ = 0.f;
        pitchEnabled_ = false;
    } else {
        // x is the lowest elevation, y the highest; pitches are negated.
        minPitch_ = params.vertSector->y * -kRadiansPerDegree;
        maxPitch_ = params.vertSector->x * -kRadiansPerDegree;
        pitchSpeed_ = params.rotationSpeed.y * kRadiansPerDegree;
        for (const Vector4& zone : params.pitchDeadZones)
            pitchDeadZones_.push_back(makePitchDeadZone(zone, minPitch_, maxPitch_, pitchSpeed_, yawSpeed_));
        pitchEnabled_ = true;
    }

    deadZones_.clear();
    for (const Vector2& zone : params.deadZones)
        deadZones_.push_back({zone.x * kRadiansPerDegree, zone.y * kRadiansPerDegree});
    inDeadZone_ = validateDeadZone(nodesYaw);

    update(0.f, yaw, pitch);
}

void GunRotator::update(float dt, float targetYaw, float targetPitch)
{
    const float entryNodesYaw = nodesYaw;
    const float entryPitch = pitch;
    float aimYaw = targetYaw;

    selectSector(targetYaw);
    if (currentSector().limitedRotation)
        turnLimited(dt, targetYaw);
    else
        turnFree(dt, aimYaw);
    if (pitchEnabled_)
        turnPitch(dt, targetPitch);
    else
        pitch = 0.f;
    if (needUpdateState && dt > 0.f)
        refreshState(aimYaw, targetPitch, entryNodesYaw);
    if (nodesYaw != entryNodesYaw || pitch != entryPitch)
        applyNodes();
    targetPitch_ = targetPitch;
    targetYaw_ = aimYaw;
}

void GunRotator::selectSector(float targetYaw)
{
    currentSectorIndex_ = -1;
    if (!useLocalSectors_)
        return;
    for (size_t i = 0; i < localSectors_.size(); ++i) {
        const SectorAngles& s = localSectors_[i];
        if (!s.limitedRotation || inWidened(yaw, s.minAimYaw, s.maxAimYaw)) {
            currentSectorIndex_ = int64_t(i);
            break;
        }
    }
    if (currentSectorIndex_ != -1) {
        const SectorAngles& s = localSectors_[size_t(currentSectorIndex_)];
        if (s.limitedRotation && !inWidened(targetYaw, s.minAimYaw, s.maxAimYaw))
            currentSectorIndex_ = -1;
    }
}

void GunRotator::turnLimited(float dt, float targetYaw)
{
    const SectorAngles& g = globalSector_;
    const SectorAngles& s = currentSector();
    validTarget_ = !g.limitedRotation || inWidened(targetYaw, g.minAimYaw, g.maxAimYaw);

    float yawGoal = 0.f;
    float yawDir = 0.f;
    float nodesGoal = 0.f;
    float nodesDir = 0.f;
    if (validTarget_) {
        yawGoal = Math::clampAngleToSector(targetYaw, s.minYaw + kEpsilon, s.maxYaw - kEpsilon);
        yawDir = rotationDirection(yaw, yawGoal);
        if (separateNodesYaw_) {
            nodesGoal = Math::clampAngleToSector(targetYaw, s.minNodesYaw + kEpsilon, s.maxNodesYaw - kEpsilon);
            nodesDir = rotationDirection(nodesYaw, nodesGoal);
        }
    } else {
        // Out of reach: go to a limit of the global sector and wait there.
        if (forcedRotationDirection != 0) {
            yawDir = float(forcedRotationDirection);
            yawGoal = yawDir >= 0.f ? g.maxYaw : g.minYaw;
        } else if (Math::angleDistance(targetYaw, g.maxYaw) > Math::angleDistance(targetYaw, g.minYaw)) {
            yawDir = -1.f;
            yawGoal = g.minYaw;
        } else {
            yawDir = 1.f;
            yawGoal = g.maxYaw;
        }
        if (separateNodesYaw_) {
            nodesDir = yawDir;
            nodesGoal = Math::clampAngleToSector(yawGoal, g.minNodesYaw, g.maxNodesYaw);
        }
    }
    currentRotationDirection_ = int32_t(signOf(yawDir));
    yaw = Math::rotateAngleInDirection(yaw, yawGoal, yawSpeed_ * yawDir * coeffRotationSpeed * dt);
    nodesYaw = separateNodesYaw_
                   ? Math::rotateAngleInDirection(nodesYaw, nodesGoal, yawSpeed_ * nodesDir * coeffRotationSpeed * dt)
                   : yaw;
}

void GunRotator::turnFree(float dt, float& aimYaw)
{
    validTarget_ = true;
    Math::alignAngles(yaw, aimYaw);
    if (forcedRotationDirection == 0) {
        currentRotationDirection_ = yaw > aimYaw ? -1 : 1;
        yaw = Math::rotateAngleTowards(yaw, aimYaw, coeffRotationSpeed * yawSpeed_ * dt);
    } else {
        const int32_t sign = forcedRotationDirection > 0 ? 1 : -1;
        forcedRotationDirection = sign;
        currentRotationDirection_ = sign;
        yaw = Math::rotateAngleInDirection(yaw, aimYaw, float(sign) * yawSpeed_ * (dt * coeffRotationSpeed));
    }
    nodesYaw = separateNodesYaw_ ? Math::rotateAngleTowards(nodesYaw, yaw, yawSpeed_ * coeffRotationSpeed * dt) : yaw;
}

void GunRotator::turnPitch(float dt, float targetPitch)
{
    float lo = minPitch_;
    float hi = maxPitch_;
    const float a = Math::wrapAngle(nodesYaw);
    for (const PitchDeadZone& z : pitchDeadZones_) {
        if (Math::isAngleInRange(a, z.yawFrom, z.yawTo)) {
            lo = std::max(lo, z.pitchLow);
            hi = std::min(hi, z.pitchHigh);
            continue;
        }
        // Ramps before and behind the zone, over the yaw the turret turns
        // while the barrels cover the pitch difference.
        float o = 0.f;
        if (Math::isAngleInRange(a, z.yawFrom - z.lowYawMargin, z.yawFrom, &o))
            lo = std::max(lo, minPitch_ + o / z.lowYawMargin * z.lowMargin);
        if (Math::isAngleInRange(a, z.yawFrom - z.highYawMargin, z.yawFrom, &o))
            hi = std::min(hi, maxPitch_ - o / z.highYawMargin * z.highMargin);
        if (Math::isAngleInRange(a, z.yawTo, z.yawTo + z.lowYawMargin, &o))
            lo = std::max(lo, minPitch_ + (1.f - o / z.lowYawMargin) * z.lowMargin);
        if (Math::isAngleInRange(a, z.yawTo, z.yawTo + z.highYawMargin, &o))
            hi = std::min(hi, maxPitch_ - (1.f - o / z.highYawMargin) * z.highMargin);
    }
    pitch = Math::clampAngle(Math::rotateAngleTowards(pitch, targetPitch, dt * pitchSpeed_), lo, hi);
    if (validTarget_)
        validTarget_ = Math::isAngleInRange(targetPitch, lo, hi);
}

void GunRotator::refreshState(float aimYaw, float targetPitch, float entryNodesYaw)
{
    const SectorAngles& s = currentSector();
    aimed = Math::angleDistance(yaw, aimYaw) < aimTolerance;
    // A gun resting at the end of its yaw range is aimed at a target in the
    // aim extension behind that end.
    if (s.withAimSector && !aimed) {
        if (Math::angleDistance(yaw, s.minYaw) < aimTolerance && Math::isAngleInRange(aimYaw, s.minAimYaw, s.minYaw))
            aimed = true;
        if (Math::angleDistance(yaw, s.maxYaw) < aimTolerance && Math::isAngleInRange(aimYaw, s.maxYaw, s.maxAimYaw))
            aimed = true;
    }
    if (pitchEnabled_)
        aimed = aimed && Math::angleDistance(pitch, targetPitch) < aimTolerance;

    nodesAimed_ = Math::angleDistance(nodesYaw, yaw) < aimTolerance;
    if (s.withAdditionalSector && !nodesAimed_) {
        if (Math::angleDistance(nodesYaw, s.minNodesYaw) < aimTolerance &&
            Math::isAngleInRange(yaw, s.minYaw, s.minNodesYaw))
            nodesAimed_ = true;
        if (Math::angleDistance(nodesYaw, s.maxNodesYaw) < aimTolerance &&
            Math::isAngleInRange(yaw, s.maxNodesYaw, s.maxYaw))
            nodesAimed_ = true;
    }
    if (nodesYaw != entryNodesYaw)
        inDeadZone_ = validateDeadZone(nodesYaw);
}

void GunRotator::applyNodes()
{
    if (nodes_)
        nodes_->applyNodes(nodesYaw, pitch);
}

float GunRotator::rotationDirection(float from, float to) const
{
    float a = from;
    float b = to;
    Math::alignAngles(a, b);
    const float delta = b - a;
    float dir = signOf(delta);
    if (globalSector_.limitedRotation && dir != 0.f) {
        float edge = dir > 0.f ? globalSector_.maxYaw : globalSector_.minYaw;
        Math::alignAngles(a, edge);
        const float room = (edge - a) * dir;
        if (room >= 0.f && room < std::fabs(delta))
            dir = -dir;
    }
    return dir;
}

bool GunRotator::validateDeadZone(float y) const
{
    return std::any_of(deadZones_.begin(), deadZones_.end(),
                       [y](const Vector2& d) { return Math::isAngleInRange(y, d.x + kEpsilon, d.y - kEpsilon); });
}

bool GunRotator::validateTarget(float y) const
{
    return !globalSector_.limitedRotation || inWidened(y, globalSector_.minAimYaw, globalSector_.maxAimYaw);
}

bool GunRotator::validateTargetWithPitch(float y, float p) const
{
    return validateTarget(y) && Math::isAngleInRange(p, minPitch_, maxPitch_);
}

bool GunRotator::inShootSector(float y, bool withAimSector) const
{
    const auto holds = [y, withAimSector](const SectorAngles& s) {
        if (!s.limitedRotation)
            return true;
        return withAimSector ? inWidened(y, s.minAimYaw, s.maxAimYaw) : inWidened(y, s.minYaw, s.maxYaw);
    };
    if (useLocalSectors_)
        return std::any_of(localSectors_.begin(), localSectors_.end(), holds);
    return holds(globalSector_);
}

bool GunRotator::canReachTargetInTime(float time, float targetYaw, float targetPitch) const
{
    float m = yaw;
    float b = targetYaw;
    Math::alignAngles(m, b);
    float d = pitch;
    float c = targetPitch;
    Math::alignAngles(d, c);
    const float way = std::fabs(b - m);
    // The other way round when the shorter way meets a limit.
    const float yawDistance = signOf(b - m) == rotationDirection(yaw, b) ? way : kTurn - way;
    return yawDistance <= yawSpeed_ * coeffRotationSpeed * time + aimTolerance &&
           std::fabs(c - d) <= time * pitchSpeed_ + aimTolerance;
}

RotationRows turretRotation(float yaw)
{
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    return {{{c, 0.f, -s, 0.f}, {0.f, 1.f, 0.f, 0.f}, {s, 0.f, c, 0.f}}};
}

RotationRows barrelRotation(float pitch)
{
    const float c = std::cos(pitch);
    const float s = std::sin(pitch);
    return {{{1.f, 0.f, 0.f, 0.f}, {0.f, c, s, 0.f}, {0.f, -s, c, 0.f}}};
}

} // namespace Ballistics
