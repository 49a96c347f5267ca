#include "cstdmf/matrix_math.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cstdmf/quaternion.h"
#include "cstdmf/vector_math.h"

namespace {

void expectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "row " << r << " column " << c;
}

Matrix rotation(float yaw, float pitch, float roll)
{
    Matrix m;
    m.setRotate(yaw, pitch, roll);
    return m;
}

TEST(MatrixRotation, YawPitchRollIsRollThenPitchThenYaw)
{
    Matrix rx, ry, rz;
    rx.setRotateX(0.2f);
    ry.setRotateY(0.3f);
    rz.setRotateZ(0.1f);
    expectNear(rotation(0.3f, 0.2f, 0.1f), rz * rx * ry);
    // Positive pitch turns the z axis down, positive yaw towards +x.
    EXPECT_LT(rotation(0, 0.5f, 0).m[2][1], 0.f);
    EXPECT_GT(rotation(0.5f, 0, 0).m[2][0], 0.f);
}

TEST(MatrixRotation, AnglesReadBack)
{
    const float angles[][3] = {{0.3f, 0.2f, 0.1f}, {-3.f, 1.5f, 3.f}, {2.5f, -1.2f, -2.f}, {0, 0, 0}};
    for (const auto& a : angles) {
        const Matrix m = rotation(a[0], a[1], a[2]);
        EXPECT_NEAR(m.yaw(), a[0], 1e-5f);
        EXPECT_NEAR(m.pitch(), a[1], 1e-4f);
        EXPECT_NEAR(m.roll(), a[2], 1e-4f);
    }
}

