#pragma once

// Quenlo.BoundingBox: an axis-aligned box as a script value, built from
// points or models, grown and moved, and tested against points, segments,
// rays, spheres and other boxes. A new box is empty (inside out).

#include <Python.h>

#include "cstdmf/bounding_box.h"
#include "cstdmf/matrix.h"
#include "cstdmf/vector3.h"
#include "pyscript/py_object_plus.h"

namespace Quenlo {

// min = +FLT_MAX and max = -FLT_MAX on every axis.
BoundingBox emptyBox();
// max >= min on every axis.
bool isValid(const BoundingBox& box);
// min <= p < max on every axis; NaN is outside.
bool isPointInside(const BoundingBox& box, const Vector3& p);
// Grows a valid box to hold p; an inside-out one becomes p.
void addPoint(BoundingBox& box, const Vector3& p);
// Merges `other` into `box` when other is valid.
void addBox(BoundingBox& box, const BoundingBox& other);
// The box around the image of `local` under m (corner by the matrix, each
// axis's extent along the rows).
BoundingBox worldBox(const BoundingBox& local, const Matrix& m);

} // namespace Quenlo

class PyBoundingBox final : public PyObjectPlus {
public:
    PyBoundingBox();

    const BoundingBox& box() const { return box_; }
    BoundingBox& box() { return box_; }

    void reset();
    void addBounds(const Vector3& point);
    bool isInsideOut() const;
    void setBounds(const Vector3& min, const Vector3& max);
    void expandBounds(const Vector3& margin);
    float distTo(const Vector3& point) const;
    bool intersectsSegment(const Vector3& start, const Vector3& end) const;
    bool intersectsRay(const Vector3& origin, const Vector3& direction) const;
    bool isPointInside(const Vector3& point) const;
    bool intersectsSphere(const Vector3& centre, float radius) const;
    bool intersectsBoundingBox(const PyBoundingBox& other) const;

    Vector3 center() const;
    void setCenter(const Vector3& centre);

    static PyTypeObject s_type_;

private:
    BoundingBox box_;
};
