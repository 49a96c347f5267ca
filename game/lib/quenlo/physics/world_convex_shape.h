#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "quenlo/physics/collision_model.h"

namespace Physics {

class WorldCollisionModel;

// One hit of a ray or segment test.
struct RayHit {
    uint32_t material = 0;
    Vector3 point;
    float distance = 0.f;
    Vector3 normal;
};

// The world-space data of one shape of a placed collision model, derived
// lazily: a new transform only marks everything stale, and each query
// refreshes the parts it reads.
class WorldConvexShape {
public:
    enum Part : uint32_t { Vertices = 1, Planes = 2, Tetrahedra = 4, Box = 8, All = 0xFFFFFFFF };

    struct TetrahedronData {
        Vector3 centroid;
        float volume = 0.f;
    };

    void init(const ConvexShape& shape);
    void setTransform(const Matrix& m)
    {
        transform = m;
        dirty = All;
    }
    // Refreshes the stale parts named by mask (callers ask for vertices with
    // planes or tetrahedra).
    void updateCache(uint32_t mask);

    // Up to one entering and one leaving hit within maxDistance, the
    // entering one first; direction must be of unit length.
    uint32_t collideRay(const Vector3& origin, const Vector3& direction, float maxDistance, RayHit* hits,
                        uint32_t capacity);
    uint32_t collideSegment(const Vector3& start, const Vector3& end, RayHit* hits, int capacity);
    // The volume below the water plane y = 0 and its centre; false (outputs
    // untouched) when nothing lies below.
    bool underwaterVolume(float& volume, Vector3& centre);

    uint32_t dirty = All;
    const ConvexShape* shape = nullptr;
    Matrix transform = Matrix::identity();
    std::vector<Vector3> vertices;
    const std::vector<Face>* faces = nullptr;
    const std::vector<Edge>* edges = nullptr;
    const std::vector<Tetrahedron>* tetrahedra = nullptr;
    std::vector<Plane> planes;
    std::vector<TetrahedronData> tetrahedronData;
    BoundingBox boundingBox = kMarkerBox;
    WorldCollisionModel* worldModel = nullptr;
};

} // namespace Physics
