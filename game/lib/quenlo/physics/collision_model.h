#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector3.h"

namespace Physics {

// Blob magics (COLLISION_MODEL.md): faces with a material word, and the
// older form without.
inline constexpr uint32_t kCollisionModelMagic = 0x24022012;
inline constexpr uint32_t kCollisionModelMagicNoMaterials = 0x26092011;

// Limits of the contact generator's scratch tables: load refuses shapes
// beyond them.
inline constexpr uint32_t kMaxShapeVertices = 1024;
inline constexpr uint32_t kMaxFaceCorners = 256;

struct Edge {
    uint32_t v0 = 0;
    uint32_t v1 = 0;
};

// A polygon wound so that (b - a) x (c - a) of consecutive corners points
// out of the solid.
struct Face {
    std::vector<uint32_t> vertexIndices;
    std::vector<uint32_t> edgeIndices;
    uint32_t material = 0;
};

// normal . x = d on the face; the solid lies where normal . x <= d.
struct Plane {
    Vector3 normal;
    float d = 0.f;
};

struct Tetrahedron {
    uint32_t v[4] = {};
};

// One convex polyhedron of a collision model.
class ConvexShape {
public:
    std::vector<Vector3> vertices;
    std::vector<Edge> edges;
    std::vector<Face> faces;
    std::vector<Plane> planes;
    std::vector<Tetrahedron> tetrahedra;
    BoundingBox boundingBox{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                            {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};

    // The plane of a face from its first corner triple whose cross product
    // is not tiny; false (plane untouched) when there is none.
    bool computeFacePlane(const Face& face, Plane& plane) const;
    bool isValid() const;
    // Summed tetrahedron volume; centroid (0, 0, 0) for a vanishing volume.
    float volume(Vector3* centroid = nullptr) const;
    // The covariance integral of the solid about the reference point, in
    // the upper-left 3x3 block.
    Matrix covariance(const Vector3& reference) const;
    // Writes this shape moved by m into destination (which may be this).
    void copyTransformed(ConvexShape& destination, const Matrix& m) const;
    void updateBoundingBox();
    // The tetrahedra: a fan over every face that does not touch vertex 0,
    // apexed at vertex 0.
    void buildTetrahedra();
};

// The convex collision geometry of one model, shared by reference count and
// never changed once built.
class CollisionModel : public SafeReferenceCountBase<StandardDeleter> {
public:
    using ShapeCallback = std::function<void(ConvexShape&, size_t sourceIndex)>;

    CollisionModel() = default;

    // Fills an empty model from a blob; false when the blob is malformed,
    // after which the model must be dropped.
    bool load(const void* data, size_t size);

    // Every shape of models[j] moved by matrices[j], in order; the callback
    // sees each new shape with its source index.
    static SmartPointer<CollisionModel> combine(const CollisionModel* const* models, const Matrix* matrices,
                                                size_t count, const ShapeCallback& callback = {});

    virtual bool isValid() const;
    virtual const BoundingBox& boundingBox() const { return boundingBox_; }

    const std::vector<ConvexShape>& shapes() const { return shapes_; }

    float volume(Vector3* centre = nullptr) const;
    // The inertia tensor of the model as a unit-density solid scaled by
    // `scale`, about the centre of volume moved by `offset` (upper-left 3x3
    // block; the rest is zero).
    Matrix inertiaTensor(const Vector3& scale, const Vector3& offset) const;

private:
    bool loadShapes(const unsigned char* data, size_t size);
    void buildDerivedData();

    std::vector<ConvexShape> shapes_;
    BoundingBox boundingBox_{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                             {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
};

using CollisionModelPtr = SmartPointer<CollisionModel>;

// Grows box to hold p, starting over from p when the box is empty.
void growBox(BoundingBox& box, const Vector3& p);
// The marker box of a box grown point by point: min (1, 1, 1), max (-1, -1, -1).
inline constexpr BoundingBox kMarkerBox{{1, 1, 1}, {-1, -1, -1}};

} // namespace Physics
