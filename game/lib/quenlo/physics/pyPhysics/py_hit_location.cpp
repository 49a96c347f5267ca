#include "quenlo/physics/pyPhysics/py_hit_location.h"

#include <climits>

#include "pyscript/script_data.h"
#include "quenlo/physics/pyPhysics/hit_script.h"

namespace Physics::pyPhysics {

int setData(PyObject* object, AnyObject& value, const char*)
{
    value.object = ScriptObject::borrow(object);
    return 0;
}

namespace {

bool overlaps(const BoundingBox& box, const Vector3& min, const Vector3& max)
{
    return !(min.x > box.max.x || max.x < box.min.x || min.y > box.max.y || max.y < box.min.y || min.z > box.max.z ||
             max.z < box.min.z);
}

// The interpreter's integer conversion of one item, as a 32-bit value; -1
// with the error left pending when it fails.
int32_t materialOf(PyObject* item)
{
    const long value = PyInt_AsLong(item);
    if (value == -1 && PyErr_Occurred()) {
        return -1;
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C long");
        return -1;
    }
    return int32_t(value);
}

template <class Apply>
void forEachMaterial(PyObject* materials, Apply apply)
{
    if (!PyTuple_Check(materials) && !PyList_Check(materials)) {
        return;
    }
    const bool tuple = PyTuple_Check(materials);
    const Py_ssize_t size = tuple ? PyTuple_GET_SIZE(materials) : PyList_GET_SIZE(materials);
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = tuple ? PyTuple_GET_ITEM(materials, i) : PyList_GET_ITEM(materials, i);
        apply(uint32_t(materialOf(item)));
    }
}

using Script::asCFunction;
using Script::pyMethod;
constexpr int kFlags = METH_VARARGS | METH_KEYWORDS;

#define HIT_LOCATION_METHOD(name)                                                    \
    {                                                                                \
#name, asCFunction(&pyMethod <&PyHitLocation::name, #name>), kFlags, nullptr \
    }

PyMethodDef methods[] = {
    HIT_LOCATION_METHOD(setWorldMatrix),
    HIT_LOCATION_METHOD(getBoundingBox),
    HIT_LOCATION_METHOD(collideSegment),
    HIT_LOCATION_METHOD(collideRay),
    HIT_LOCATION_METHOD(collideRayArray),
    HIT_LOCATION_METHOD(collideSegmentArray),
    HIT_LOCATION_METHOD(collideAABB),
    HIT_LOCATION_METHOD(collideLocalAABB),
    HIT_LOCATION_METHOD(isPointInside),
    HIT_LOCATION_METHOD(deactivateMaterial),
    HIT_LOCATION_METHOD(activateMaterial),
    HIT_LOCATION_METHOD(deactivateMultipleMaterials),
    HIT_LOCATION_METHOD(activateMultipleMaterials),
    HIT_LOCATION_METHOD(isMaterialActive),
    {},
};

#undef HIT_LOCATION_METHOD

} // namespace

PyTypeObject PyHitLocation::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyHitLocation", sizeof(PyHitLocation));
    type.tp_methods = methods;
    return type;
}();

PyHitLocation::PyHitLocation(const CollisionModelPtr& model) : PyObjectPlus(&s_type_)
{
    world_.setModel(model);
}

bool PyHitLocation::check(PyObject* object)
{
    return object != nullptr && PyObject_TypeCheck(object, &s_type_);
}

void PyHitLocation::setWorldMatrix(MatrixArgument matrix)
{
    world_.setTransform(matrix.value);
}

PyObject* PyHitLocation::getBoundingBox()
{
    const BoundingBox& box = world_.boundingBox();
    return Py_BuildValue("(NN)", Script::getData(box.min), Script::getData(box.max));
}

PyObject* PyHitLocation::collideSegment(Vector3 start, Vector3 end)
{
    return collideSegmentNearest(world_, start, end);
}

PyObject* PyHitLocation::collideRay(Vector3 origin, Vector3 direction)
{
    return collideRayNearest(world_, origin, direction);
}

PyObject* PyHitLocation::collideRayArray(Vector3 origin, Vector3 direction)
{
    return collideRayAll(world_, origin, direction);
}

PyObject* PyHitLocation::collideSegmentArray(Vector3 start, Vector3 end)
{
    return collideSegmentAll(world_, start, end);
}

bool PyHitLocation::collideAABB(Vector3 min, Vector3 max)
{
    return overlaps(world_.boundingBox(), min, max);
}

bool PyHitLocation::collideLocalAABB(Vector3 min, Vector3 max)
{
    return world_.model() && overlaps(world_.model()->boundingBox(), min, max);
}

bool PyHitLocation::isPointInside(Vector3 point)
{
    return pointInside(world_, point);
}

void PyHitLocation::deactivateMaterial(int32_t material)
{
    world_.deactivateMaterial(uint32_t(material));
}

void PyHitLocation::activateMaterial(int32_t material)
{
    world_.activateMaterial(uint32_t(material));
}

void PyHitLocation::deactivateMultipleMaterials(AnyObject materials)
{
    forEachMaterial(materials.object.get(), [this](uint32_t m) { world_.deactivateMaterial(m); });
}

void PyHitLocation::activateMultipleMaterials(AnyObject materials)
{
    forEachMaterial(materials.object.get(), [this](uint32_t m) { world_.activateMaterial(m); });
}

bool PyHitLocation::isMaterialActive(int32_t material)
{
    for (size_t i = 0; i < world_.activeCount(); ++i) {
        if (shapeHasMaterial(*world_.shapes()[i].shape, uint32_t(material))) {
            return true;
        }
    }
    return false;
}

} // namespace Physics::pyPhysics
