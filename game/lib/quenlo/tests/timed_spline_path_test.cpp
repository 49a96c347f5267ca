#include "quenlo/timed_spline_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TimedSplinePath corner()
{
    return TimedSplinePath("666", {{0.f, {0, 0, 0}}, {0.f, {10, 0, 0}}, {0.f, {10, 0, 10}}}, 5.f);
}

void expectNear(const Vector3& got, const Vector3& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST(TimedSplinePath, TimesFollowTheChordsAtTheSpeed)
{
    const TimedSplinePath path = corner();
    ASSERT_EQ(path.points().size(), 3u);
    EXPECT_EQ(path.points()[0].time, 0.f);
    EXPECT_FLOAT_EQ(path.points()[1].time, 2.f);
    EXPECT_FLOAT_EQ(path.points()[2].time, 4.f);
    EXPECT_FLOAT_EQ(path.duration(), 4.f);
    EXPECT_EQ(path.name(), "666");
    EXPECT_EQ(TimedSplinePath("one", {{7.f, {1, 2, 3}}}, 5.f).duration(), 0.f);
}

TEST(TimedSplinePath, Positions)
{
    const TimedSplinePath path = corner();
    expectNear(path.positionAt(0.f), {0, 0, 0});
    expectNear(path.positionAt(1.f), {5, 0, -0.625f});
    expectNear(path.positionAt(2.f), {10, 0, 0});
    expectNear(path.positionAt(4.f), {10, 0, 10});
    expectNear(path.positionAt(9.f), {10, 0, 10});
    expectNear(path.positionAt(-1.f), {0, 0, 0});
    expectNear(TimedSplinePath("one", {{0.f, {1, 2, 3}}}, 5.f).positionAt(1.f), {1, 2, 3});
}

TEST(TimedSplinePath, Headings)
{
    const TimedSplinePath path = corner();
    EXPECT_NEAR(path.headingAt(1.f), std::atan2(12.5f, -1.25f), 1e-5f);
    EXPECT_NEAR(path.headingAt(1.f), 1.67046f, 1e-5f);
    EXPECT_NEAR(path.headingAt(3.f), -0.09967f, 1e-5f);
    // At 0 the heading of time 0.1 is given.
    EXPECT_EQ(path.headingAt(0.f), path.headingAt(0.1f));
    EXPECT_EQ(path.headingAt(9.f), path.headingAt(4.f));
    EXPECT_EQ(TimedSplinePath("none", {}, 5.f).headingAt(1.f), 0.f);

    const TimedSplinePath close("close", {{0.f, {0, 0, 0}}, {0.f, {10, 0, 0}}, {0.f, {10.001f, 0, 0}}}, 5.f);
    EXPECT_EQ(close.headingAt(2.0001f), 0.f);
}

} // namespace
