#include "moo/camera.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "cstdmf/error_message.h"
#include "cstdmf/matrix_math.h"

namespace {

constexpr float pi = 3.1415927f;

float clipDepth(const Moo::Camera& camera, float viewDepth)
{
    const Vector4 clip = transformPoint({0.f, 0.f, viewDepth}, camera.projection);
    return clip.z / clip.w;
}

TEST(Camera, PerspectiveHasReversedDepthAndUnitZoomAtSixtyDegrees)
{
    Moo::Camera camera;
    camera.setPerspective(pi / 3.f, 4.f / 3.f, 0.25f, 500.f);
    EXPECT_NEAR(camera.zoomFactor, 1.f, 1e-5f);
    EXPECT_NEAR(clipDepth(camera, 0.25f), 1.f, 1e-5f);
    EXPECT_NEAR(clipDepth(camera, 500.f), 0.f, 1e-5f);
    EXPECT_EQ(camera.nearPlane, 0.25f);
    EXPECT_EQ(camera.farPlane, 500.f);
    EXPECT_EQ(camera.orthographic, 0);
    // The view stays the identity, so the product is the projection.
    EXPECT_EQ(camera.viewProjection, camera.projection);
}

void exitOnFatal()
{
    ErrorMessageHelper::criticalCallback = [](const ErrorMessageHelper&, const char* text) {
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
        ::_exit(7);
    };
}

TEST(CameraDeathTest, BadFieldOfViewOrAspectEndsTheProcess)
{
    struct Case {
        float fov, aspect;
        const char* message;
    };
    const Case cases[] = {
        {pi, 1.f, "FATAL ERROR: \"fov must be between 0 and PI\""},
        {0.f, 1.f, "fov must be between 0 and PI"},
        {-1.f, 1.f, "fov must be between 0 and PI"},
        {1.f, 0.f, "FATAL ERROR: \"aspect ratio cannot be 0\"\n.*camera.cpp\\([0-9]+\\)Moo::Camera::setPerspective\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                exitOnFatal();
                Moo::Camera camera;
                camera.setPerspective(c.fov, c.aspect, 1.f, 10.f);
            },
            ::testing::ExitedWithCode(7), c.message);
    }
}

Matrix reversedPerspective(float fov, float aspect, float nearPlane, float farPlane)
{
    Matrix m;
    m.perspectiveProjection(fov, aspect, farPlane, nearPlane);
    return m;
}

TEST(Camera, ParametersReadBackFromMatrices)
{
    Matrix view = Matrix::identity();
    view.m[3][0] = 10.f; // the camera stands at x = -10
    Moo::Camera camera;
    camera.setFromPerspectiveMatrices(view, reversedPerspective(pi / 3.f, 2.f, 0.25f, 500.f), false);
    EXPECT_NEAR(camera.nearPlane, 0.25f, 1e-4f);
    EXPECT_NEAR(camera.farPlane, 500.f, 0.05f);
    EXPECT_NEAR(camera.aspect, 2.f, 1e-5f);
    EXPECT_NEAR(camera.fov, pi / 3.f, 1e-5f);
    EXPECT_NEAR(camera.position.x, -10.f, 1e-5f);

    camera.setFromPerspectiveMatrices(view, reversedPerspective(pi / 3.f, 2.f, 0.25f, 500.f), true);
    EXPECT_NEAR(camera.nearPlane, 500.f, 0.05f);
    EXPECT_NEAR(camera.farPlane, 0.25f, 1e-4f);

    Matrix standardOrtho;
    standardOrtho.orthogonalProjection(20.f, 10.f, 100.f, 1.f); // depth 0 at 1, 1 at 100
    camera.setFromOrthographicMatrices(Matrix::identity(), standardOrtho, true);
    EXPECT_NEAR(camera.nearPlane, 1.f, 1e-4f);
    EXPECT_NEAR(camera.farPlane, 100.f, 1e-3f);
    EXPECT_NEAR(camera.fov, pi / 2.f, 1e-6f);
    EXPECT_EQ(camera.aspect, 1.f);
    EXPECT_EQ(camera.orthographic, 1);
}

TEST(Camera, JitterReplacesInsteadOfAccumulating)
{
    Moo::Camera camera(0.25f, 500.f, pi / 3.f, 4.f / 3.f);
    const float baseX = camera.projection.m[2][0];
    camera.setJitter({0.5f, 0.25f});
    camera.setJitter({0.125f, -0.25f});
    EXPECT_EQ(camera.projection.m[2][0], baseX + 0.125f);
    EXPECT_EQ(camera.projection.m[2][1], -0.25f);
    EXPECT_EQ(camera.previousJitter.x, 0.5f);
    Matrix product = camera.projection * camera.inverseProjection;
    EXPECT_NEAR(product.m[2][0], 0.f, 1e-5f);

    Matrix ortho;
    ortho.orthogonalProjection(20.f, 10.f, 1.f, 100.f);
    camera.setFromOrthographicMatrices(Matrix::identity(), ortho, false);
    camera.setJitter({0.5f, 0.5f});
    EXPECT_EQ(camera.projection.m[3][0], ortho.m[3][0] + 0.5f);
    EXPECT_EQ(camera.projection.m[2][0], 0.f);
}

TEST(Camera, AssignKeepingHistoryFollowsTheSourceButKeepsItsPast)
{
    Moo::Camera target(0.25f, 500.f, pi / 3.f, 4.f / 3.f);
    target.setJitter({0.1f, 0.2f});
    target.storePreviousFrame();
    const Matrix history = target.previousViewProjection;

    Moo::Camera source(1.f, 100.f, pi / 4.f, 2.f);
    source.previousZoomFactor = 7.f;
    target.assignKeepingHistory(source);
    EXPECT_EQ(target.projection, source.projection);
    EXPECT_EQ(target.fov, source.fov);
    EXPECT_EQ(target.previousViewProjection, history);
    EXPECT_EQ(target.jitter.x, 0.1f);
    EXPECT_NE(target.previousZoomFactor, 7.f);
}

} // namespace
