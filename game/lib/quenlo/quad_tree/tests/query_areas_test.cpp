#include "quenlo/quad_tree/query_areas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quadtree {
namespace {

TEST(QuadTreeAreas, CircleClassification)
{
    const area::CircleArea circle(0.f, 0.f, 10.f);
    const struct {
        const char* what;
        Box2 node;
        int expected;
    } cases[] = {
        {"minimum x on the area's maximum x", {10.f, -1.f, 12.f, 1.f}, Outside},
        {"maximum z on the area's minimum z", {-1.f, -12.f, 1.f, -10.f}, Outside},
        {"overlaps the square, misses the circle", {8.f, 8.f, 12.f, 12.f}, Partly},
        {"fills the bounding square", {-10.f, -10.f, 10.f, 10.f}, Partly},
        {"corner in the square, off the circle", {5.f, 5.f, 9.f, 9.f}, Partly},
        {"farthest corner on the circle", {0.f, 0.f, 6.f, 8.f}, Inside},
        {"well inside", {-1.f, -1.f, 1.f, 1.f}, Inside},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyBox(circle, c.node), c.expected) << c.what;
    }
}

TEST(QuadTreeAreas, LocalBoxBounds)
{
    const Box2 rectangle{1.f, 2.f, 5.f, 4.f};
    const area::BoxLocalArea plain(rectangle, Matrix::identity());
    EXPECT_EQ(plain.worldBounds, rectangle);
    EXPECT_EQ(plain.local, rectangle);

    // Turned 90 degrees about the vertical axis and moved: the extents swap.
    Matrix turned;
    turned.setRotateY(float(M_PI / 2));
    turned.m[3][0] = 100.f;
    turned.m[3][3] = 1.f;
    const area::BoxLocalArea box(rectangle, turned);
    EXPECT_NEAR(box.worldBounds[2] - box.worldBounds[0], 2.f, 1e-5f);
    EXPECT_NEAR(box.worldBounds[3] - box.worldBounds[1], 4.f, 1e-5f);
    // The inverse takes the world corner back into the local frame.
    const Vector4 p{box.worldBounds[0], 0.f, box.worldBounds[1], 1.f};
    Vector4 back{};
    for (int c = 0; c < 4; ++c) {
        back[c] = p.x * box.inverse.m[0][c] + p.y * box.inverse.m[1][c] + p.z * box.inverse.m[2][c] +
                  p.w * box.inverse.m[3][c];
    }
    EXPECT_GE(back.x, rectangle[0] - 1e-4f);
    EXPECT_LE(back.x, rectangle[2] + 1e-4f);
}

} // namespace
} // namespace quadtree
