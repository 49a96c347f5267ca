#pragma once

#include <cstdint>

#include "cstdmf/vector3.h"

namespace Physics {

class TerrainHeightMap;
class WorldConvexShape;

// One contact point: shapeA must move along normal by depth to separate
// from shapeB (or from the ground when shapeB is null).
struct CollisionContact {
    enum Kind : uint32_t { EdgeEdge = 0, PointFace = 1 };

    Vector3 point;
    Vector3 normal;
    float depth = 0.f;
    WorldConvexShape* shapeA = nullptr;
    WorldConvexShape* shapeB = nullptr;
    uint32_t kind = PointFace;
    uint32_t edgeA = 0;
    uint32_t edgeB = 0;
};

// Each writes at most capacity contacts and returns how many it wrote.

// Contacts between two placed convex shapes, from the axis of least
// penetration and the features that touch along it.
uint32_t collide(WorldConvexShape& a, WorldConvexShape& b, CollisionContact* contacts, uint32_t capacity);

// Contacts of a placed shape against a height map whose map-local origin is
// `origin` in the world.
uint32_t collideTerrain(WorldConvexShape& shape, const TerrainHeightMap& map, const Vector3& origin,
                        CollisionContact* contacts, uint32_t capacity);

// The steps of the two above, exposed for the simulator and for tests.
uint32_t generateContacts(WorldConvexShape& a, WorldConvexShape& b, const Vector3& normal, float depth,
                          CollisionContact* contacts, uint32_t capacity);
uint32_t edgeEdgeContact(WorldConvexShape& a, uint32_t edgeA, WorldConvexShape& b, uint32_t edgeB,
                         const Vector3& normal, float depth, CollisionContact* contacts, uint32_t capacity);
uint32_t faceFaceContacts(WorldConvexShape& a, uint32_t faceA, WorldConvexShape& b, uint32_t faceB,
                          const Vector3& normal, float depth, CollisionContact* contacts, uint32_t capacity);
uint32_t faceEdgeContacts(WorldConvexShape& a, uint32_t faceA, WorldConvexShape& b, uint32_t edgeB,
                          const Vector3& normal, float depth, CollisionContact* contacts, uint32_t capacity);
uint32_t vertexTerrainContact(WorldConvexShape& shape, const Vector3& localPoint, const TerrainHeightMap& map,
                              CollisionContact* contacts, uint32_t capacity);
uint32_t terrainNodeContact(WorldConvexShape& shape, const Vector3& point, const Vector3& groundNormal,
                            CollisionContact* contacts, uint32_t capacity);

} // namespace Physics
