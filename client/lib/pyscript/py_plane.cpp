#include "pyscript/py_plane.h"

#include <limits>

#include "cstdmf/vector_math.h"
#include "pyscript/py_wrapper.h"

namespace {

PyObject* newPlane(PyTypeObject*, PyObject*, PyObject*)
{
    return new PyPlane;
}

PyMethodDef methods[] = {
    {"init", Script::asCFunction(&Script::pyMethod<&PyPlane::init, "init">), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"intersectRay", Script::asCFunction(&Script::pyMethod<&PyPlane::intersectRay, "intersectRay">),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {},
};

const PyFactoryMethodLink planeLink("Math", "Plane", &PyPlane::s_type_);

} // namespace

PyTypeObject PyPlane::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyPlane", sizeof(PyPlane));
    type.tp_methods = methods;
    type.tp_new = &newPlane;
    return type;
}();

PyPlane::PyPlane() : PyObjectPlus(&s_type_) {}

void PyPlane::init(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    normal_ = normalise(cross(p1 - p0, p2 - p0));
    d_ = dot(normal_, p0);
}

Vector3 PyPlane::intersectRay(const Vector3& source, const Vector3& direction) const
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    const float h = dot(normal_, direction);
    const float t = (h > -epsilon && h < epsilon) ? 0.f : (d_ - dot(normal_, source)) / h;
    return source + direction * t;
}
