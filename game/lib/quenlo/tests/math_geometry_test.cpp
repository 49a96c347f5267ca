#include "quenlo/math_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Math::LineDistance;

void expectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(MathGeometryTest, ClosestPointOnSegment)
{
    struct Case {
        Vector3 p, a, b, expected;
    };
    const Case cases[] = {
        {{5, 5, 5}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},  // ends coincide
        {{3, 1, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}},  // beyond B
        {{-3, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}}, // before A
        {{0.5f, 7, 0}, {0, 0, 0}, {2, 0, 0}, {0.5f, 0, 0}},
    };
    for (const Case& c : cases)
        expectNear(Math::closestPointOnSegment(c.p, c.a, c.b), c.expected);
}

TEST(MathGeometryTest, DistancesBetweenLinesAndSegments)
{
    const LineDistance crossing = Math::distanceBetweenLines({0, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1});
    EXPECT_NEAR(crossing.distance, 1, 1e-6f);
    EXPECT_NEAR(crossing.firstParam, 0.5f, 1e-6f);
    EXPECT_NEAR(crossing.secondParam, 0.5f, 1e-6f);

    // Parallel segments 1 apart along z, overlapping in x.
    const LineDistance parallel = Math::distanceBetweenSegments({0, 0, 0}, {2, 0, 0}, {-1, 0, 1}, {1, 0, 1});
    EXPECT_NEAR(parallel.distance, 1, 1e-6f);
    EXPECT_EQ(parallel.firstParam, 0.f);
    EXPECT_NEAR(parallel.secondParam, 0.5f, 1e-6f);

    // Segments whose lines meet beyond their ends: the ends are closest.
    const LineDistance apart = Math::distanceBetweenSegments({0, 0, 0}, {1, 0, 0}, {3, 0, -1}, {3, 0, 1});
    EXPECT_NEAR(apart.distance, 2, 1e-6f);
    EXPECT_EQ(apart.firstParam, 1.f);
    EXPECT_NEAR(apart.secondParam, 0.5f, 1e-6f);
}

TEST(MathGeometryTest, ClampSegmentByBorders)
{
    const Vector3 borders[] = {{10, 10, 10}, {0, 0, 0}};
    auto inside = Math::clampSegmentByBorders({1, 1, 1}, {2, 2, 2}, borders);
    ASSERT_TRUE(inside[0] && inside[1]);
    expectNear(*inside[0], {1, 1, 1});
    expectNear(*inside[1], {2, 2, 2});

    auto through = Math::clampSegmentByBorders({-5, 5, 5}, {15, 5, 5}, borders);
    ASSERT_TRUE(through[0] && through[1]);
    expectNear(*through[0], {0, 5, 5});
    expectNear(*through[1], {10, 5, 5});

    // Parallel to x but above the box.
    auto outside = Math::clampSegmentByBorders({-5, 20, 5}, {15, 20, 5}, borders);
    EXPECT_FALSE(outside[0] || outside[1]);
}

