#include "quenlo/box_frustum.h"

#include <gtest/gtest.h>

namespace {

TEST(BoxFrustum, UnitBoxAboutTheOrigin)
{
    Frustum frustum;
    frustum.setFromBox({{-1, -1, -1}, {1, 1, 1}}, Matrix::identity());
    for (int plane = Frustum::Left; plane <= Frustum::Far; ++plane) {
        EXPECT_FLOAT_EQ(frustum.distance(Frustum::Plane(plane), {0, 0, 0}), 1.f) << plane;
    }
    EXPECT_FLOAT_EQ(frustum.minHeight, -1.f);
    EXPECT_LT(frustum.distance(Frustum::Left, {-2, 0, 0}), 0.f);
    EXPECT_LT(frustum.distance(Frustum::Far, {0, 0, 2}), 0.f);
}

TEST(BoxFrustum, PlanesFollowTheMatrix)
{
    // Turned a quarter about y (x goes to -z) and moved to (10, 0, 0).
    Matrix m = Matrix::identity();
    m.setRow(0, {0, 0, -1, 0});
    m.setRow(2, {1, 0, 0, 0});
    m.setRow(3, {10, 0, 0, 1});
    Frustum frustum;
    frustum.setFromBox({{-1, 0, -2}, {1, 3, 2}}, m);
    // The box now spans x 8..12, y 0..3, z -1..1.
    const Vector3 inside{11.5f, 1, 0.5f};
    for (int plane = Frustum::Left; plane <= Frustum::Far; ++plane) {
        EXPECT_GT(frustum.distance(Frustum::Plane(plane), inside), 0.f) << plane;
    }
    EXPECT_LT(frustum.distance(Frustum::Near, {7.5f, 1, 0}), 0.f);
    EXPECT_LT(frustum.distance(Frustum::Left, {10, 1, 1.5f}), 0.f);
    EXPECT_FLOAT_EQ(frustum.minHeight, 0.f);
}

} // namespace
