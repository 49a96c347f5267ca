#include "quenlo/gamelogic/gun_sectors.h"

#include <algorithm>

#include "quenlo/gamelogic/angle_sectors.h"
#include "quenlo/gamelogic/angles.h"

namespace Ballistics {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Non-zero, with NaN counting as zero.
bool nonZero(float v)
{
    return v < 0.f || v > 0.f;
}

bool nonZero(Vector2 v)
{
    return nonZero(v.x) || nonZero(v.y);
}

Vector2 entryOr(const std::vector<Vector2>& entries, size_t i)
{
    return i < entries.size() ? entries[i] : Vector2{};
}

} // namespace

std::vector<Vector2> calculateLocalSectors(Vector2 horizSector, const std::vector<Vector2>& deadZones)
{
    if (deadZones.empty())
        return {};
    std::vector<Vector2> zones = deadZones;
    // The part of the circle outside a limited horizontal sector is one more
    // dead zone (a NaN end counts as no limit).
    if (horizSector.x < horizSector.y || horizSector.x > horizSector.y)
        zones.push_back({horizSector.y, horizSector.x});
    for (Vector2& zone : zones)
        zone = {zone.x * kRadiansPerDegree, zone.y * kRadiansPerDegree};

    std::vector<Vector2> sectors = Math::invertSectors(zones, 0.f);
    for (Vector2& sector : sectors)
        sector = {Math::toSignedDegrees(sector.x), Math::toSignedDegrees(sector.y)};
    std::sort(sectors.begin(), sectors.end(),
              [](Vector2 a, Vector2 b) { return a.x < b.x || (!(b.x < a.x) && a.y < b.y); });
    return sectors;
}

Vector2 calculateAdditionalAimSector(Vector2 horizSector, const std::vector<Vector2>& additionalAimSector,
                                     const std::vector<Vector2>& localSectors)
{
    Vector2 ext;
    const float start = horizSector.x * kRadiansPerDegree;
    const float end = horizSector.y * kRadiansPerDegree;
    for (size_t i = 0; i < localSectors.size(); ++i) {
        const Vector2 add = entryOr(additionalAimSector, i);
        // An extended end that lands outside the horizontal sector, on the
        // arc from its end back to its start, reaches past it.
        const float a = (localSectors[i].x + add.x) * kRadiansPerDegree;
        if (Math::isAngleInRange(a, end, start))
            ext.x = Math::toSignedDegrees(a - start);
        const float b = (localSectors[i].y + add.y) * kRadiansPerDegree;
        if (Math::isAngleInRange(b, end, start))
            ext.y = Math::toSignedDegrees(b - end);
    }
    return ext;
}

SectorAngles makeSectorAngles(Vector2 base, Vector2 additional, Vector2 shoot)
{
    SectorAngles s;
    if (base.x == base.y)
        return s;
    s.limitedRotation = true;
    s.minNodesYaw = base.x * kRadiansPerDegree;
    s.maxNodesYaw = base.y * kRadiansPerDegree;
    s.minYaw = additional.x * kRadiansPerDegree + s.minNodesYaw;
    s.maxYaw = additional.y * kRadiansPerDegree + s.maxNodesYaw;
    s.minAimYaw = shoot.x * kRadiansPerDegree + s.minYaw;
    s.maxAimYaw = shoot.y * kRadiansPerDegree + s.maxYaw;
    s.withAdditionalSector = nonZero(additional);
    s.withAimSector = nonZero(shoot);
    return s;
}

GunSectors calculateGunSectors(const GunSectorParams& params)
{
    GunSectors out;
    const auto& aas = params.additionalAimSector;
    out.separateNodesYaw = std::any_of(aas.begin(), aas.end(), [](Vector2 v) { return nonZero(v); });
    const std::vector<Vector2> locs = calculateLocalSectors(params.horizSector, params.deadZone);
    out.useLocalSectors = !locs.empty() && (out.separateNodesYaw || nonZero(params.shootSector));
    if (locs.empty()) {
        out.globalSector = makeSectorAngles(params.horizSector, entryOr(aas, 0), params.shootSector);
        return out;
    }
    for (size_t i = 0; i < locs.size(); ++i)
        out.localSectors.push_back(makeSectorAngles(locs[i], entryOr(aas, i), params.shootSector));
    const Vector2 ext = calculateAdditionalAimSector(params.horizSector, aas, locs);
    out.globalSector = makeSectorAngles(params.horizSector, ext, params.shootSector);
    return out;
}

PitchDeadZone makePitchDeadZone(Vector4 zone, float minPitch, float maxPitch, float pitchSpeed, float yawSpeed)
{
    PitchDeadZone d;
    d.yawFrom = zone.x * kRadiansPerDegree;
    d.yawTo = zone.y * kRadiansPerDegree;
    d.pitchLow = zone.w * -kRadiansPerDegree;
    if (minPitch > d.pitchLow)
        d.pitchLow = minPitch;
    d.pitchHigh = zone.z * -kRadiansPerDegree;
    if (d.pitchHigh > maxPitch)
        d.pitchHigh = maxPitch;
    d.lowMargin = d.pitchLow - minPitch;
    d.highMargin = maxPitch - d.pitchHigh;
    d.lowYawMargin = (1.f / pitchSpeed) * d.lowMargin * yawSpeed;
    d.highYawMargin = (1.f / pitchSpeed) * d.highMargin * yawSpeed;
    return d;
}

} // namespace Ballistics