TEST(MathGeometryTest, LineAndSegmentIntersections)
{
    auto meet = Math::lineIntersection2D({0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {1, 0, 0});
    ASSERT_TRUE(meet);
    expectNear(*meet, {0.5f, 0, 0.5f});

    // A determinant of exactly 2^-23 still intersects; a smaller one does not.
    const float eps = std::ldexp(1.f, -23);
    EXPECT_TRUE(Math::lineIntersection2D({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, eps}));
    EXPECT_FALSE(Math::lineIntersection2D({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, eps / 2}));
    EXPECT_FALSE(Math::lineIntersection2D({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}));

    // Static segments: crossing and touching end to end count.
    auto cross = Math::movingSegmentsIntersection2D({0, 0, 0}, {2, 0, 2}, 0, {0, 0, 2}, {2, 0, 0}, 0, 10);
    ASSERT_TRUE(cross);
    expectNear(*cross, {1, 0, 1});
    EXPECT_TRUE(Math::segmentIntersection2D({0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 5}));
    EXPECT_FALSE(Math::segmentIntersection2D({0, 0, 0}, {1, 0, 0}, {2, 0, -1}, {2, 0, 5}));
}

TEST(MathGeometryTest, MovingSegmentsMeetOnlyAtOverlappingTimes)
{
    // Two boats of length 1 heading for the point (10, 0, 10): one along +x
    // from x = 0, one along +z from z = 0.
    const Vector3 p0{-1, 0, 10}, p1{0, 0, 10};
    const Vector3 q0{10, 0, -1}, q1{10, 0, 0};
    auto same = Math::movingSegmentsIntersection2D(p0, p1, 1, q0, q1, 1, 100);
    ASSERT_TRUE(same);
    expectNear(*same, {10, 0, 10});
    // The second boat comes much later: the times do not overlap.
    EXPECT_FALSE(Math::movingSegmentsIntersection2D(p0, p1, 1, q0, q1, 0.1f, 1000));
    // Within the time limit only.
    EXPECT_FALSE(Math::movingSegmentsIntersection2D(p0, p1, 1, q0, q1, 1, 5));
}

TEST(MathGeometryTest, SegmentThroughASphere)
{
    auto both = Math::segmentSphereIntersectionPoints({0, 0, 0}, 1, {-3, 0, 0}, {3, 0, 0});
    ASSERT_EQ(both.size(), 2u);
    expectNear(both[0], {1, 0, 0}); // the far point first
    expectNear(both[1], {-1, 0, 0});
    auto exit = Math::segmentSphereIntersectionPoints({0, 0, 0}, 1, {0, 0, 0}, {3, 0, 0});
    ASSERT_EQ(exit.size(), 1u);
    expectNear(exit[0], {1, 0, 0});
    EXPECT_TRUE(Math::segmentSphereIntersectionPoints({0, 0, 0}, 1, {-3, 2, 0}, {3, 2, 0}).empty());
    EXPECT_TRUE(Math::segmentSphereIntersectionPoints({0, 0, 0}, 1, {0, 0, 0}, {0, 0, 0}).empty());
}

TEST(MathGeometryTest, InterceptPoints)
{
    // A stationary target is its own intercept.
    auto still = Math::interceptPoint2D({0, 0, 0}, 10, {5, 0, 5}, {0, 0, 0.0001f});
    ASSERT_TRUE(still);
    expectNear(*still, {5, 0, 5});
    // A target crossing at speed 1 ahead of a shooter of speed 2.
    auto ahead = Math::interceptPoint2D({0, 0, 0}, 2, {0, 0, 10}, {1, 0, 0});
    ASSERT_TRUE(ahead);
    const float x = ahead->x;
    EXPECT_NEAR(std::sqrt(x * x + 100) / 2, x, 1e-3f); // both arrive at once
    // Faster sideways than the projectile: no 2-D solution, while the 3-D
    // local-frame path answers the target position.
    EXPECT_FALSE(Math::interceptPoint2D({0, 0, 0}, 1, {0, 0, 10}, {5, 0, 0}));
    auto fallback = Math::interceptPoint3D({0, 0, 0}, 1, {0, 5, 10}, {5, 0, 0}, std::nullopt);
    ASSERT_TRUE(fallback);
    expectNear(*fallback, {0, 5, 10});

    // The local-frame path: a level of 0 brings a point above the water down
    // to y = 0 along the line towards the target; without a level the height
    // stays.
    auto free = Math::interceptPoint3D({0, 0, 0}, 5, {0, 5, 20}, {1, 0.5f, 0}, std::nullopt);
    auto levelled = Math::interceptPoint3D({0, 0, 0}, 5, {0, 5, 20}, {1, 0.5f, 0}, 0.f);
    ASSERT_TRUE(free && levelled);
    EXPECT_GT(free->y, 0.f);
    EXPECT_NEAR(levelled->y, 0.f, 1e-4f);
}

TEST(MathGeometryTest, RaysAgainstACylinder)
{
    const Vector3 base{0, 0, 0};
    auto inside = Math::intersectsCylinder(1, base, 4, {0.2f, 1, 0.2f}, {1, 0, 0});
    ASSERT_TRUE(inside);
    expectNear(*inside, {0.2f, 1, 0.2f});
    EXPECT_FALSE(Math::intersectsCylinder(1, base, 4, {-5, 6, 0}, {1, 0, 0})); // above it
    auto side = Math::intersectsCylinder(1, base, 4, {-5, 1, 0}, {1, 0, 0});
    ASSERT_TRUE(side);
    expectNear(*side, {-1, 1, 0});
    auto top = Math::intersectsCylinder(1, base, 4, {0.5f, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(top);
    expectNear(*top, {0.5f, 4, 0});
    EXPECT_FALSE(Math::intersectsCylinder(1, base, 4, {0.5f, 10, 0}, {0, 1, 0}));
}

TEST(MathGeometryTest, PointInPolygon)
{
    const Vector3 square[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    EXPECT_TRUE(Math::checkPointInPolygon({2, 0, 2}, square));
    EXPECT_FALSE(Math::checkPointInPolygon({5, 0, 2}, square));
    EXPECT_FALSE(Math::checkPointInPolygon({-1, 0, 2}, square));
    EXPECT_FALSE(Math::checkPointInPolygon({2, 0, 2}, std::span(square, 2)));
    // A horizontal edge along the ray's line is decided by the others: the
    // notch's bottom edge lies on z = 2.
    const Vector3 notched[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {3, 0, 2}, {3, 0, 4}, {0, 0, 4}};
    EXPECT_TRUE(Math::checkPointInPolygon({1, 0, 2}, notched));
    EXPECT_TRUE(Math::checkPointInPolygon({1, 0, 3}, notched));
    EXPECT_FALSE(Math::checkPointInPolygon({3.5f, 0, 3}, notched));
}

} // namespace
