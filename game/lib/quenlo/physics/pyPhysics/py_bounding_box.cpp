#include "quenlo/physics/pyPhysics/py_bounding_box.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "cstdmf/matrix_math.h"
#include "pyscript/py_attribute.h"
#include "pyscript/py_vector.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_object.h"
#include "quenlo/physics/pyPhysics/script_models.h"

namespace Quenlo {

BoundingBox emptyBox()
{
    return {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
}

bool isValid(const BoundingBox& box)
{
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

bool isPointInside(const BoundingBox& box, const Vector3& p)
{
    for (int k = 0; k < 3; ++k) {
        if (!(box.min[k] <= p[k] && p[k] < box.max[k])) {
            return false;
        }
    }
    return true;
}

void addPoint(BoundingBox& box, const Vector3& p)
{
    if (!isValid(box)) {
        box.min = box.max = p;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        box.min[k] = std::min(box.min[k], p[k]);
        box.max[k] = std::max(box.max[k], p[k]);
    }
}

void addBox(BoundingBox& box, const BoundingBox& other)
{
    if (!isValid(other)) {
        return;
    }
    if (!isValid(box)) {
        box = other;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        box.min[k] = std::min(box.min[k], other.min[k]);
        box.max[k] = std::max(box.max[k], other.max[k]);
    }
}

BoundingBox worldBox(const BoundingBox& local, const Matrix& m)
{
    const Vector4 corner = transformPoint(local.min, m);
    const Vector3 origin{corner.x / corner.w, corner.y / corner.w, corner.z / corner.w};
    BoundingBox world{origin, origin};
    for (int j = 0; j < 3; ++j) {
        const float size = local.max[j] - local.min[j];
        for (int k = 0; k < 3; ++k) {
            const float v = size * m.m[j][k];
            if (v > 0.f) {
                world.max[k] += v;
            } else {
                world.min[k] += v;
            }
        }
    }
    return world;
}

} // namespace Quenlo

PyBoundingBox::PyBoundingBox() : PyObjectPlus(&s_type_), box_(Quenlo::emptyBox()) {}

void PyBoundingBox::reset()
{
    box_ = Quenlo::emptyBox();
}

void PyBoundingBox::addBounds(const Vector3& point)
{
    Quenlo::addPoint(box_, point);
}

bool PyBoundingBox::isInsideOut() const
{
    return !Quenlo::isValid(box_);
}

void PyBoundingBox::setBounds(const Vector3& min, const Vector3& max)
{
    box_.min = min;
    box_.max = max;
}

void PyBoundingBox::expandBounds(const Vector3& margin)
{
    if (!Quenlo::isValid(box_)) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        box_.min[k] -= margin[k];
        box_.max[k] += margin[k];
    }
}

float PyBoundingBox::distTo(const Vector3& point) const
{
    float sum = 0.f;
    for (int k = 0; k < 3; ++k) {
        float d = 0.f;
        if (point[k] > box_.max[k]) {
            d = point[k] - box_.max[k];
        } else if (point[k] < box_.min[k]) {
            d = point[k] - box_.min[k];
        }
        sum += d * d;
    }
    return std::sqrt(sum);
}

bool PyBoundingBox::intersectsSegment(const Vector3& start, const Vector3& end) const
{
    return isPointInside(start) || isPointInside(end) || box_.intersectsSegment(start, end);
}

bool PyBoundingBox::intersectsRay(const Vector3& origin, const Vector3& direction) const
{
    float entry = 0.f;
    float exit = 0.f;
    return isPointInside(origin) || box_.clipLine(origin, direction, entry, exit);
}

bool PyBoundingBox::isPointInside(const Vector3& point) const
{
    return Quenlo::isPointInside(box_, point);
}

bool PyBoundingBox::intersectsSphere(const Vector3& centre, float radius) const
{
    float sum = 0.f;
    for (int k = 0; k < 3; ++k) {
        float d = 0.f;
        if (centre[k] < box_.min[k]) {
            d = centre[k] - box_.min[k];
        } else if (centre[k] > box_.max[k]) {
            d = centre[k] - box_.max[k];
        }
        sum += d * d;
    }
    return radius * radius > sum;
}

bool PyBoundingBox::intersectsBoundingBox(const PyBoundingBox& other) const
{
    const BoundingBox& o = other.box_;
    for (int k = 0; k < 3; ++k) {
        if (!(box_.max[k] >= o.min[k] && o.max[k] >= box_.min[k])) {
            return false;
        }
    }
    return true;
}

Vector3 PyBoundingBox::center() const
{
    return {(box_.min.x + box_.max.x) * 0.5f, (box_.min.y + box_.max.y) * 0.5f, (box_.min.z + box_.max.z) * 0.5f};
}

void PyBoundingBox::setCenter(const Vector3& centre)
{
    const Vector3 now = center();
    for (int k = 0; k < 3; ++k) {
        const float d = centre[k] - now[k];
        box_.min[k] += d;
        box_.max[k] += d;
    }
}

namespace {

// An argument taken as it is, named as the bindings name it.
struct AnyObject {
    ScriptObject object;
};
struct ScriptTuple {
    ScriptObject object;
};

int setData(PyObject* object, AnyObject& value, const char*)
{
    value.object = ScriptObject::borrow(object);
    return 0;
}

int setData(PyObject* object, ScriptTuple& value, const char* name)
{
    if (object == nullptr || !PyTuple_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a ScriptTuple object. Got %s type instead.", name,
                     object == nullptr ? "_NO_OBJECT_" : Py_TYPE(object)->tp_name);
        return -1;
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

} // namespace

template <>
struct Script::TypeName<AnyObject> {
    static constexpr const char* value = "PyObjectPtr";
};
template <>
struct Script::TypeName<ScriptTuple> {
    static constexpr const char* value = "ScriptTuple";
};

namespace {

// A list or tuple (any sequence but a mapping or a string) of Math.Vector3;
// the box changes only when every element is one.
PyObject* resetAddBounds(PyBoundingBox& self, const AnyObject& points)
{
    PyObject* sequence = points.object.get();
    if (!PySequence_Check(sequence) || PyDict_Check(sequence) || PyString_Check(sequence) ||
        PyUnicode_Check(sequence)) {
        PyErr_SetString(PyExc_TypeError, "() argument 1 must be a sequence of Math.Vector3");
        return nullptr;
    }
    const Py_ssize_t size = PySequence_Size(sequence);
    if (size < 0) {
        return nullptr;
    }
    std::vector<Vector3> values;
    values.reserve(size_t(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        const ScriptObject item = ScriptObject::steal(PySequence_GetItem(sequence, i));
        if (item.get() == nullptr) {
            return nullptr;
        }
        if (!PyObject_TypeCheck(item.get(), &PyVector<Vector3>::s_type_)) {
            PyErr_SetString(PyExc_TypeError, "() argument 1 element must be a Math.Vector3");
            return nullptr;
        }
        values.push_back(static_cast<PyVector<Vector3>*>(static_cast<PyObjectPlus*>(item.get()))->getVector());
    }
    self.reset();
    for (const Vector3& value : values) {
        self.addBounds(value);
    }
    Py_RETURN_NONE;
}

// The union of the models' world boxes; a model without bounds adds
// nothing. The box changes only when every element is a model.
PyObject* resetExpandByModels(PyBoundingBox& self, const ScriptTuple& models)
{
    const Quenlo::ScriptModels* access = Quenlo::scriptModels();
    PyObject* tuple = models.object.get();
    const Py_ssize_t size = PyTuple_GET_SIZE(tuple);
    for (Py_ssize_t i = 0; i < size; ++i) {
        if (access == nullptr || !access->isModel(PyTuple_GET_ITEM(tuple, i))) {
            PyErr_SetString(PyExc_TypeError, "() argument 1 element must be a PyModel");
            return nullptr;
        }
    }
    BoundingBox box = Quenlo::emptyBox();
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* model = PyTuple_GET_ITEM(tuple, i);
        std::optional<BoundingBox> local = access->localBounds(model);
        if (!local) {
            continue;
        }
        const float height = access->height(model);
        if (height > 0.f) {
            local->max.y = local->min.y + height;
        }
        Quenlo::addBox(box, Quenlo::worldBox(*local, access->worldTransform(model)));
    }
    self.box() = box;
    Py_RETURN_NONE;
}

PyObject* intersectsBoundingBox(PyBoundingBox& self, const AnyObject& other)
{
    if (!PyObject_TypeCheck(other.object.get(), &PyBoundingBox::s_type_)) {
        PyErr_SetString(PyExc_TypeError, "() argument 1 must be set to a PyBoundingBox");
        return nullptr;
    }
    const auto* box = static_cast<const PyBoundingBox*>(static_cast<PyObjectPlus*>(other.object.get()));
    return Script::getData(self.intersectsBoundingBox(*box));
}

PyBoundingBox& self(PyObject* object)
{
    return *static_cast<PyBoundingBox*>(static_cast<PyObjectPlus*>(object));
}

PyObject* getMin(PyObject* object, void*)
{
    return Script::getData(self(object).box().min);
}
PyObject* getMax(PyObject* object, void*)
{
    return Script::getData(self(object).box().max);
}
PyObject* getCenter(PyObject* object, void*)
{
    return Script::getData(self(object).center());
}

float extent(PyObject* object, int axis)
{
    const BoundingBox& box = self(object).box();
    return Quenlo::isValid(box) ? box.max[axis] - box.min[axis] : 0.f;
}
PyObject* getWidth(PyObject* object, void*)
{
    return Script::getData(extent(object, 0));
}
PyObject* getHeight(PyObject* object, void*)
{
    return Script::getData(extent(object, 1));
}
PyObject* getDepth(PyObject* object, void*)
{
    return Script::getData(extent(object, 2));
}

int setCorner(PyObject* object, PyObject* value, Vector3 BoundingBox::*corner)
{
    Vector3 converted;
    if (Script::setData(value, converted, "") != 0) {
        return -1;
    }
    self(object).box().*corner = converted;
    return 0;
}
int setMin(PyObject* object, PyObject* value, void*)
{
    return setCorner(object, value, &BoundingBox::min);
}
int setMax(PyObject* object, PyObject* value, void*)
{
    return setCorner(object, value, &BoundingBox::max);
}
int setCenter(PyObject* object, PyObject* value, void*)
{
    Vector3 converted;
    if (Script::setData(value, converted, "center") != 0) {
        return -1;
    }
    self(object).setCenter(converted);
    return 0;
}

PyObject* newBox(PyTypeObject*, PyObject*, PyObject*)
{
    return new PyBoundingBox;
}

PyMethodDef methods[] = {
    Script::methodDef<&PyBoundingBox::reset, "reset">(),
    Script::methodDef<&PyBoundingBox::addBounds, "addBounds">(),
    Script::methodDef<&resetAddBounds, "resetAddBounds">(),
    Script::methodDef<&PyBoundingBox::isInsideOut, "isInsideOut">(),
    Script::methodDef<&resetExpandByModels, "resetExpandByModels">(),
    Script::methodDef<&PyBoundingBox::setBounds, "setBounds">(),
    Script::methodDef<&PyBoundingBox::expandBounds, "expandBounds">(),
    Script::methodDef<&PyBoundingBox::distTo, "distTo">(),
    Script::methodDef<&PyBoundingBox::intersectsSegment, "intersectsSegment">(),
    Script::methodDef<&PyBoundingBox::intersectsRay, "intersectsRay">(),
    Script::methodDef<&PyBoundingBox::isPointInside, "isPointInside">(),
    Script::methodDef<&PyBoundingBox::intersectsSphere, "intersectsSphere">(),
    Script::methodDef<&intersectsBoundingBox, "intersectsBoundingBox">(),
    {},
};

PyGetSetDef attributes[] = {
    {const_cast<char*>("minBounds"), &getMin, &setMin, nullptr, nullptr},
    {const_cast<char*>("maxBounds"), &getMax, &setMax, nullptr, nullptr},
    Script::readOnlyAttribute("width", &getWidth),
    Script::readOnlyAttribute("height", &getHeight),
    Script::readOnlyAttribute("depth", &getDepth),
    {const_cast<char*>("center"), &getCenter, &setCenter, nullptr, nullptr},
    {},
};

const PyFactoryMethodLink boundingBoxLink("Quenlo", "BoundingBox", &PyBoundingBox::s_type_);

} // namespace

PyTypeObject PyBoundingBox::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyBoundingBox", sizeof(PyBoundingBox));
    type.tp_methods = methods;
    type.tp_getset = attributes;
    type.tp_new = &newBox;
    return type;
}();
