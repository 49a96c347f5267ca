#pragma once

#include <cstdint>

#include "cstdmf/vector3.h"

// Horizontal debug markers (capture bases, waypoint failures) queued into the
// deferred debug drawer; nothing is queued when no drawer is installed.

// A closed ring of 16 segments, angles from +x towards -z, into line list 1.
void debugDrawRing(const Vector3& centre, float radius, uint32_t colour);

// A closed circle of 20 segments, angles from +z towards +x, into line list 0.
void debugDrawCircle(const Vector3& centre, float radius, uint32_t colour);

// A filled 16-sided disk at height centre.y + height, covered once with each
// winding so that it shows from above and below.
void debugDrawDisk(const Vector3& centre, float radius, uint32_t colour, float height);
