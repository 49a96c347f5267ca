#include "quenlo/gamelogic/gun_rotator.h"

#include "quenlo/gamelogic/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace Ballistics {
namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTurn = 6.2831855f;

class RecordingNodes : public GunNodeWriter {
public:
    void applyNodes(float nodesYaw, float pitch) override { writes.emplace_back(nodesYaw, pitch); }
    std::vector<std::pair<float, float>> writes;
};

GunMountParams mount(Vector2 horiz, std::vector<Vector2> deadZones = {})
{
    GunSectorParams sectors;
    sectors.horizSector = horiz;
    sectors.deadZone = deadZones;
    GunMountParams params;
    params.sectors = calculateGunSectors(sectors);
    params.deadZones = std::move(deadZones);
    return params;
}

TEST(GunRotator, UnlimitedMountTurnsTheShorterWay)
{
    GunRotator r(mount({0.f, 0.f}), 45.f);
    EXPECT_FALSE(r.globalSector().limitedRotation);
    EXPECT_FLOAT_EQ(r.yawSpeed(), 0.7853982f);
    EXPECT_FLOAT_EQ(r.fullTimeYaw(), 8.f);
    EXPECT_FALSE(r.pitchEnabled());

    r.yaw = 0.2f;
    r.update(0.1f, kTurn - 0.2f, 0.f);
    EXPECT_EQ(r.currentRotationDirection(), -1);
    EXPECT_NEAR(r.yaw, 0.2f - 0.07853982f, 1e-6f);
    EXPECT_TRUE(r.validTarget());
    EXPECT_EQ(r.nodesYaw, r.yaw);

    // A forced direction is kept as its sign and turns the long way.
    r.yaw = 0.2f;
    r.forcedRotationDirection = 5;
    r.update(0.1f, kTurn - 0.2f, 0.f);
    EXPECT_EQ(r.forcedRotationDirection, 1);
    EXPECT_EQ(r.currentRotationDirection(), 1);
    EXPECT_NEAR(r.yaw, 0.2f + 0.07853982f, 1e-6f);
}

TEST(GunRotator, LimitedMountTurnsAwayFromItsRearLimit)
{
    GunRotator r(mount({-150.f, 150.f}), 45.f);
    EXPECT_NEAR(r.fullTimeYaw(), 300.f / 45.f, 1e-5f);
    EXPECT_EQ(r.rotationDirection(140.f * kDegree, -140.f * kDegree), -1.f);
    EXPECT_EQ(r.rotationDirection(-140.f * kDegree, 140.f * kDegree), 1.f);
    EXPECT_EQ(r.rotationDirection(10.f * kDegree, 20.f * kDegree), 1.f);
    EXPECT_EQ(r.rotationDirection(1.f, 1.f), 0.f);

    r.yaw = 140.f * kDegree;
    r.update(0.1f, -140.f * kDegree, 0.f);
    EXPECT_EQ(r.currentRotationDirection(), -1);
    EXPECT_NEAR(Math::wrapAngle(r.yaw), 140.f * kDegree - 0.07853982f, 1e-5f);
}

TEST(GunRotator, TargetOutOfReachDrivesToTheNearerLimit)
{
    const struct {
        float target;
        int32_t forced;
        float goal;
    } cases[] = {
        {170.f, 0, 150.f},   // nearer the maximum
        {-170.f, 0, -150.f}, // nearer the minimum
        {180.f, 0, 150.f},   // a tie goes to the maximum
        {-170.f, 1, 150.f},  // forced upward: always the maximum
        {170.f, -1, -150.f},
    };
    for (const auto& c : cases) {
        GunRotator r(mount({-150.f, 150.f}), 45.f);
        r.forcedRotationDirection = c.forced;
        for (int i = 0; i < 200; ++i)
            r.update(0.1f, c.target * kDegree, 0.f);
        EXPECT_FALSE(r.validTarget()) << c.target;
        EXPECT_NEAR(Math::angleDistance(r.yaw, c.goal * kDegree), 0.f, 1e-5f) << c.target << " " << c.forced;
    }
    // A forced direction in a limited sector scales the step as it is.
    GunRotator r(mount({-150.f, 150.f}), 45.f);
    r.forcedRotationDirection = 5;
    r.update(0.1f, 170.f * kDegree, 0.f);
    EXPECT_EQ(r.forcedRotationDirection, 5);
    EXPECT_NEAR(r.yaw, 5.f * 0.07853982f, 1e-6f);
}

TEST(GunRotator, AimedNeedsYawAndPitch)
{
    GunMountParams params = mount({0.f, 0.f});
    params.vertSector = Vector2(-5.f, 30.f);
    params.rotationSpeed = {0.f, 10.f};
    GunRotator r(params, 45.f);
    EXPECT_TRUE(r.pitchEnabled());
    EXPECT_FLOAT_EQ(r.minPitch(), -30.f * kDegree);
    EXPECT_FLOAT_EQ(r.maxPitch(), 5.f * kDegree);

    r.update(0.1f, 0.005f, 0.f);
    EXPECT_TRUE(r.aimed);
    r.update(0.1f, 0.005f, -0.3f);
    EXPECT_FALSE(r.aimed); // the barrels lag behind
    for (int i = 0; i < 30; ++i)
        r.update(0.1f, 0.005f, -0.3f);
    EXPECT_TRUE(r.aimed);
    // A pitch past the band is clamped and never aimed.
    for (int i = 0; i < 30; ++i)
        r.update(0.1f, 0.005f, -1.f);
    EXPECT_NEAR(r.pitch, -30.f * kDegree, 1e-6f);
    EXPECT_FALSE(r.aimed);
    EXPECT_FALSE(r.validTarget());

    // Frozen state: no refresh while needUpdateState is clear or dt is 0.
    r.needUpdateState = false;
    r.update(0.1f, 0.005f, -0.3f);
    EXPECT_FALSE(r.aimed);
}

