#include "quenlo/culling_volume.h"

#include <cmath>
#include <limits>
#include <utility>

#include "cstdmf/matrix_math.h"

namespace Math {

namespace {

Vector3 applyPoint(const Matrix& m, const Vector3& p)
{
    const Vector4 r = transformPoint(p, m);
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// 0 inside, else 2 on the positive side and 1 on the other.
uint8_t halfPlaneResult(const Vector2& normal, float limit, float across, float depth, float radius)
{
    const float s = normal.x * std::fabs(across) + normal.y * depth + radius;
    if (s >= limit)
        return 0;
    return across > 0.f ? 2 : 1;
}

} // namespace

ViewFrustum ViewFrustum::perspective(const Matrix& view, float fieldOfView, float aspect, float nearZ, float farZ)
{
    ViewFrustum f;
    f.view = view;
    const float t = std::tan(fieldOfView * 0.5f);
    const float c = 1.f / std::sqrt((t * aspect) * (t * aspect) + 1.f);
    f.sideNormal = {-c, std::sqrt(1.f - c * c)};
    const float d = 1.f / std::sqrt(t * t + 1.f);
    f.verticalNormal = {-d, std::sqrt(1.f - d * d)};
    f.nearZ = nearZ;
    f.farZ = farZ;
    return f;
}

ViewFrustum ViewFrustum::orthographic(const Matrix& view, const Matrix& p)
{
    ViewFrustum f;
    f.nearZ = -p.m[3][2] / p.m[2][2];
    f.farZ = f.nearZ + 1.f / p.m[2][2];
    if (f.nearZ > f.farZ)
        std::swap(f.nearZ, f.farZ);
    f.view = view;
    f.view.m[3][0] = view.m[3][0] + p.m[3][0] / p.m[0][0];
    f.view.m[3][1] = view.m[3][1] + p.m[3][1] / p.m[1][1];
    f.sideNormal = {-1.f, 0.f};
    f.verticalNormal = {-1.f, 0.f};
    f.sideLimit = -1.f / p.m[0][0];
    f.verticalLimit = -1.f / p.m[1][1];
    return f;
}

uint8_t ViewFrustum::classifySphere(const Vector3& p, float radius) const
{
    const uint8_t side = halfPlaneResult(sideNormal, sideLimit, p.x, p.z, radius);
    const uint8_t vertical = halfPlaneResult(verticalNormal, verticalLimit, p.y, p.z, radius);
    uint8_t depth = 0;
    if (p.z + radius < nearZ)
        depth = 1;
    else if (p.z - radius > farZ)
        depth = 2;
    return uint8_t(depth * 16 + vertical * 4 + side);
}

int ViewFrustum::classifyBox(const std::array<float, 4>& r, float margin, float minY, float maxY,
                             const ViewFrustum& against) const
{
    const Vector3 bottom[4] = {{r[0] - margin, minY, r[1] - margin},
                               {r[2] + margin, minY, r[1] - margin},
                               {r[2] + margin, minY, r[3] + margin},
                               {r[0] - margin, minY, r[3] + margin}};
    const float height = maxY - minY;
    const Vector3 up{view.m[1][0] * height, view.m[1][1] * height, view.m[1][2] * height};
    uint8_t codes[8];
    for (int i = 0; i < 4; ++i) {
        const Vector3 b = applyPoint(view, bottom[i]);
        codes[i] = against.classifySphere(b, 0.f);
        codes[4 + i] = against.classifySphere({b.x + up.x, b.y + up.y, b.z + up.z}, 0.f);
    }
    int inside = 0;
    for (const uint8_t code : codes)
        inside += code == 0;
    if (inside == 8)
        return 0;
    if (inside > 0)
        return 1;
    for (const uint8_t mask : {kSideMask, kVerticalMask, kDepthMask}) {
        const uint8_t first = codes[0] & mask;
        bool same = first != 0;
        for (const uint8_t code : codes)
            same = same && (code & mask) == first;
        if (same)
            return 2;
    }
    return 3;
}

std::array<float, 4> frustumBoundsXZ(const Matrix& m, float margin, float nearZ, float farZ, float nw, float nh,
                                     float fw, float fh)
{
    const Vector3 corners[8] = {{-nw, -nh, nearZ}, {nw, -nh, nearZ}, {nw, nh, nearZ}, {-nw, nh, nearZ},
                                {-fw, -fh, farZ},  {fw, -fh, farZ},  {fw, fh, farZ},  {-fw, fh, farZ}};
    const float inf = std::numeric_limits<float>::infinity();
    float minX = inf, minZ = inf, maxX = -inf, maxZ = -inf;
    for (const Vector3& c : corners) {
        const Vector3 p = applyPoint(m, c);
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minZ = std::fmin(minZ, p.z);
        maxZ = std::fmax(maxZ, p.z);
    }
    return {minX - margin, minZ - margin, maxX + margin, maxZ + margin};
}

CullingVolume CullingVolume::build(const RenderCamera& camera, float nearZ, float farZ, float level, float margin)
{
    const float inf = std::numeric_limits<float>::infinity();
    CullingVolume v;
    v.boundsXZ = {inf, inf, -inf, -inf};
    if (camera.orthographic) {
        v.boundsXZ = frustumBoundsXZ(camera.inverseViewProjection, margin, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f);
        v.frustum = ViewFrustum::orthographic(camera.view, camera.projection);
    } else {
        const float t = std::tan(camera.fieldOfView * 0.5f);
        const float a = camera.aspect;
        const float farM = farZ + margin;
        v.boundsXZ =
            frustumBoundsXZ(camera.inverseView, margin, nearZ, farM, a * t * nearZ, t * nearZ, a * t * farM, t * farM);
        v.frustum = ViewFrustum::perspective(camera.view, camera.fieldOfView, camera.aspect, nearZ, farZ);
    }
    v.minY = level - margin;
    v.maxY = level + margin;
    v.margin = margin;
    return v;
}

} // namespace Math
