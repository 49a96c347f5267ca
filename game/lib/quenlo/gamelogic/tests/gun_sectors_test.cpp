#include "quenlo/gamelogic/gun_sectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ballistics {
namespace {

constexpr float kDegree = 0.017453292f;

TEST(GunSectors, DeadZonesCutTheHorizontalSector)
{
    const struct {
        Vector2 horiz;
        std::vector<Vector2> dead;
        std::vector<Vector2> local;
    } cases[] = {
        {{-150.f, 150.f}, {{-20.f, 20.f}}, {{-150.f, -20.f}, {20.f, 150.f}}},
        {{-150.f, 150.f}, {}, {}},
        // Across ±180°.
        {{100.f, -100.f}, {{170.f, -170.f}}, {{100.f, 170.f}, {-170.f, -100.f}}},
        {{0.f, 0.f}, {{190.f, 170.f}}, {{170.f, -170.f}}},
        // No limit: only the dead zones count.
        {{30.f, 30.f}, {{10.f, 20.f}}, {{20.f, 10.f}}},
    };
    for (const auto& c : cases) {
        const std::vector<Vector2> local = calculateLocalSectors(c.horiz, c.dead);
        // Sorted by start: (-170, -100) comes first.
        std::vector<Vector2> expected = c.local;
        std::sort(expected.begin(), expected.end(), [](Vector2 a, Vector2 b) { return a.x < b.x; });
        EXPECT_EQ(local, expected) << c.horiz.x << ".." << c.horiz.y;
    }
}

TEST(GunSectors, AdditionalAimSectorReachesPastTheHorizontalSector)
{
    const std::vector<Vector2> local{{-150.f, -20.f}, {20.f, 150.f}};
    EXPECT_EQ(calculateAdditionalAimSector({-150.f, 150.f}, {{-5.f, 0.f}, {0.f, 5.f}}, local), Vector2(-5.f, 5.f));
    // Extensions that stay inside change nothing.
    EXPECT_EQ(calculateAdditionalAimSector({-150.f, 150.f}, {{0.f, 5.f}, {-5.f, 0.f}}, local), Vector2(0.f, 0.f));
    EXPECT_EQ(calculateAdditionalAimSector({-150.f, 150.f}, {}, local), Vector2(0.f, 0.f));
}

TEST(GunSectors, MountSectors)
{
    GunSectorParams params;
    params.horizSector = {-150.f, 150.f};
    params.deadZone = {{-20.f, 20.f}};
    params.additionalAimSector = {{-5.f, 0.f}, {0.f, 5.f}};
    const GunSectors s = calculateGunSectors(params);
    EXPECT_TRUE(s.separateNodesYaw);
    EXPECT_TRUE(s.useLocalSectors);
    ASSERT_EQ(s.localSectors.size(), 2u);
    EXPECT_FLOAT_EQ(s.localSectors[0].minYaw, -155.f * kDegree);
    EXPECT_FLOAT_EQ(s.localSectors[0].maxYaw, -20.f * kDegree);
    EXPECT_TRUE(s.localSectors[0].withAdditionalSector);
    EXPECT_FLOAT_EQ(s.localSectors[1].maxYaw, 155.f * kDegree);
    const SectorAngles& g = s.globalSector;
    EXPECT_TRUE(g.limitedRotation);
    EXPECT_FLOAT_EQ(g.minNodesYaw, -150.f * kDegree);
    EXPECT_FLOAT_EQ(g.maxNodesYaw, 150.f * kDegree);
    EXPECT_FLOAT_EQ(g.minYaw, -155.f * kDegree);
    EXPECT_FLOAT_EQ(g.maxYaw, 155.f * kDegree);
    // No shoot sector: aim limits are the yaw limits.
    EXPECT_FALSE(g.withAimSector);
    EXPECT_EQ(g.minAimYaw, g.minYaw);
    EXPECT_EQ(g.maxAimYaw, g.maxYaw);

    // Without dead zones the global sector takes entry 0 and the shoot
    // sector; no local sectors are used.
    params.deadZone.clear();
    params.shootSector = {-2.f, 3.f};
    const GunSectors plain = calculateGunSectors(params);
    EXPECT_FALSE(plain.useLocalSectors);
    EXPECT_TRUE(plain.localSectors.empty());
    EXPECT_FLOAT_EQ(plain.globalSector.minYaw, -155.f * kDegree);
    EXPECT_FLOAT_EQ(plain.globalSector.maxYaw, 150.f * kDegree);
    EXPECT_FLOAT_EQ(plain.globalSector.minAimYaw, -157.f * kDegree);
    EXPECT_FLOAT_EQ(plain.globalSector.maxAimYaw, 153.f * kDegree);
    EXPECT_TRUE(plain.globalSector.withAimSector);

    // Dead zones but neither additional nor shoot sectors: local sectors
    // exist but are not used.
    GunSectorParams bare;
    bare.horizSector = {-150.f, 150.f};
    bare.deadZone = {{-20.f, 20.f}};
    const GunSectors b = calculateGunSectors(bare);
    EXPECT_FALSE(b.separateNodesYaw);
    EXPECT_FALSE(b.useLocalSectors);
    EXPECT_EQ(b.localSectors.size(), 2u);

    // An unlimited mount: every field stays zero.
    EXPECT_EQ(makeSectorAngles({30.f, 30.f}, {1.f, 1.f}, {1.f, 1.f}), SectorAngles{});
    // NaN components count as zero in the flags.
    const float nan = std::nanf("");
    EXPECT_FALSE(makeSectorAngles({0.f, 10.f}, {nan, 0.f}, {0.f, nan}).withAdditionalSector);
}

TEST(GunSectors, PitchDeadZoneNarrowsThePitchBand)
{
    // Elevations 5° to 30° inside the yaw arc 10°..40°, on a mount whose
    // pitch runs from -0.6 (34°) to 0.1; pitch 0.5 rad/s, yaw 1 rad/s.
    const PitchDeadZone d = makePitchDeadZone({10.f, 40.f, 5.f, 30.f}, -0.6f, 0.1f, 0.5f, 1.f);
    EXPECT_FLOAT_EQ(d.yawFrom, 10.f * kDegree);
    EXPECT_FLOAT_EQ(d.yawTo, 40.f * kDegree);
    EXPECT_FLOAT_EQ(d.pitchLow, -30.f * kDegree);
    EXPECT_FLOAT_EQ(d.pitchHigh, -5.f * kDegree);
    EXPECT_FLOAT_EQ(d.lowMargin, -30.f * kDegree + 0.6f);
    EXPECT_FLOAT_EQ(d.highMargin, 0.1f + 5.f * kDegree);
    EXPECT_FLOAT_EQ(d.lowYawMargin, 2.f * d.lowMargin);
    EXPECT_FLOAT_EQ(d.highYawMargin, 2.f * d.highMargin);
    // Limits beyond the mount's band are held to it.
    const PitchDeadZone wide = makePitchDeadZone({0.f, 1.f, -20.f, 60.f}, -0.6f, 0.1f, 0.5f, 1.f);
    EXPECT_FLOAT_EQ(wide.pitchLow, -0.6f);
    EXPECT_FLOAT_EQ(wide.pitchHigh, 0.1f);
    EXPECT_EQ(wide.lowMargin, 0.f);
    // No pitch speed: the margins are stored as computed.
    EXPECT_TRUE(std::isinf(makePitchDeadZone({10.f, 40.f, 5.f, 30.f}, -0.6f, 0.1f, 0.f, 1.f).lowYawMargin));
}

} // namespace
} // namespace Ballistics
