#include "quenlo/box_frustum.h"

#include "cstdmf/matrix_math.h"
#include "cstdmf/vector_math.h"

namespace {

Vector4 carried(const Vector3& n, float d, const Matrix& m)
{
    const Vector3 normal{n.x * m.m[0][0] + n.y * m.m[1][0] + n.z * m.m[2][0],
                         n.x * m.m[0][1] + n.y * m.m[1][1] + n.z * m.m[2][1],
                         n.x * m.m[0][2] + n.y * m.m[1][2] + n.z * m.m[2][2]};
    const Vector4 q = transformPoint(Vector3{-d * n.x, -d * n.y, -d * n.z}, m);
    const Vector3 point{q.x / q.w, q.y / q.w, q.z / q.w};
    return {normal.x, normal.y, normal.z, -dot(point, normal)};
}

} // namespace

void Frustum::setFromBox(const BoundingBox& box, const Matrix& m)
{
    const Vector3& lo = box.min;
    const Vector3& hi = box.max;
    planes[Left] = carried({1.f, 0.f, 0.f}, -lo.x, m);
    planes[Right] = carried({-1.f, 0.f, 0.f}, hi.x, m);
    planes[Top] = carried({0.f, -1.f, 0.f}, hi.y, m);
    planes[Bottom] = carried({0.f, 1.f, 0.f}, -lo.y, m);
    planes[Near] = carried({0.f, 0.f, 1.f}, -lo.z, m);
    planes[Far] = carried({0.f, 0.f, -1.f}, hi.z, m);
    minHeight = lo.y;
}

float Frustum::distance(Plane plane, const Vector3& p) const
{
    const Vector4& v = planes[plane];
    return v.x * p.x + v.y * p.y + v.z * p.z + v.w;
}
