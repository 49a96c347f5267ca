#include "cstdmf/debug_shapes.h"

#include <array>
#include <cmath>

#include "cstdmf/delayed_drawer.h"

namespace {

constexpr float piOver8 = 0.3926991f;
constexpr float piOver10 = 0.31415927f;
constexpr int ringPoints = 16;
constexpr int circleSegments = 20;

const std::array<float, ringPoints>& diskAngles()
{
    static const std::array<float, ringPoints> angles = [] {
        std::array<float, ringPoints> a{};
        for (int k = 0; k < ringPoints; ++k)
            a[k] = static_cast<float>(k) * piOver8;
        return a;
    }();
    return angles;
}

DebugVertex ringPoint(const Vector3& centre, float radius, float angle, float y, uint32_t colour)
{
    return {centre.x + radius * std::cos(angle), y, centre.z - radius * std::sin(angle), colour};
}

} // namespace

void debugDrawRing(const Vector3& centre, float radius, uint32_t colour)
{
    DelayedDrawer* drawer = DelayedDrawer::instance();
    if (!drawer)
        return;
    std::array<DebugVertex, ringPoints> points;
    for (int k = 0; k < ringPoints; ++k)
        points[k] = ringPoint(centre, radius, static_cast<float>(k) * piOver8, centre.y, colour);

    // Every point joins the next, the last one back to the first, so the ring is closed.
    DebugVertex* out = drawer->allocateBatch(2 * ringPoints, 1);
    for (int k = 0; k < ringPoints; ++k) {
        *out++ = points[k];
        *out++ = points[(k + 1) % ringPoints];
    }
}

void debugDrawCircle(const Vector3& centre, float radius, uint32_t colour)
{
    DelayedDrawer* drawer = DelayedDrawer::instance();
    if (!drawer)
        return;
    std::array<DebugVertex, circleSegments + 1> points;
    for (int i = 0; i <= circleSegments; ++i) {
        const float angle = static_cast<float>(i) * piOver10;
        points[i] = {centre.x + radius * std::sin(angle), centre.y, centre.z + radius * std::cos(angle), colour};
    }
    DebugVertex* out = drawer->allocateBatch(2 * circleSegments, 0);
    for (int i = 0; i < circleSegments; ++i) {
        *out++ = points[i];
        *out++ = points[i + 1];
    }
}

void debugDrawDisk(const Vector3& centre, float radius, uint32_t colour, float height)
{
    DelayedDrawer* drawer = DelayedDrawer::instance();
    if (!drawer)
        return;
    // A zigzag across the polygon covers it as one strip; the same strip
    // reversed covers it again with the other winding.
    static constexpr std::array<int, 17> zigzag = {0, 0, 1, 15, 2, 14, 3, 13, 4, 12, 5, 11, 6, 10, 7, 9, 8};
    const float y = centre.y + height;
    const auto& angles = diskAngles();
    std::array<DebugVertex, 2 * zigzag.size()> strip;
    for (size_t i = 0; i < zigzag.size(); ++i) {
        const DebugVertex point = ringPoint(centre, radius, angles[zigzag[i]], y, colour);
        strip[i] = point;
        strip[strip.size() - 1 - i] = point;
    }
    drawer->drawConvexPolygon(strip.data(), static_cast<uint32_t>(strip.size()));
}
