#pragma once

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector3.h"

#include <cstdint>

class ChunkItem;
class ChunkObstacle;

// Clips start..end to box grown by margin (slab method). An axis along
// which the segment hardly moves must start inside its slab, counting the
// lower face in and the upper face out. False on a miss, the points then
// unchanged.
bool clipSegmentToBox(const BoundingBox& box, Vector3& start, Vector3& end, float margin);

// A triangle as collision hits report it: three vertices and the flags of
// its material.
struct WorldTriangle {
    Vector3 v[3];
    uint32_t flags = 0;
};

// The visitor of a space collision query. Its answer to a hit steers the
// rest of the query: 0 stops with this hit, 1 keeps looking for nearer hits
// only, 2 for farther hits only, 3 for all hits.
class CollisionCallback {
public:
    virtual ~CollisionCallback() = default;
    // Point hits are reported as a triangle squashed onto the point.
    virtual int visitPoint(const ChunkObstacle& obstacle, const Vector3& point, float, float, float dist)
    {
        return visit(obstacle, WorldTriangle{{point, point, point}, 0}, dist);
    }
    virtual int visitPoint(const ChunkObstacle& obstacle, const Vector3& point, float, float dist)
    {
        return visit(obstacle, WorldTriangle{{point, point, point}, 0}, dist);
    }
    virtual int visit(const ChunkObstacle&, const WorldTriangle&, float) { return 0; }
    virtual bool wants(const ChunkObstacle&) const { return true; }
};

// What one collision query carries from obstacle to obstacle: the visitor,
// which side of the nearest hit it still looks at, the obstacle's clipped
// interval along the segment and the distance of the last accepted hit.
struct CollisionState {
    CollisionCallback& visitor;
    bool keepNearerOnly = false;
    bool keepFartherOnly = false;
    float near = 0.f;
    float far = 0.f;
    float dist = -1.f;

    // Records the visitor's answer; false when it asked to stop.
    bool takeAnswer(int answer)
    {
        if (answer == 0)
            return false;
        keepNearerOnly = (answer & 2) == 0;
        keepFartherOnly = (answer & 1) == 0;
        return true;
    }
    // Whether a hit at query distance d lies outside the range still wanted.
    bool ignores(float d) const { return (keepNearerOnly && d > dist) || (keepFartherOnly && d < dist); }
};

// Something in a chunk that collision queries test: a box in its own frame,
// placed in the world by a transform, owned by a chunk item.
class ChunkObstacle : public ReferenceCountBase<StandardDeleter> {
public:
    ChunkObstacle(const Matrix& transform, const BoundingBox* localBox, ChunkItem* item);
    ~ChunkObstacle() override;

    // Sweeps a triangle towards end; true stops the query.
    virtual bool collide(const WorldTriangle& triangle, const Vector3& end, CollisionState& state) const = 0;
    // Tests the local segment start..end; true stops the query.
    virtual bool collide(const Vector3& start, const Vector3& end, CollisionState& state) const = 0;
    // Clips the local segment to the box grown by margin; false on a miss.
    virtual bool clipToBox(Vector3& start, Vector3& end, float margin) const;

    const BoundingBox& localBox() const { return *localBox_; }
    ChunkItem* item() const { return item_.get(); }
    const Matrix& transform() const { return transform_; }
    const Matrix& inverseTransform() const { return inverseTransform_; }

    // The last query that tested this obstacle, so that one filed in several
    // columns or quad nodes is tested once per query.
    mutable int32_t mark = 0;

private:
    const BoundingBox* localBox_;
    SmartPointer<ChunkItem> item_;
    Matrix transform_;
    Matrix inverseTransform_;
};
