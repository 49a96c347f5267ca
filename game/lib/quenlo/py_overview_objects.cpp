#include "quenlo/py_overview_objects.h"

#include "pyscript/math_module.h"
#include "pyscript/py_wrapper.h"
#include "quenlo/physics/pyPhysics/py_bounding_box.h"

namespace OverviewObjects {

namespace {

bool drawStatus = false;
std::optional<Transform> current;

// A Quenlo.BoundingBox argument, read as its corners.
struct BoxArgument {
    BoundingBox box;
};

int setData(PyObject* object, BoxArgument& value, const char* name)
{
    if (object == nullptr || !PyObject_TypeCheck(object, &PyBoundingBox::s_type_)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a PyBoundingBox", name);
        return -1;
    }
    value.box = static_cast<PyBoundingBox*>(static_cast<PyObjectPlus*>(object))->box();
    return 0;
}

} // namespace

bool boundingBoxDrawStatus()
{
    return drawStatus;
}

std::optional<Transform> transform()
{
    return current;
}

} // namespace OverviewObjects

template <>
struct Script::TypeName<OverviewObjects::BoxArgument> {
    static constexpr const char* value = "PyBoundingBoxPtr";
};

namespace OverviewObjects {

namespace {

void setBoundingBoxDrawStatus(bool status)
{
    drawStatus = status;
}

void setTransform(const BoxArgument& box, const MatrixArgument& matrix)
{
    current = Transform{box.box, matrix.value};
}

void clearTransform()
{
    current.reset();
}

const Script::ModuleFunction<&setBoundingBoxDrawStatus, "setBoundingBoxDrawStatus", "Other"> setStatusLink(
    "OverviewObjects");
const Script::ModuleFunction<&boundingBoxDrawStatus, "getBoundingBoxDrawStatus", "Other"> getStatusLink(
    "OverviewObjects");
const Script::ModuleFunction<&setTransform, "setTransform", "Other"> setTransformLink("OverviewObjects");
const Script::ModuleFunction<&clearTransform, "clearTransform", "Other"> clearTransformLink("OverviewObjects");

} // namespace

} // namespace OverviewObjects
