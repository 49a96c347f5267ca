#include "cstdmf/bounding_box.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cstdmf/matrix.h"
#include "cstdmf/matrix_math.h"

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// The two axes other than k.
constexpr int otherAxis(int k, int which)
{
    return (k + 1 + which) % 3;
}

} // namespace

bool BoundingBox::clipLine(const Vector3& origin, const Vector3& direction, float& entry, float& exit) const
{
    entry = std::numeric_limits<float>::infinity();
    exit = -1.f;
    bool counted = false;
    for (int k = 0; k < 3; ++k) {
        if (direction[k] > -kEpsilon && direction[k] < kEpsilon)
            continue;
        for (const float plane : {min[k], max[k]}) {
            const float t = (plane - origin[k]) / direction[k];
            if (!(t > 0.f))
                continue;
            bool inside = true;
            for (int which = 0; which < 2 && inside; ++which) {
                const int a = otherAxis(k, which);
                const float p = origin[a] + t * direction[a];
                inside = p > min[a] && p < max[a];
            }
            if (!inside)
                continue;
            entry = counted ? std::min(entry, t) : t;
            exit = counted ? std::max(exit, t) : t;
            counted = true;
        }
    }
    if (counted && entry == exit)
        entry = 0.f;
    return exit >= 0.f;
}

bool BoundingBox::intersectsRay(Vector3& start, Vector3& end, float margin) const
{
    float low = 0.f;
    float high = 1.f;
    for (int k = 0; k < 3; ++k) {
        const float lo = min[k] - margin;
        const float hi = max[k] + margin;
        const float d = end[k] - start[k];
        if (std::fabs(d) < kEpsilon) {
            if (start[k] < lo || start[k] > hi)
                return false;
            continue;
        }
        float t0 = (lo - start[k]) / d;
        float t1 = (hi - start[k]) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (!(low < high))
            return false;
    }
    const Vector3 s = start;
    const Vector3 e = end;
    for (int k = 0; k < 3; ++k) {
        const float d = e[k] - s[k];
        start[k] = s[k] + low * d;
        end[k] = s[k] + high * d;
    }
    return true;
}

bool BoundingBox::intersectsSegment(const Vector3& start, const Vector3& end) const
{
    for (int k = 0; k < 3; ++k) {
        const float d = end[k] - start[k];
        if (std::fabs(d) < kEpsilon)
            continue;
        for (const float plane : {min[k], max[k]}) {
            const float t = (plane - start[k]) / d;
            if (!(t > 0.f && t < 1.f))
                continue;
            bool inside = true;
            for (int which = 0; which < 2 && inside; ++which) {
                const int a = otherAxis(k, which);
                const float p = start[a] + t * (end[a] - start[a]);
                inside = p > min[a] && p < max[a];
            }
            if (inside)
                return true;
        }
    }
    return false;
}

void BoundingBox::transformBy(const Matrix& m)
{
    const Vector4 corner = transformPoint(min, m);
    const Vector3 extent{max.x - min.x, max.y - min.y, max.z - min.z};
    Vector3 newMin{corner.x / corner.w, corner.y / corner.w, corner.z / corner.w};
    Vector3 newMax = newMin;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            const float part = extent[i] * m.m[i][k];
            if (part > 0.f)
                newMax[k] += part;
            else
                newMin[k] += part;
        }
    }
    min = newMin;
    max = newMax;
}
