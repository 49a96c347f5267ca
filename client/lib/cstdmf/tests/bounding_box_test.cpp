#include "cstdmf/bounding_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cstdmf/matrix.h"
#include "cstdmf/quaternion.h"

namespace {

constexpr BoundingBox kUnit{{0, 0, 0}, {1, 1, 1}};

TEST(BoundingBoxTest, ClipLineCountsOnlyForwardHitsInsideFaces)
{
    float entry = 0, exit = 0;
    EXPECT_TRUE(kUnit.clipLine({0.5f, 0.5f, -1}, {0, 0, 1}, entry, exit));
    EXPECT_FLOAT_EQ(entry, 1.f);
    EXPECT_FLOAT_EQ(exit, 2.f);

    // From inside only the leaving face counts, and entry becomes 0.
    EXPECT_TRUE(kUnit.clipLine({0.5f, 0.5f, 0.5f}, {0, 0, 1}, entry, exit));
    EXPECT_EQ(entry, 0.f);
    EXPECT_FLOAT_EQ(exit, 0.5f);

    // Pointing away, or grazing an edge (not strictly inside a face).
    EXPECT_FALSE(kUnit.clipLine({0.5f, 0.5f, -1}, {0, 0, -1}, entry, exit));
    EXPECT_EQ(entry, std::numeric_limits<float>::infinity());
    EXPECT_EQ(exit, -1.f);
    EXPECT_FALSE(kUnit.clipLine({0, 0, -1}, {0, 0, 1}, entry, exit));
}

TEST(BoundingBoxTest, IntersectsRayClipsToTheGrownBox)
{
    struct Case {
        Vector3 start, end;
        float margin;
        bool hits;
        Vector3 clippedStart, clippedEnd;
    };
    const Case cases[] = {
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0, true, {0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}},
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, 0.5f, true, {-0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}},
        {{0.2f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}, 0, true, {0.2f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}},
        // Parallel to x but outside the y slab.
        {{-1, 2, 0.5f}, {2, 2, 0.5f}, 0, false, {}, {}},
        // Ends before the box.
        {{-3, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, 0, false, {}, {}},
        // Touches the box in a single point only.
        {{-1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, 0, false, {}, {}},
    };
    for (const Case& c : cases) {
        Vector3 s = c.start, e = c.end;
        EXPECT_EQ(kUnit.intersectsRay(s, e, c.margin), c.hits);
        if (c.hits) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(s[k], c.clippedStart[k], 1e-6f);
                EXPECT_NEAR(e[k], c.clippedEnd[k], 1e-6f);
            }
        } else {
            EXPECT_EQ(s, c.start);
            EXPECT_EQ(e, c.end);
        }
    }
}

TEST(BoundingBoxTest, IntersectsSegmentNeedsAFaceCrossing)
{
    EXPECT_TRUE(kUnit.intersectsSegment({-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}));
    EXPECT_TRUE(kUnit.intersectsSegment({0.5f, 0.5f, 0.5f}, {0.5f, 3, 0.5f}));
    EXPECT_FALSE(kUnit.intersectsSegment({0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f})); // wholly inside
    EXPECT_FALSE(kUnit.intersectsSegment({-1, 2, 0.5f}, {2, 2, 0.5f}));
    EXPECT_FALSE(kUnit.intersectsSegment({-1, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}));
}

TEST(BoundingBoxTest, TransformByMovesAndRotates)
{
    Matrix m = Matrix::identity();
    m.setRotateY(float(M_PI) / 2); // x goes to -z, z to x
    m.m[3][0] = 10;
    BoundingBox box = kUnit;
    box.transformBy(m);
    EXPECT_NEAR(box.min.x, 10, 1e-6f);
    EXPECT_NEAR(box.max.x, 11, 1e-6f);
    EXPECT_NEAR(box.min.y, 0, 1e-6f);
    EXPECT_NEAR(box.max.y, 1, 1e-6f);
    EXPECT_NEAR(box.min.z, -1, 1e-6f);
    EXPECT_NEAR(box.max.z, 0, 1e-6f);
}

TEST(MatrixDecomposeTest, SplitsScaleRotationTranslation)
{
    Matrix m;
    m.setRotateY(0.5f);
    for (int k = 0; k < 3; ++k) {
        m.m[0][k] *= 2;
        m.m[1][k] *= 3;
        m.m[2][k] *= 4;
    }
    m.m[3][0] = 1;
    m.m[3][1] = 2;
    m.m[3][2] = 3;
    Vector3 t, s;
    Quaternion q;
    ASSERT_TRUE(m.decompose(t, q, s));
    EXPECT_EQ(t, Vector3(1, 2, 3));
    EXPECT_NEAR(s.x, 2, 1e-5f);
    EXPECT_NEAR(s.y, 3, 1e-5f);
    EXPECT_NEAR(s.z, 4, 1e-5f);
    EXPECT_NEAR(q.y, std::sin(0.25f), 1e-5f);
    EXPECT_NEAR(q.w, std::cos(0.25f), 1e-5f);

    // A mirrored z axis comes back as a negative z scale with a proper rotation.
    Matrix mirrored = Matrix::identity();
    mirrored.m[2][2] = -1;
    ASSERT_TRUE(mirrored.decompose(t, q, s));
    EXPECT_EQ(s.z, -1.f);
    EXPECT_NEAR(std::fabs(q.w), 1, 1e-6f);

    // A collapsed axis gives the identity rotation and false.
    Matrix flat = Matrix::identity();
    flat.m[1][1] = 0.0003f;
    flat.m[3][1] = 5;
    EXPECT_FALSE(flat.decompose(t, q, s));
    EXPECT_EQ(t, Vector3(0, 5, 0));
    EXPECT_EQ(q.w, 1.f);
}

} // namespace
