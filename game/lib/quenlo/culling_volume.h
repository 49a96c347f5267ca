#pragma once

#include <array>
#include <cstdint>

#include "cstdmf/matrix.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"

namespace Math {

// The properties of the rendering camera that a culling volume is built
// from.
struct RenderCamera {
    float fieldOfView = 0.f; // vertical, radians
    float aspect = 1.f;      // width / height
    Matrix view;
    Matrix inverseView;
    Matrix projection;
    Matrix inverseViewProjection; // clip space to world
    bool orthographic = false;
};

// Classification code of a point: bits 0-1 side, 2-3 vertical, 4-5 depth.
// Side and vertical: 0 inside, 1 out on the negative side, 2 out on the
// positive side; depth: 0 inside, 1 before near, 2 beyond far.
enum : uint8_t { kSideMask = 0x03, kVerticalMask = 0x0C, kDepthMask = 0x30 };

// A compact view-space description of the view volume: the side and the
// top/bottom planes as half-plane normals taken against |x| and |y|.
struct ViewFrustum {
    Matrix view;            // world to view space
    Vector2 sideNormal;     // (x part, z part)
    Vector2 verticalNormal; // (y part, z part)
    float sideLimit = 0.f;
    float verticalLimit = 0.f;
    float nearZ = 0.f;
    float farZ = 0.f;

    static ViewFrustum perspective(const Matrix& view, float fieldOfView, float aspect, float nearZ, float farZ);
    static ViewFrustum orthographic(const Matrix& view, const Matrix& projection);

    uint8_t classifySphere(const Vector3& viewPoint, float radius) const;
    // The box over the x/z rectangle (minX, minZ, maxX, maxZ) grown by
    // margin, from minY to maxY, placed by this frustum's view and tested
    // against `against`: 0 inside, 1 partly, 2 outside, 3 every corner out
    // yet no one side rejects it.
    int classifyBox(const std::array<float, 4>& rectXZ, float margin, float minY, float maxY,
                    const ViewFrustum& against) const;
};

// The x/z rectangle (minX, minZ, maxX, maxZ), grown by margin, around the
// eight corners (+-w, +-h) at the near and far depths under the matrix.
std::array<float, 4> frustumBoundsXZ(const Matrix& m, float margin, float nearZ, float farZ, float nearHalfWidth,
                                     float nearHalfHeight, float farHalfWidth, float farHalfHeight);

// The view frustum with the world x/z rectangle around it and a height band
// about a level.
struct CullingVolume {
    std::array<float, 4> boundsXZ{};
    ViewFrustum frustum;
    float minY = 0.f;
    float maxY = 0.f;
    float margin = 0.f;

    static CullingVolume build(const RenderCamera& camera, float nearZ, float farZ, float level, float margin);
};

} // namespace Math