TEST(MatrixRotation, RollOfDegenerateAxes)
{
    // z axis straight up: no horizontal direction to measure the roll from.
    const Matrix up{{{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}};
    EXPECT_FLOAT_EQ(up.roll(), 3.1415927f);
    Matrix zero;
    EXPECT_FLOAT_EQ(zero.roll(), 3.1415927f);
    EXPECT_FLOAT_EQ(Matrix::identity().roll(), 0.f);
}

TEST(MatrixInverse, ProductWithInverseIsIdentity)
{
    Matrix m = rotation(0.4f, -0.3f, 1.1f);
    m.m[3][0] = 5;
    m.m[3][1] = -2;
    m.m[0][0] *= 3;
    Matrix inverse;
    ASSERT_TRUE(inverse.invert(m));
    expectNear(m * inverse, Matrix::identity());
    // In place.
    Matrix copy = m;
    ASSERT_TRUE(copy.invert(copy));
    expectNear(copy, inverse);
}

TEST(MatrixInverse, SingularAndNonFiniteMatricesAreRefusedAndLeftAlone)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Matrix refused[] = {
        {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}},    // one zero scale
        Matrix{},                                                      // every cofactor zero
        {{{tiny, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, // reciprocal overflows
        {{{std::nanf(""), 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Matrix& m : refused) {
        Matrix out{{{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}}};
        const Matrix before = out;
        EXPECT_FALSE(out.invert(m));
        EXPECT_EQ(out, before);
    }
}

TEST(MatrixDeterminant, Examples)
{
    EXPECT_FLOAT_EQ(Matrix::identity().determinant(), 1.f);
    EXPECT_FLOAT_EQ((Matrix{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, -1, 0}, {4, 5, 6, 1}}}).determinant(), -6.f);
    EXPECT_NEAR(rotation(0.7f, 0.2f, -0.4f).determinant(), 1.f, 1e-6f);
}

TEST(MatrixProjection, ReversedPerspectiveMapsNearToOneAndFarToZero)
{
    Matrix m;
    m.perspectiveProjection(1.f, 1.5f, 100.f, 1.f); // planes exchanged
    const auto depth = [&m](float z) {
        const Vector4 p = transformPoint({0, 0, z}, m);
        return p.z / p.w;
    };
    EXPECT_NEAR(depth(1.f), 1.f, 1e-6f);
    EXPECT_NEAR(depth(100.f), 0.f, 1e-6f);
    EXPECT_FLOAT_EQ(m.m[1][1], std::cos(0.5f) / std::sin(0.5f));
    EXPECT_FLOAT_EQ(m.m[0][0], m.m[1][1] / 1.5f);

    m.orthogonalProjection(4.f, 2.f, 1.f, 11.f);
    EXPECT_NEAR(transformPoint({0, 0, 1}, m).z, 1.f, 1e-6f);
    EXPECT_NEAR(transformPoint({0, 0, 11}, m).z, 0.f, 1e-6f);
    EXPECT_NEAR(transformPoint({2, 1, 1}, m).x, 1.f, 1e-6f);
}

TEST(MatrixLookAt, ViewTransformBringsTheTargetOntoTheZAxis)
{
    Matrix view;
    view.lookAt({1, 2, 3}, {0, 0, 5}, {0, 1, 0});
    expectNear(view, Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}}});
    view.lookAt({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    const Vector4 ahead = transformPoint({4, 0, 0}, view);
    EXPECT_NEAR(ahead.z, 4.f, 1e-6f);
    EXPECT_NEAR(ahead.x, 0.f, 1e-6f);
    view.lookAt({0, 0, 0}, {0, 1, 0}, {0, 1, 0}); // up along the direction
    EXPECT_EQ(view.axis(0), Vector3(0, 0, 0));
}

TEST(Quaternion, MatrixRoundTripAndComposition)
{
    const Matrix a = rotation(0.3f, 0.2f, 0.1f);
    const Matrix b = rotation(-1.f, 0.7f, 2.f);
    const Quaternion qa = Quaternion::fromMatrix(a);
    const Quaternion qb = Quaternion::fromMatrix(b);
    expectNear(qa.toMatrix(), a);
    expectNear(qb.toMatrix(), b);
    expectNear(qa.then(qb).toMatrix(), a * b);
    expectNear(qa.then(qa.inverse()).toMatrix(), Matrix::identity());
}

TEST(Quaternion, SlerpRunsBetweenItsEnds)
{
    Matrix from, to, half;
    from.setRotateY(0.2f);
    to.setRotateY(1.4f);
    half.setRotateY(0.8f);
    const Quaternion q0 = Quaternion::fromMatrix(from);
    const Quaternion q1 = Quaternion::fromMatrix(to);
    expectNear(Quaternion::slerp(q0, q1, 0.f).toMatrix(), from);
    expectNear(Quaternion::slerp(q0, q1, 1.f).toMatrix(), to);
    expectNear(Quaternion::slerp(q0, q1, 0.5f).toMatrix(), half);
    // The shorter arc, whichever sign the second quaternion has.
    expectNear(Quaternion::slerp(q0, -q1, 0.5f).toMatrix(), half);
    // Equal ends interpolate linearly.
    const Quaternion same = Quaternion::slerp(q0, q0, 0.3f);
    EXPECT_NEAR(same.dot(same), 1.f, 1e-6f);
}

TEST(Quaternion, SquadStartsAndEndsOnTheMiddlePoints)
{
    const Quaternion q[] = {Quaternion::fromMatrix(rotation(0, 0, 0)), Quaternion::fromMatrix(rotation(0.5f, 0.1f, 0)),
                            Quaternion::fromMatrix(rotation(1.f, -0.2f, 0.3f)),
                            Quaternion::fromMatrix(rotation(1.6f, 0, 0.1f))};
    Quaternion a, b, c;
    Quaternion::squadSetup(q[0], q[1], q[2], q[3], a, b, c);
    expectNear(Quaternion::squad(q[1], a, b, c, 0.f).toMatrix(), q[1].toMatrix());
    expectNear(Quaternion::squad(q[1], a, b, c, 1.f).toMatrix(), q[2].toMatrix());
    const Quaternion middle = Quaternion::squad(q[1], a, b, c, 0.5f);
    EXPECT_NEAR(middle.dot(middle), 1.f, 1e-4f);
}

} // namespace
