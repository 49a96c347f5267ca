#pragma once

// Collision hits in their script form, and the queries of a placed collision
// model that answer with them. A hit is the tuple (face id word, hit point,
// face normal, distance); no hit is the empty tuple.

#include <Python.h>

#include "quenlo/physics/world_collision_model.h"

namespace Physics::pyPhysics {

// At most this many hits in the answers that list every hit.
inline constexpr uint32_t kMaxHits = 256;

// Each returns a new reference, or null with a script error set.
PyObject* hitToScript(const RayHit& hit);
// The nearest hit of the segment with an active shape.
PyObject* collideSegmentNearest(WorldCollisionModel& model, const Vector3& start, const Vector3& end);
// Every entering and leaving hit of the active shapes, nearest first.
PyObject* collideSegmentAll(WorldCollisionModel& model, const Vector3& start, const Vector3& end);
// The same along an unbounded ray; the direction is taken as given.
PyObject* collideRayNearest(WorldCollisionModel& model, const Vector3& origin, const Vector3& direction);
PyObject* collideRayAll(WorldCollisionModel& model, const Vector3& origin, const Vector3& direction);

// Whether the point lies inside an active shape: on the inner side of every
// face plane (or on it); a shape without faces holds every point.
bool pointInside(WorldCollisionModel& model, const Vector3& point);

} // namespace Physics::pyPhysics