TEST(GunRotator, DeadZonesAndQueries)
{
    GunRotator r(mount({-150.f, 150.f}, {{-20.f, 20.f}}), 45.f);
    const float start = -20.f * kDegree;
    const float end = 20.f * kDegree;
    EXPECT_TRUE(r.validateDeadZone(start + 1e-5f));
    EXPECT_TRUE(r.validateDeadZone(end - 1e-5f));
    EXPECT_FALSE(r.validateDeadZone(start - 1e-5f));
    EXPECT_FALSE(r.validateDeadZone(end + 1e-5f));
    EXPECT_TRUE(r.inDeadZone()); // yaw 0 lies in it
    // Refreshed only when the nodes turn.
    r.yaw = r.nodesYaw = 0.5f;
    r.update(0.1f, 0.5f, 0.f);
    EXPECT_TRUE(r.inDeadZone());
    r.update(0.1f, 0.6f, 0.f);
    EXPECT_FALSE(r.inDeadZone());

    EXPECT_TRUE(r.validateTarget(150.f * kDegree));
    EXPECT_FALSE(r.validateTarget(160.f * kDegree));
    EXPECT_TRUE(r.validateTargetWithPitch(0.f, 0.f));
    EXPECT_FALSE(r.validateTargetWithPitch(0.f, 0.1f)); // no pitch: only 0
    EXPECT_TRUE(r.inShootSector(100.f * kDegree, false));
    EXPECT_FALSE(r.inShootSector(170.f * kDegree, true));

    EXPECT_TRUE(r.canReachTargetInTime(0.f, r.yaw, r.pitch));
    EXPECT_TRUE(r.canReachTargetInTime(1.f, r.yaw + 0.78f, 0.f));
    EXPECT_FALSE(r.canReachTargetInTime(1.f, r.yaw + 0.8f, 0.f));
    // Behind the rear limit the way round is long.
    r.yaw = 140.f * kDegree;
    EXPECT_FALSE(r.canReachTargetInTime(1.f, -140.f * kDegree, 0.f));
}

TEST(GunRotator, PitchDeadZoneLiftsTheBarrels)
{
    GunMountParams params = mount({0.f, 0.f});
    params.vertSector = Vector2(-5.f, 30.f);
    params.rotationSpeed = {0.f, 1000.f};
    // Elevation at least 10° between yaw 30° and 60°.
    params.pitchDeadZones = {{30.f, 60.f, 10.f, 30.f}};
    GunRotator r(params, 45.f);
    ASSERT_EQ(r.pitchDeadZones().size(), 1u);
    r.yaw = r.nodesYaw = 45.f * kDegree;
    r.update(0.1f, 45.f * kDegree, 0.f);
    EXPECT_NEAR(r.pitch, -10.f * kDegree, 1e-6f);
    EXPECT_FALSE(r.validTarget());
    // Far from the zone the full band holds.
    r.yaw = r.nodesYaw = 180.f * kDegree;
    r.update(0.1f, 180.f * kDegree, 0.f);
    EXPECT_NEAR(r.pitch, 0.f, 1e-6f);
    EXPECT_TRUE(r.validTarget());
}

TEST(GunRotator, NodesAreWrittenOnlyOnChange)
{
    RecordingNodes nodes;
    GunRotator r(mount({0.f, 0.f}), 45.f, &nodes);
    EXPECT_TRUE(nodes.writes.empty());
    r.update(0.1f, 0.f, 0.f);
    EXPECT_TRUE(nodes.writes.empty());
    r.update(0.1f, 1.f, 0.f);
    ASSERT_EQ(nodes.writes.size(), 1u);
    EXPECT_EQ(nodes.writes[0].first, r.nodesYaw);
    r.applyNodes();
    EXPECT_EQ(nodes.writes.size(), 2u);

    const float c = std::cos(0.3f);
    const float s = std::sin(0.3f);
    const RotationRows turret = turretRotation(0.3f);
    EXPECT_EQ(turret.rows[0], Vector4(c, 0.f, -s, 0.f));
    EXPECT_EQ(turret.rows[1], Vector4(0.f, 1.f, 0.f, 0.f));
    EXPECT_EQ(turret.rows[2], Vector4(s, 0.f, c, 0.f));
    const RotationRows barrel = barrelRotation(0.3f);
    EXPECT_EQ(barrel.rows[0], Vector4(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(barrel.rows[1], Vector4(0.f, c, s, 0.f));
    EXPECT_EQ(barrel.rows[2], Vector4(0.f, -s, c, 0.f));
}

} // namespace
} // namespace Ballistics
