#pragma once

// PyHitLocation: the script object through which scripts test rays,
// segments, boxes and points against the convex hit shapes of a ship or an
// object, and switch groups of shapes off and on by the face id words of
// their faces. Made only by the Quenlo factories (py_factory.cpp).

#include <Python.h>

#include "pyscript/math_module.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"
#include "quenlo/physics/world_collision_model.h"

namespace Physics::pyPhysics {

// Any script object, taken as it is (a list or tuple of face id words).
struct AnyObject {
    ScriptObject object;
};
int setData(PyObject* object, AnyObject& value, const char* name);

class PyHitLocation final : public PyObjectPlus {
public:
    explicit PyHitLocation(const CollisionModelPtr& model);

    void setWorldMatrix(MatrixArgument matrix);
    PyObject* getBoundingBox();
    PyObject* collideSegment(Vector3 start, Vector3 end);
    PyObject* collideRay(Vector3 origin, Vector3 direction);
    PyObject* collideRayArray(Vector3 origin, Vector3 direction);
    PyObject* collideSegmentArray(Vector3 start, Vector3 end);
    bool collideAABB(Vector3 min, Vector3 max);
    bool collideLocalAABB(Vector3 min, Vector3 max);
    bool isPointInside(Vector3 point);
    void deactivateMaterial(int32_t material);
    void activateMaterial(int32_t material);
    // Items of a tuple or list in order (anything else has none); an item
    // that is no integer counts as -1 and leaves its error for the wrapper.
    void deactivateMultipleMaterials(AnyObject materials);
    void activateMultipleMaterials(AnyObject materials);
    bool isMaterialActive(int32_t material);

    WorldCollisionModel& worldModel() { return world_; }

    static bool check(PyObject* object);
    static PyTypeObject s_type_;

private:
    WorldCollisionModel world_;
};

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::AnyObject> {
    static constexpr const char* value = "PyObjectPtr";
};
} // namespace Script
