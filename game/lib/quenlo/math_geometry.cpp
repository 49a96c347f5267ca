#include "quenlo/math_geometry.h"

#include <algorithm>
#include <cmath>

#include "cstdmf/matrix.h"
#include "cstdmf/matrix_math.h"
#include "cstdmf/vector_math.h"

namespace Math {

namespace {

constexpr float kFloatEpsilon = 1.1920929e-7f;

Vector3 scaled(const Vector3& v, float s)
{
    return v * s;
}

// (b, x) less-than that also holds for NaN on the left: !(x >= b).
bool notAtLeast(float x, float bound)
{
    return !(x >= bound);
}

float signedDistance(const Vector3& x, const Vector3& from, const Vector3& direction)
{
    const Vector3 d = x - from;
    const float along = dot(d, direction);
    const float sign = along > 0.f ? 1.f : (along < 0.f ? -1.f : 0.f);
    return length(d) * sign;
}

float travelTime(float distance, float speed)
{
    if (speed > 1e-6f)
        return distance / speed;
    return distance > 0.f ? 1e10f : (distance < 0.f ? -1e10f : 0.f);
}

Vector3 applyPoint(const Matrix& m, const Vector3& p)
{
    const Vector4 r = transformPoint(p, m);
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

} // namespace

Vector3 closestPointOnSegment(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 d = b - a;
    const float q = dot(d, d);
    if (double(q) <= 1e-10)
        return a;
    float t = dot(p - a, d) / q;
    if (t > 1.f)
        t = 1.f;
    else if (!(t >= 0.f))
        t = 0.f;
    return a + scaled(d, t);
}

LineDistance distanceBetweenLines(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1)
{
    const Vector3 u = p1 - p0;
    const Vector3 v = q1 - q0;
    const Vector3 w = p0 - q0;
    const float a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    const float den = a * c - b * b;
    LineDistance r;
    if (den >= 1e-6f) {
        r.firstParam = (b * e - c * d) / den;
        r.secondParam = (a * e - b * d) / den;
    } else {
        r.firstParam = 0.f;
        r.secondParam = b > c ? d / b : e / c;
    }
    r.distance = length(w + scaled(u, r.firstParam) - scaled(v, r.secondParam));
    return r;
}

LineDistance distanceBetweenSegments(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1)
{
    const Vector3 u = p1 - p0;
    const Vector3 v = q1 - q0;
    const Vector3 w = p0 - q0;
    const float a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    const float den = a * c - b * b;
    float sN, sD, tN, tD;
    if (den >= 1e-6f) {
        sN = b * e - c * d;
        sD = den;
        if (notAtLeast(sN, 0.f)) {
            sN = 0.f;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        } else {
            tN = a * e - b * d;
            tD = den;
        }
    } else {
        sN = 0.f;
        sD = 1.f;
        tN = e;
        tD = c;
    }
    const auto clampS = [&](float k) {
        if (notAtLeast(k, 0.f)) {
            sN = 0.f;
        } else if (k > a) {
            sN = sD;
        } else {
            sN = k;
            sD = a;
        }
    };
    if (notAtLeast(tN, 0.f)) {
        tN = 0.f;
        clampS(-d);
    } else if (tN > tD) {
        tN = tD;
        clampS(b - d);
    }
    LineDistance r;
    r.firstParam = std::fabs(sN) < 1e-6f ? 0.f : sN / sD;
    r.secondParam = std::fabs(tN) < 1e-6f ? 0.f : tN / tD;
    r.distance = length(w + scaled(u, r.firstParam) - scaled(v, r.secondParam));
    return r;
}

void clipSegmentAxis(float a, float b, float lo, float hi, SegmentClip& clip)
{
    const float delta = b - a;
    if (a > hi || notAtLeast(a, lo)) {
        const float bound = a > hi ? hi : lo;
        if (std::fabs(delta) >= 1e-6f) {
            const float f = (bound - a) / delta;
            if (f > clip.enterCut)
                clip.enterCut = f;
        } else {
            clip.enterCut = 2.f;
        }
    }
    if (b > hi || notAtLeast(b, lo)) {
        const float bound = b > hi ? hi : lo;
        if (std::fabs(delta) >= 1e-6f) {
            const float f = (bound - b) / (a - b);
            if (f > clip.exitCut)
                clip.exitCut = f;
        } else {
            clip.exitCut = 2.f;
        }
    }
}

std::array<std::optional<Vector3>, 2> clampSegmentByBorders(const Vector3& start, const Vector3& end,
                                                            std::span<const Vector3> borders)
{
    if (borders.size() < 2)
        return {};
    const Vector3& upper = borders[0];
    const Vector3& lower = borders[1];
    SegmentClip clip;
    for (int k = 0; k < 3; ++k)
        clipSegmentAxis(start[k], end[k], lower[k], upper[k], clip);
    if (clip.enterCut > 1.f || clip.exitCut > 1.f)
        return {};
    const Vector3 d = end - start;
    return {start + scaled(d, clip.enterCut), end - scaled(d, clip.exitCut)};
}

std::optional<Vector3> lineIntersection2D(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4)
{
    const float den = (p1.x - p2.x) * (p3.z - p4.z) - (p3.x - p4.x) * (p1.z - p2.z);
    if (den > -kFloatEpsilon && den < kFloatEpsilon)
        return std::nullopt;
    const float m = p1.x * p2.z - p1.z * p2.x;
    const float n = p3.x * p4.z - p4.x * p3.z;
    return Vector3(((p3.x - p4.x) * m - (p1.x - p2.x) * n) / den, 0.f, ((p3.z - p4.z) * m - (p1.z - p2.z) * n) / den);
}

std::optional<Vector3> segmentIntersection2D(const Vector3& p0, const Vector3& p1, const Vector3& q0, const Vector3& q1)
{
    const bool xDisjoint = std::max(p0.x, p1.x) < std::min(q0.x, q1.x) || std::max(q0.x, q1.x) < std::min(p0.x, p1.x);
    const bool zDisjoint = std::max(p0.z, p1.z) < std::min(q0.z, q1.z) || std::max(q0.z, q1.z) < std::min(p0.z, p1.z);
    if (xDisjoint && zDisjoint)
        return std::nullopt;
    const float d1x = p1.x - p0.x, d1z = p1.z - p0.z;
    const float d2x = q1.x - q0.x, d2z = q1.z - q0.z;
    const float den = d1x * d2z - d2x * d1z;
    if (den == 0.f)
        return std::nullopt;
    const float s = ((p0.z - q0.z) * d2x - (p0.x - q0.x) * d2z) / den;
    if (!(s >= 0.f && s <= 1.f))
        return std::nullopt;
    const float t = ((p0.z - q0.z) * d1x - (p0.x - q0.x) * d1z) / den;
    if (!(t >= 0.f && t <= 1.f))
        return std::nullopt;
    return Vector3(p0.x + s * d1x, 0.f, p0.z + s * d1z);
}

std::optional<Vector3> movingSegmentsIntersection2D(const Vector3& p0, const Vector3& p1, float speed1,
                                                    const Vector3& q0, const Vector3& q1, float speed2, float timeLimit)
{
    if (speed1 < 1e-6f && speed2 < 1e-6f)
        return segmentIntersection2D(p0, p1, q0, q1);
    const Vector3 dir1 = normalise(p1 - p0);
    const Vector3 dir2 = normalise(q1 - q0);
    const float cross2 = dir1.x * dir2.z - dir1.z * dir2.x;
    if (!(std::fabs(cross2) >= 1e-6f))
        return std::nullopt;
    const float s = ((p0.z - q0.z) * dir2.x - (p0.x - q0.x) * dir2.z) / cross2;
    const float t = ((p0.z - q0.z) * dir1.x - (p0.x - q0.x) * dir1.z) / cross2;
    if (!(s >= 1e-6f && t >= 1e-6f))
        return std::nullopt;
    const Vector3 x(p0.x + s * dir1.x, 0.f, p0.z + s * dir1.z);
    const float s1 = travelTime(signedDistance(x, p0, dir1), speed1);
    const float f1 = travelTime(signedDistance(x, p1, dir1), speed1);
    const float s2 = travelTime(signedDistance(x, q0, dir2), speed2);
    const float f2 = travelTime(signedDistance(x, q1, dir2), speed2);
    if (std::min(s1, s2) > timeLimit)
        return std::nullopt;
    if (std::max(s1, f1) < std::min(s2, f2) || std::max(s2, f2) < std::min(s1, f1))
        return std::nullopt;
    return x;
}

std::vector<Vector3> segmentSphereIntersectionPoints(const Vector3& centre, float radius, const Vector3& a,
                                                     const Vector3& b)
{
    const Vector3 d = b - a;
    const Vector3 m = centre - a;
    const float len = length(d);
    if (len == 0.f)
        return {};
    const float p = dot(m, d) / len;
    const float v = p * p - dot(m, m) + radius * radius;
    float candidates[2];
    int count = 0;
    if (std::fabs(v) > 1e-6f) {
        if (v < 0.f)
            return {};
        const float root = std::sqrt(v);
        candidates[count++] = p - root;
        candidates[count++] = p + root;
    } else {
        candidates[count++] = p;
    }
    float kept[2];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
        if (candidates[i] >= 0.f && candidates[i] <= len)
            kept[keptCount++] = candidates[i];
    const Vector3 dir = normalise(d);
    std::vector<Vector3> points;
    if (keptCount == 1) {
        points.push_back(a + scaled(dir, kept[0]));
    } else if (keptCount == 2) {
        points.push_back(a + scaled(dir, std::max(kept[0], kept[1])));
        points.push_back(a + scaled(dir, std::min(kept[0], kept[1])));
    }
    return points;
}

std::optional<Vector3> interceptPoint2D(const Vector3& shooter, float speed, const Vector3& target,
                                        const Vector3& velocity)
{
    if (length(Vector3(velocity.x, 0.f, velocity.z)) < 0.001f)
        return target;
    const Vector3 toTarget = target - shooter;
    const Vector3 n = normalise(toTarget);
    const float ratio = (n.z * velocity.x - n.x * velocity.z) / speed;
    if (!(std::fabs(ratio) < 1.f))
        return std::nullopt;
    const float elevation = std::atan2(n.y, std::sqrt(n.z * n.z + n.x * n.x));
    const float azimuth = std::atan2(n.x, n.z) + std::asin(ratio);
    const Vector3 aim(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                      std::cos(elevation) * std::cos(azimuth));
    const Vector3 aimPoint = shooter + scaled(aim, length(n));
    return lineIntersection2D(shooter, aimPoint, target, target + Vector3(velocity.x, 0.f, velocity.z));
}

std::optional<Vector3> interceptPoint3D(const Vector3& shooter, float speed, const Vector3& target,
                                        const Vector3& velocity, std::optional<float> level)
{
    if (length(velocity) < 0.01f)
        return target;
    if (std::fabs(shooter.y - target.y) < 4e-4f && std::fabs(velocity.y) < 4e-4f)
        return interceptPoint2D(shooter, speed, target, velocity);

    // A left-handed look-to frame with its eye at the shooter.
    const Vector3 toTarget = target - shooter;
    const Vector3 ahead = target + velocity - shooter;
    const Vector3 f = normalise(normalise(toTarget));
    const Vector3 u = normalise(Vector3(ahead.x * toTarget.x, ahead.y * toTarget.y, ahead.z * toTarget.z));
    const Vector3 r = normalise(cross(u, f));
    const Vector3 s = cross(f, r);
    Matrix frame = Matrix::identity();
    for (int i = 0; i < 3; ++i) {
        frame.m[i][0] = r[i];
        frame.m[i][1] = s[i];
        frame.m[i][2] = f[i];
    }
    frame.m[3][0] = -dot(r, shooter);
    frame.m[3][1] = -dot(s, shooter);
    frame.m[3][2] = -dot(f, shooter);
    Matrix back;
    if (!invert(frame, back))
        return target;

    const Vector3 localShooter = applyPoint(frame, shooter);
    const Vector3 localTarget = applyPoint(frame, target);
    const Vector3 localVelocity = applyPoint(frame, target + velocity) - localTarget;
    const std::optional<Vector3> local = interceptPoint2D(localShooter, speed, localTarget, localVelocity);
    if (!local)
        return target;
    Vector3 y = applyPoint(back, *local);
    if (level && y.y > -*level) {
        if (std::fabs(y.y - target.y) > 1e-4f) {
            const float k = (y.y + *level) / (y.y - target.y);
            y = y - scaled(y - target, k);
        } else {
            y.y = -*level;
        }
    }
    return y;
}

std::optional<Vector3> intersectsCylinder(float radius, const Vector3& base, float height, const Vector3& o,
                                          const Vector3& d)
{
    const float half = height / 2.f;
    const float l = o.y - (base.y + half);
    const float dx = o.x - base.x;
    const float dz = o.z - base.z;
    const float r2 = radius * radius;
    if (std::fabs(l) <= half) {
        if (dx * dx + dz * dz <= r2)
            return o;
    } else {
        if (l * d.y >= 0.f)
            return std::nullopt;
        const float cap = l > 0.f ? half : -half;
        const float t = (cap - l) / d.y;
        const float px = dx + t * d.x;
        const float pz = dz + t * d.z;
        if (px * px + pz * pz <= r2)
            return Vector3(base.x + px, o.y + t * d.y, base.z + pz);
    }
    const float a = d.x * d.x + d.z * d.z;
    const float b = 2.f * (dx * d.x + dz * d.z);
    const float k = dx * dx + dz * dz - r2;
    const float disc = b * b - 4.f * a * k;
    if (disc < 0.f)
        return std::nullopt;
    const float root = std::sqrt(disc);
    float t = (-b - root) / (2.f * a);
    if (t < 0.f)
        t = (root - b) / (2.f * a);
    if (!(t >= 0.f))
        return std::nullopt;
    if (std::fabs(l + t * d.y) > half)
        return std::nullopt;
    return Vector3(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
}

bool checkPointInPolygon(const Vector3& p, std::span<const Vector3> polygon)
{
    constexpr float eps = 1e-6f;
    if (polygon.size() < 3)
        return false;
    int crossings = 0;
    size_t j = polygon.size() - 1;
    for (size_t i = 0; i < polygon.size(); j = i++) {
        const float xi = polygon[i].x, zi = polygon[i].z;
        const float xj = polygon[j].x, zj = polygon[j].z;
        if (!(xi >= p.x - eps || xj >= p.x - eps))
            continue;
        if (!(zi >= p.z - eps || zj >= p.z - eps))
            continue;
        if (zi > p.z + eps && zj > p.z + eps)
            continue;
        const bool onI = std::fabs(zi - p.z) < eps;
        const bool onJ = std::fabs(zj - p.z) < eps;
        if (onI && onJ)
            continue;
        if (onI) {
            crossings += zj < zi - eps;
            continue;
        }
        if (onJ) {
            crossings += zi < zj - eps;
            continue;
        }
        if (xi >= p.x - eps && xj >= p.x - eps) {
            ++crossings;
            continue;
        }
        const float dz = zi - zj;
        if (dz > -kFloatEpsilon && dz < kFloatEpsilon)
            continue;
        const float x = ((xi * zj - xj * zi) * (p.x - (p.x + 1.f)) - (xi - xj) * (p.z * p.x - (p.x + 1.f) * p.z)) / dz;
        crossings += x > p.x;
    }
    return crossings % 2 == 1;
}

} // namespace Math
