#include "cstdmf/math_helpers.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "cstdmf/internal/perlin_gradient.h"
#include "cstdmf/keyframe_curve.h"
#include "cstdmf/matrix_math.h"
#include "cstdmf/perlin_noise.h"
#include "cstdmf/vector_math.h"

namespace {

TEST(CeilLog2, Table)
{
    const struct {
        uint32_t in, out;
    } cases[] = {{0, 0},
                 {1, 0},
                 {2, 1},
                 {3, 2},
                 {4, 2},
                 {5, 3},
                 {1023, 10},
                 {1024, 10},
                 {0x80000000u, 31},
                 {0x80000001u, 32},
                 {0xFFFFFFFFu, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(ceilLog2(c.in), c.out) << c.in;
}

TEST(FitBoxToUnitCube, SymmetricUnitBoxGivesIdentity)
{
    Matrix out;
    fitBoxToUnitCube(out, Matrix::identity(), {{-1, -1, -1}, {1, 1, 1}});
    EXPECT_EQ(out, Matrix::identity());
}

TEST(FitBoxToUnitCube, MapsCornersOntoCubeAfterInput)
{
    const Matrix in{{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
    const BoundingBox box{{0, 0, 0}, {4, 2, 8}};
    Matrix out;
    fitBoxToUnitCube(out, in, box);
    // A point p of the input space maps into the box first, then onto the cube.
    const Vector4 lo = transformPoint({-0.5f, -2, -3}, out);
    const Vector4 hi = transformPoint({1.5f, 0, 5}, out);
    EXPECT_FLOAT_EQ(lo.x, -1);
    EXPECT_FLOAT_EQ(lo.y, -1);
    EXPECT_FLOAT_EQ(lo.z, -1);
    EXPECT_FLOAT_EQ(hi.x, 1);
    EXPECT_FLOAT_EQ(hi.y, 1);
    EXPECT_FLOAT_EQ(hi.z, 1);
}

TEST(FitBoxToUnitCube, EmptyAndFlatBoxesGiveInfiniteScales)
{
    // Only the scale itself survives a matrix with a single non-zero entry per row.
    const Matrix pickX{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    Matrix out;
    fitBoxToUnitCube(out, pickX, {{1, 0, 0}, {0, 1, 1}});
    EXPECT_TRUE(std::isnan(out.m[0][1])); // 0 times an infinite scale
    fitBoxToUnitCube(out, Matrix::identity(), {{1, 0, 0}, {0, 1, 1}});
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(std::isfinite(out.m[i][i])) << i;

    fitBoxToUnitCube(out, Matrix::identity(), {{0, 0, 0}, {2, 0, 2}});
    EXPECT_FLOAT_EQ(out.m[0][0], 1);
    EXPECT_FALSE(std::isfinite(out.m[1][1]));
    EXPECT_FLOAT_EQ(out.m[2][2], 1);
}

TEST(IntersectRayTriangle, Cases)
{
    const Triangle tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const struct {
        const char* name;
        Vector3 origin, direction;
        bool hit;
        float distanceAfter;
    } cases[] = {
        {"inside, from the front", {0.25f, 0.25f, -2}, {0, 0, 1}, true, 2},
        {"inside, from the back", {0.25f, 0.25f, 2}, {0, 0, -1}, true, 2},
        {"unnormalised direction", {0.25f, 0.25f, -2}, {0, 0, 2}, true, 1},
        {"on the edge u = 0", {0, 0.5f, -1}, {0, 0, 1}, true, 1},
        {"on the edge u + v = 1", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 1},
        {"outside", {0.75f, 0.75f, -1}, {0, 0, 1}, false, 10},
        {"parallel to the plane", {0.25f, 0.25f, 0}, {1, 0, 0}, false, 10},
        {"behind the origin", {0.25f, 0.25f, 1}, {0, 0, 1}, false, 10},
        {"beyond the distance", {0.25f, 0.25f, -20}, {0, 0, 1}, false, 10},
    };
    for (const auto& c : cases) {
        float distance = 10;
        EXPECT_EQ(intersectRayTriangle(tri, c.origin, c.direction, distance), c.hit) << c.name;
        EXPECT_FLOAT_EQ(distance, c.distanceAfter) << c.name;
    }
}

TEST(ObbOverlapsAabb, Cases)
{
    // A unit box rotated 45 degrees about y and moved to (10, 0, 0).
    const float c = std::cos(std::numbers::pi_v<float> / 4);
    const Matrix rotated{{{c, 0, -c, 0}, {0, 1, 0, 0}, {c, 0, c, 0}, {10, 0, 0, 1}}};
    const Matrix flat{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const struct {
        const char* name;
        Matrix obb;
        BoundingBox box;
        bool overlaps;
    } cases[] = {
        {"same place", Matrix::identity(), {{-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}}, true},
        {"far away", Matrix::identity(), {{5, 5, 5}, {6, 6, 6}}, false},
        {"rotated, touching", rotated, {{10.5f, -1, -1}, {12, 1, 1}}, true},
        {"rotated, beyond its world extent", rotated, {{10.8f, -1, -1}, {12, 1, 1}}, false},
        {"flat oriented box decided by its extents", flat, {{-0.1f, -0.1f, -0.1f}, {0.1f, 0.1f, 0.1f}}, true},
    };
    for (const auto& t : cases)
        EXPECT_EQ(obbOverlapsAabb(t.obb, t.box), t.overlaps) << t.name;
}

TEST(PerlinNoise, ZeroAtLatticePointsAndContinuous)
{
    perlinNoise2({0, 0}); // the first request builds the tables once
    std::srand(7);
    perlinNoiseInit();
    EXPECT_FLOAT_EQ(perlinNoise2({3, 5}), 0.f);
    const float a = perlinNoise2({3.3f, 5.7f});
    const float b = perlinNoise2({3.3001f, 5.7f});
    EXPECT_NEAR(a, b, 1e-3f);
    EXPECT_LE(std::fabs(a), 1.f);

    // The tables depend on the seed only.
    std::srand(7);
    perlinNoiseInit();
    EXPECT_EQ(perlinNoise2({3.3f, 5.7f}), a);
}

TEST(PerlinNoise, CoordinatesBeyondTheIntegerRangeStayDefined)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(perlinNoise2({infinity, infinity}), 0.f);
    EXPECT_EQ(perlinNoise2({nan, -infinity}), 0.f);
    EXPECT_EQ(perlinNoise2({1e30f, -1e30f}), 0.f); // whole numbers: lattice points
    // Only the place modulo the table size counts out there.
    EXPECT_EQ(perlinNoise2({3e9f, 0.5f}), perlinNoise2({3e9f + 256.f * 1024.f, 0.5f}));
    EXPECT_TRUE(std::isfinite(perlinNoise2({-3e9f, 0.25f})));
}

TEST(PerlinNoise, ZeroGradientStaysZero)
{
    float zero[2] = {0, 0};
    PerlinNoiseDetail::normaliseGradient(zero);
    EXPECT_EQ(zero[0], 0.f);
    EXPECT_EQ(zero[1], 0.f);
    float g[3] = {3, 0, 4};
    PerlinNoiseDetail::normaliseGradient(g);
    EXPECT_FLOAT_EQ(g[0], 0.6f);
    EXPECT_FLOAT_EQ(g[2], 0.8f);
}

using FloatCurve = KeyframeCurve<float>;

FloatCurve::Key key(float time, float value, uint32_t mode = 0, float inT = 0, float outT = 0)
{
    return {time, value, inT, outT, mode};
}

TEST(KeyframeCurve, ClampsOutsideItsKeys)
{
    for (uint32_t mode : {0u, 0x0202u}) {
        FloatCurve curve;
        curve.insertKey(key(1, 10, mode));
        curve.insertKey(key(2, 20, mode));
        EXPECT_EQ(curve.evaluate(0), 10) << mode;
        EXPECT_EQ(curve.evaluate(std::numeric_limits<float>::quiet_NaN()), 10) << mode;
        EXPECT_EQ(curve.evaluate(5), 20) << mode;
    }
}

TEST(KeyframeCurve, HermiteWithFlatTangentsIsSmoothStep)
{
    FloatCurve curve;
    curve.insertKey(key(0, 0));
    curve.insertKey(key(2, 10));
    EXPECT_FLOAT_EQ(curve.evaluate(1), 5);
    EXPECT_FLOAT_EQ(curve.evaluate(0.5f), 10 * (3 * 0.0625f - 2 * 0.015625f));
}

TEST(KeyframeCurve, TangentsScaleWithTheInterval)
{
    FloatCurve curve;
    curve.insertKey(key(0, 0, 0, 0, 1));
    curve.insertKey(key(2, 2, 0, 1, 0));
    // Unit slopes on both ends give the straight line.
    EXPECT_FLOAT_EQ(curve.evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.evaluate(1.5f), 1.5f);
}

TEST(KeyframeCurve, StepHoldsLeftValueUntilTheRightKey)
{
    FloatCurve curve;
    curve.insertKey(key(0, 1, 0x0200));
    curve.insertKey(key(1, 2));
    curve.insertKey(key(2, 3));
    EXPECT_EQ(curve.evaluate(0.5f), 1);
    EXPECT_EQ(curve.evaluate(0.999f), 1);
    EXPECT_EQ(curve.evaluate(0.9998f), 2);
    // A step entering the right key acts the same.
    FloatCurve entering;
    entering.insertKey(key(0, 1));
    entering.insertKey(key(1, 2, 0x0002));
    EXPECT_EQ(entering.evaluate(0.5f), 1);
}

TEST(KeyframeCurve, KeysCloserThanEpsilonGiveLeftValue)
{
    FloatCurve curve;
    curve.insertKey(key(0, 0));
    curve.insertKey(key(1, 5));
    curve.insertKey(key(1.0003f, 9));
    EXPECT_FLOAT_EQ(curve.evaluate(1.0002f), 5);
}

TEST(KeyframeCurve, InsertKeyKeepsOrderAndRefusesDuplicates)
{
    KeyframeCurve<Vector3> curve;
    EXPECT_EQ(curve.insertKey({2, {1, 1, 1}}), 0);
    EXPECT_EQ(curve.insertKey({4, {2, 2, 2}}), 1);
    EXPECT_EQ(curve.insertKey({1, {3, 3, 3}}), 0);
    EXPECT_EQ(curve.insertKey({3, {4, 4, 4}}), 2);
    EXPECT_EQ(curve.insertKey({2, {9, 9, 9}}), -1);
    ASSERT_EQ(curve.keys().size(), 4u);
    EXPECT_EQ(curve.keys()[1].value, (Vector3{1, 1, 1}));
}

TEST(KeyframeCurve, RotationsAreNormalised)
{
    RotationCurve curve;
    curve.insertKey({0, {1, 0, 0, 0}});
    curve.insertKey({1, {0, 1, 0, 0}});
    const Vector4 mid = curve.evaluate(0.5f);
    EXPECT_FLOAT_EQ(dot(mid, mid), 1.f);
    EXPECT_FLOAT_EQ(mid.x, mid.y);

    RotationCurve zero;
    zero.insertKey({0, {0, 0, 0, 0}});
    zero.insertKey({1, {0, 0, 0, 0}});
    EXPECT_EQ(zero.evaluate(0.5f), (Vector4{}));

    const float inf = std::numeric_limits<float>::infinity();
    RotationCurve huge;
    huge.insertKey({0, {inf, 0, 0, 0}});
    huge.insertKey({1, {inf, 0, 0, 0}});
    EXPECT_TRUE(std::isnan(huge.evaluate(0).w));
}

} // namespace
