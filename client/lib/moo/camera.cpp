#include "moo/camera.h"

#include <cmath>

#include "cstdmf/error_message.h"
#include "cstdmf/matrix_math.h"

namespace Moo {

namespace {

constexpr float sqrt3 = 1.7320509f;
constexpr float pi = 3.1415927f;

} // namespace

Camera::Camera() = default;

Camera::Camera(float nearPlane, float farPlane, float fov, float aspect) : inverseView(Matrix::identity())
{
    setPerspective(fov, aspect, nearPlane, farPlane);
}

void Camera::setPerspective(float newFov, float newAspect, float newNear, float newFar)
{
    if (!(newFov > 0.f) || !(newFov < pi)) {
        MF_EXIT("fov must be between 0 and PI");
    }
    if (newAspect == 0.f) {
        MF_EXIT("aspect ratio cannot be 0");
    }
    orthographic = 0;
    // Near and far exchanged in the standard projection reverse the depth.
    projection.perspectiveProjection(newFov, newAspect, newFar, newNear);
    projectionBase = {projection.m[2][0], projection.m[2][1]};
    applyJitter();
    fov = newFov;
    aspect = newAspect;
    nearPlane = newNear;
    farPlane = newFar;
    zoomFactor = sqrt3 / projection.m[1][1];
}

void Camera::setViewMatrices(const Matrix& newView)
{
    view = newView;
    inverseView.invert(view);
    position = inverseView.axis(3);
}

void Camera::applyJitter()
{
    const int row = orthographic ? 3 : 2;
    projection.m[row][0] = projectionBase.x + jitter.x;
    projection.m[row][1] = projectionBase.y + jitter.y;
    inverseProjection.invert(projection);
    updateCombinedMatrices();
}

void Camera::setFromPerspectiveMatrices(const Matrix& newView, const Matrix& newProjection, bool standardDepth)
{
    orthographic = 0;
    projectionBase = {newProjection.m[2][0], newProjection.m[2][1]};
    setViewMatrices(newView);
    projection = newProjection;
    applyJitter();
    const Matrix& p = projection;
    aspect = p.m[1][1] / p.m[0][0];
    fov = 2.f * std::atan(1.f / p.m[1][1]);
    const float a = p.m[3][2];
    const float b = p.m[2][2];
    if (standardDepth) {
        nearPlane = -(a / b);
        farPlane = a / (1.f - b);
    } else {
        nearPlane = a / (1.f - b);
        farPlane = -(a / b);
    }
    zoomFactor = sqrt3 / p.m[1][1];
}

void Camera::setFromOrthographicMatrices(const Matrix& newView, const Matrix& newProjection, bool standardDepth)
{
    orthographic = 1;
    projectionBase = {newProjection.m[3][0], newProjection.m[3][1]};
    setViewMatrices(newView);
    projection = newProjection;
    applyJitter();
    aspect = 1.f;
    fov = pi / 2.f;
    zoomFactor = 1.f;
    const float b = projection.m[2][2];
    const float a = projection.m[3][2];
    const float d = std::fabs(a / b);
    const float e = (d * b + 1.f) / b;
    if (standardDepth) {
        nearPlane = d;
        farPlane = e;
    } else {
        farPlane = d;
        nearPlane = e;
    }
}

void Camera::setJitter(const Vector2& offset)
{
    previousJitter = jitter;
    jitter = offset;
    applyJitter();
}

void Camera::updateCombinedMatrices()
{
    viewProjection = view * projection;
    inverseViewProjection = inverseProjection * inverseView;
}

void Camera::assignKeepingHistory(const Camera& other)
{
    Camera kept = *this;
    *this = other;
    previousZoomFactor = kept.previousZoomFactor;
    previousViewProjection = kept.previousViewProjection;
    previousView = kept.previousView;
    previousInverseView = kept.previousInverseView;
    previousPosition = kept.previousPosition;
    jitter = kept.jitter;
    previousJitter = kept.previousJitter;
}

void Camera::storePreviousFrame()
{
    previousView = view;
    previousViewProjection = viewProjection;
    previousInverseView = inverseView;
    previousPosition = position;
    previousZoomFactor = zoomFactor;
}

} // namespace Moo
