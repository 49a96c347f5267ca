#include "quenlo/gamelogic/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Math {
namespace {

constexpr float kTurn = 6.2831855f;
constexpr float kHalfTurn = 3.1415927f;
constexpr float kDegree = 0.017453292f;

TEST(Angles, WrapReducesToOneTurn)
{
    EXPECT_EQ(wrapAngle(4.0f * kHalfTurn), 0.0f);
    EXPECT_EQ(wrapAngle(0.0f), 0.0f);
    EXPECT_EQ(wrapAngle(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(wrapAngle(-0.1f), kTurn - 0.1f);
    EXPECT_FLOAT_EQ(wrapAngle(-kTurn - 1.0f), kTurn - 1.0f);
    EXPECT_FLOAT_EQ(wrapAngle(7.0f), 7.0f - kTurn);
    // A quotient beyond the integer range is not floored (and gives no
    // undefined conversion); NaN stays NaN.
    EXPECT_TRUE(std::isfinite(wrapAngle(1e12f)));
    EXPECT_TRUE(std::isnan(wrapAngle(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Angles, DistanceAndSignedDegrees)
{
    EXPECT_FLOAT_EQ(angleDistance(0.1f, 6.2f), kTurn - 6.1f);
    EXPECT_FLOAT_EQ(angleDistance(6.2f, 0.1f), kTurn - 6.1f);
    EXPECT_FLOAT_EQ(angleDistance(1.0f, 3.0f), 2.0f);

    const struct {
        float radians;
        float degrees;
    } cases[] = {
        {kHalfTurn, 180.0f},     {kHalfTurn + 2e-6f, -180.0f}, {-1.5f * kDegree, -1.0f},
        {-0.5f * kDegree, 0.0f}, {190.0f * kDegree, -170.0f},  {-150.0f * kDegree, -150.0f},
        {kTurn, 0.0f},           {20.0f * kDegree, 20.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toSignedDegrees(c.radians), c.degrees) << c.radians;
}

TEST(Angles, ArcsIncludeTheirEndsWithinTolerance)
{
    const struct {
        float angle;
        float from;
        float to;
        bool in;
    } cases[] = {
        {0.5f, 6.0f, 1.0f, true},          {3.0f, 6.0f, 1.0f, false},        {1.0f + 5e-7f, 0.0f, 1.0f, true},
        {1.0f + 2e-6f, 0.0f, 1.0f, false}, {1.0f - 5e-7f, 1.0f, 2.0f, true}, {1.0f - 2e-6f, 1.0f, 2.0f, false},
        {0.0f, 0.0f, kTurn, true},         {kTurn, 0.0f, kTurn, true},       {1.0f, 0.0f, kTurn, false},
        {-2.0f, -2.5f, 2.5f, true},        {kHalfTurn, -2.5f, 2.5f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAngleInRange(c.angle, c.from, c.to), c.in) << c.angle << " in " << c.from << ".." << c.to;

    float offset = -1.0f;
    EXPECT_TRUE(isAngleInRange(0.5f, 6.0f, 1.0f, &offset));
    EXPECT_FLOAT_EQ(offset, 0.5f + kTurn - 6.0f);
    offset = -1.0f;
    EXPECT_FALSE(isAngleInRange(3.0f, 6.0f, 1.0f, &offset));
    EXPECT_EQ(offset, -1.0f);
}

TEST(Angles, ClampToSectorKeepsInsideValuesAndGivesTheNearerEnd)
{
    EXPECT_EQ(clampAngleToSector(3.2f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ(clampAngleToSector(2.0f, -1.0f, 1.0f), 1.0f);
    // Inside values come back unreduced, ends as given.
    EXPECT_EQ(clampAngleToSector(-0.5f, -1.0f, 1.0f), -0.5f);
    EXPECT_EQ(clampAngleToSector(kTurn + 0.5f, -1.0f, 1.0f), kTurn + 0.5f);
    // Exactly opposite the middle of a symmetric arc: the tie goes to from.
    EXPECT_EQ(clampAngleToSector(kHalfTurn, -1.0f, 1.0f), -1.0f);
}

TEST(Angles, RotateInDirectionFollowsTheStepSign)
{
    EXPECT_FLOAT_EQ(rotateAngleInDirection(0.1f, 6.2f, 0.05f), 0.15f);
    EXPECT_FLOAT_EQ(rotateAngleInDirection(0.1f, 6.2f, -0.05f), 6.3331855f);
    // A step past the target lands on it.
    EXPECT_EQ(rotateAngleInDirection(0.1f, 0.2f, 0.5f), 0.2f);
    EXPECT_FLOAT_EQ(rotateAngleInDirection(0.1f, 6.2f, -0.5f), 6.2f);
    // No step: current unchanged, not reduced.
    EXPECT_EQ(rotateAngleInDirection(-7.0f, 1.0f, 0.0f), -7.0f);
    EXPECT_EQ(rotateAngleInDirection(-7.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()), -7.0f);
}

TEST(Angles, RotateTowardsTakesTheShorterWay)
{
    EXPECT_EQ(rotateAngleTowards(6.2f, 0.1f, 0.5f), 0.1f);
    EXPECT_FLOAT_EQ(rotateAngleTowards(6.2f, 0.1f, 0.05f), 6.2f - kTurn + 0.05f);
    EXPECT_FLOAT_EQ(rotateAngleTowards(1.0f, 2.0f, 0.25f), 1.25f);
    EXPECT_FLOAT_EQ(rotateAngleTowards(2.0f, 1.0f, 0.25f), 1.75f);
    // At the target, or an infinite step: the target.
    EXPECT_EQ(rotateAngleTowards(1.0f, 1.0f, 0.25f), 1.0f);
    EXPECT_EQ(rotateAngleTowards(1.0f, 2.0f, std::numeric_limits<float>::infinity()), 2.0f);
}

TEST(Angles, AlignClampAndNormalise)
{
    float a = 6.2f;
    float b = 0.1f;
    alignAngles(a, b);
    EXPECT_FLOAT_EQ(a, 6.2f - kTurn);
    EXPECT_EQ(b, 0.1f);
    a = 0.1f;
    b = 6.2f;
    alignAngles(a, b);
    EXPECT_EQ(a, 0.1f);
    EXPECT_FLOAT_EQ(b, 6.2f - kTurn);
    a = -1.0f;
    b = 1.0f;
    alignAngles(a, b);
    EXPECT_FLOAT_EQ(a, -1.0f);
    EXPECT_EQ(b, 1.0f);

    // A pitch band from -0.3 to 0.1 (elevations up to 17°, down to 6°).
    // The reduced and aligned values carry the rounding of a turn.
    EXPECT_NEAR(clampAngle(-0.5f, -0.3f, 0.1f), -0.3f, 1e-6f);
    EXPECT_NEAR(clampAngle(0.5f, -0.3f, 0.1f), 0.1f, 1e-6f);
    EXPECT_NEAR(clampAngle(-0.1f, -0.3f, 0.1f), -0.1f, 1e-6f);
    EXPECT_NEAR(clampAngle(kTurn - 0.1f, -0.3f, 0.1f), -0.1f, 1e-6f);

    float from = -1.0f;
    float to = 1.0f;
    normalizeSector(from, to);
    EXPECT_FLOAT_EQ(from, kTurn - 1.0f);
    EXPECT_FLOAT_EQ(to, 1.0f + kTurn);
    from = 1.0f;
    to = 2.0f;
    normalizeSector(from, to);
    EXPECT_EQ(from, 1.0f);
    EXPECT_EQ(to, 2.0f);
    // An end a whole turn past the start reduces onto the start: one
    // direction, not the whole circle.
    from = 0.5f;
    to = 0.5f + kTurn;
    normalizeSector(from, to);
    EXPECT_EQ(from, 0.5f);
    EXPECT_NEAR(to, 0.5f, 1e-6f);
}

} // namespace
} // namespace Math
