#pragma once

// Math.Plane: the points x with normal . x = d. A new plane has a zero
// normal (every ray then meets it at its source).

#include "cstdmf/vector3.h"
#include "pyscript/py_object_plus.h"

class PyPlane final : public PyObjectPlus {
public:
    PyPlane();

    // The plane through three points; collinear points give a zero normal.
    void init(const Vector3& p0, const Vector3& p1, const Vector3& p2);
    // Where the line through `source` along `direction` meets the plane (in
    // either direction); the source when the line runs parallel to it.
    Vector3 intersectRay(const Vector3& source, const Vector3& direction) const;

    static PyTypeObject s_type_;

private:
    Vector3 normal_;
    float d_ = 0.f;
};
