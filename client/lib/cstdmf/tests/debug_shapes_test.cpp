#include "cstdmf/debug_shapes.h"

#include <cmath>

#include <gtest/gtest.h>

#include "recording_delayed_drawer.h"

namespace {

bool samePoint(const DebugVertex& a, const DebugVertex& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.colour == b.colour;
}

void expectOnCircle(const DebugVertex& v, const Vector3& centre, float radius, float y)
{
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_NEAR(std::hypot(v.x - centre.x, v.z - centre.z), radius, 1e-4f);
}

// Consecutive segments share their ends and the last one returns to the start.
void expectClosedLoop(const std::vector<DebugVertex>& v)
{
    ASSERT_EQ(v.size() % 2, 0u);
    for (size_t i = 1; i + 1 < v.size(); i += 2)
        EXPECT_TRUE(samePoint(v[i], v[i + 1])) << i;
    EXPECT_TRUE(samePoint(v.back(), v.front()));
}

// Without a drawer the shapes are dropped, not kept for a drawer to come.
TEST(DebugShapes, NothingQueuedWithoutDrawer)
{
    ASSERT_EQ(DelayedDrawer::instance(), nullptr);
    debugDrawRing({0, 0, 0}, 1, 0);
    debugDrawCircle({0, 0, 0}, 1, 0);
    debugDrawDisk({0, 0, 0}, 1, 0, 1);
    RecordingDelayedDrawer drawer;
    debugDrawRing({0, 0, 0}, 1, 0);
    EXPECT_EQ(drawer.batches.size(), 1u);
    EXPECT_TRUE(drawer.polygons.empty());
}

TEST(DebugShapes, RingIsClosedWithSixteenSegmentsInListOne)
{
    RecordingDelayedDrawer drawer;
    const Vector3 centre{10, 2, -5};
    debugDrawRing(centre, 3, 0xFF00FF00);
    ASSERT_EQ(drawer.batches.size(), 1u);
    const auto& batch = *drawer.batches[0];
    EXPECT_EQ(batch.lineList, 1);
    ASSERT_EQ(batch.vertices.size(), 32u);
    expectClosedLoop(batch.vertices);
    for (const DebugVertex& v : batch.vertices) {
        expectOnCircle(v, centre, 3, 2);
        EXPECT_EQ(v.colour, 0xFF00FF00u);
    }
    // Angles run from +x towards -z.
    EXPECT_FLOAT_EQ(batch.vertices[0].x, 13);
    EXPECT_NEAR(batch.vertices[8].z, -8, 1e-5f);
}

TEST(DebugShapes, CircleIsClosedWithTwentySegmentsInListZero)
{
    RecordingDelayedDrawer drawer;
    const Vector3 centre{1, 0, 1};
    debugDrawCircle(centre, 2, 7);
    ASSERT_EQ(drawer.batches.size(), 1u);
    const auto& batch = *drawer.batches[0];
    EXPECT_EQ(batch.lineList, 0);
    ASSERT_EQ(batch.vertices.size(), 40u);
    for (size_t i = 1; i + 1 < batch.vertices.size(); i += 2)
        EXPECT_TRUE(samePoint(batch.vertices[i], batch.vertices[i + 1])) << i;
    for (const DebugVertex& v : batch.vertices)
        expectOnCircle(v, centre, 2, 0);
    // Angles run from +z towards +x; the last point repeats the first within rounding.
    EXPECT_FLOAT_EQ(batch.vertices[0].z, 3);
    EXPECT_NEAR(batch.vertices[10].x, 3, 1e-5f);
    EXPECT_NEAR(batch.vertices.back().x, batch.vertices.front().x, 1e-5f);
    EXPECT_NEAR(batch.vertices.back().z, batch.vertices.front().z, 1e-5f);
}

TEST(DebugShapes, DiskIsOneStripWithBothWindings)
{
    RecordingDelayedDrawer drawer;
    const Vector3 centre{0, 1, 0};
    debugDrawDisk(centre, 4, 9, 0.5f);
    ASSERT_EQ(drawer.polygons.size(), 1u);
    const auto& strip = drawer.polygons[0];
    ASSERT_EQ(strip.size(), 34u);
    for (const DebugVertex& v : strip)
        expectOnCircle(v, centre, 4, 1.5f);
    for (size_t i = 0; i < 17; ++i)
        EXPECT_TRUE(samePoint(strip[i], strip[33 - i])) << i;
    EXPECT_TRUE(samePoint(strip[0], strip[1]));
    EXPECT_FLOAT_EQ(strip[0].x, 4);              // point 0
    EXPECT_NEAR(strip[16].x, -4, 1e-5f);         // point 8, the far side
    EXPECT_NEAR(strip[3].z, -strip[2].z, 1e-5f); // points 15 and 1 mirror each other
}

} // namespace
