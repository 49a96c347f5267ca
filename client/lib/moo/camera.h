#pragma once

#include <cstdint>

#include "cstdmf/matrix.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"

namespace Moo {

// A viewpoint for rendering, with every product and inverse the shaders
// need kept up to date by each setter. Matrices are for row vectors, view
// space is left-handed and depth is reversed: the near plane maps to 1, the
// far plane to 0.
class Camera {
public:
    Camera();
    Camera(float nearPlane, float farPlane, float fov, float aspect);

    // Ends the process unless 0 < fov < pi and aspect != 0.
    void setPerspective(float fov, float aspect, float nearPlane, float farPlane);
    // standardDepth: the projection maps the near plane to 0.
    void setFromPerspectiveMatrices(const Matrix& view, const Matrix& projection, bool standardDepth);
    void setFromOrthographicMatrices(const Matrix& view, const Matrix& projection, bool standardDepth);
    // Replaces the sub-pixel offset carried by the projection.
    void setJitter(const Vector2& offset);
    // For callers that wrote view, inverseView, projection and
    // inverseProjection themselves.
    void updateCombinedMatrices();
    // Follows `other` while keeping this camera's history and jitter.
    void assignKeepingHistory(const Camera& other);
    // The frame start's copy of the current values into the previous ones.
    void storePreviousFrame();

    float nearPlane = 0.f;
    float farPlane = 0.f;
    float fov = 0.f;
    float aspect = 0.f;
    float zoomFactor = 1.f; // sqrt(3) / projection[1][1]: 1 at 60 degrees
    float previousZoomFactor = 1.f;
    float reserved = 100.f;
    Matrix view = Matrix::identity();
    Matrix projection;
    Matrix viewProjection;
    Matrix previousViewProjection;
    Matrix previousView;
    Matrix inverseView;
    Matrix inverseProjection;
    Matrix inverseViewProjection;
    Matrix previousInverseView;
    Vector3 position;
    Vector4 clipPlane;
    uint8_t clipPlaneEnabled = 0;
    uint8_t orthographic = 0;
    Vector3 previousPosition;
    Vector2 jitter;
    Vector2 previousJitter;
    // The projection's two jitter elements without the jitter.
    Vector2 projectionBase;

private:
    void setViewMatrices(const Matrix& newView);
    // Puts base + jitter into the jitter elements and refreshes the
    // inverse and the products.
    void applyJitter();
};

} // namespace Moo
