#include "quenlo/culling_volume.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Math::ViewFrustum;

// A camera at the origin looking along +z, 90 degrees wide and high.
ViewFrustum straightAhead()
{
    return ViewFrustum::perspective(Matrix::identity(), float(M_PI) / 2, 1, 1, 100);
}

TEST(CullingVolumeTest, PointCodes)
{
    const ViewFrustum f = straightAhead();
    struct Case {
        Vector3 p;
        float radius;
        uint8_t code;
    };
    const Case cases[] = {
        {{0, 0, 50}, 0, 0},        {{0, 0, 101}, 2, 0}, // beyond far, but the radius reaches back
        {{0, 0, 101}, 0, 2 * 16},                       // beyond far
        {{0, 0, 0.5f}, 0, 1 * 16},                      // before near
        {{-80, 0, 50}, 0, 1},                           // far to the left
        {{80, 0, 50}, 0, 2},                            // far to the right
        {{0, 80, 50}, 0, 2 * 4},                        // above
        {{0, -80, 50}, 0, 1 * 4},                       // below
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.classifySphere(c.p, c.radius), c.code) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(CullingVolumeTest, BoxResults)
{
    const ViewFrustum f = straightAhead();
    struct Case {
        const char* what;
        std::array<float, 4> rect;
        float minY, maxY;
        int result;
    };
    const Case cases[] = {
        {"inside", {-1, 40, 1, 42}, -1, 1, 0},
        {"straddles the near plane", {-0.1f, 0, 0.1f, 5}, -0.1f, 0.1f, 1},
        {"wholly to the right", {60, 40, 70, 42}, -1, 1, 2},
        {"surrounds the frustum", {-1000, -1000, 1000, 1000}, -1000, 1000, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.classifyBox(c.rect, 0, c.minY, c.maxY, f), c.result) << c.what;
    // The margin grows the rectangle.
    EXPECT_EQ(f.classifyBox({60, 40, 70, 42}, 30, -1, 1, f), 1);
}

TEST(CullingVolumeTest, OrthographicDepthComesOutOrdered)
{
    Matrix projection;
    projection.orthogonalProjection(20, 10, 1, 50); // reversed depth: P22 < 0
    ASSERT_LT(projection.m[2][2], 0.f);
    const ViewFrustum f = ViewFrustum::orthographic(Matrix::identity(), projection);
    EXPECT_LE(f.nearZ, f.farZ);
    EXPECT_NEAR(f.nearZ, 1, 1e-4f);
    EXPECT_NEAR(f.farZ, 50, 1e-3f);
    EXPECT_EQ(f.classifySphere({9, 0, 10}, 0), 0);
    EXPECT_EQ(f.classifySphere({11, 0, 10}, 0), 2);
    EXPECT_EQ(f.classifySphere({11, 0, 10}, 1.5f), 0);
}

TEST(CullingVolumeTest, BuildBoundsThePerspectiveView)
{
    Math::RenderCamera camera;
    camera.fieldOfView = float(M_PI) / 2;
    camera.aspect = 1;
    camera.view = Matrix::identity();
    camera.inverseView = Matrix::identity();
    const auto volume = Math::CullingVolume::build(camera, 1, 100, 0, 5);
    // x spans the far width plus the margin in depth and around.
    EXPECT_NEAR(volume.boundsXZ[0], -110, 1e-3f);
    EXPECT_NEAR(volume.boundsXZ[2], 110, 1e-3f);
    EXPECT_NEAR(volume.boundsXZ[1], -4, 1e-5f);
    EXPECT_NEAR(volume.boundsXZ[3], 110, 1e-3f);
    EXPECT_EQ(volume.minY, -5);
    EXPECT_EQ(volume.maxY, 5);
    EXPECT_EQ(volume.frustum.farZ, 100);
}

} // namespace
