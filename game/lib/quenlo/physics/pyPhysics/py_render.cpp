// The debug drawing of hit locations and collision boxes for the scripts.
// The client draws no debug geometry of these: the functions check their
// arguments and draw nothing.

#include <Python.h>

#include <optional>

#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"
#include "quenlo/physics/pyPhysics/body_id.h"
#include "quenlo/physics/pyPhysics/py_hit_location.h"
#include "quenlo/physics/pyPhysics/world_sources.h"

namespace Physics::pyPhysics {

namespace {

// A hit location or None.
struct HitLocationArgument {
    ScriptObject object;
};
int setData(PyObject* object, HitLocationArgument& value, const char* name)
{
    if (object != Py_None && !PyHitLocation::check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a Physics::pyPhysics::PyHitLocation or None", name);
        return -1;
    }
    value.object = ScriptObject::borrow(object);
    return 0;
}

// An unsigned 32-bit argument (a colour or a material), named as the
// drawing functions declare it.
struct Word {
    uint32_t value = 0;
};
int setData(PyObject* object, Word& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

} // namespace

} // namespace Physics::pyPhysics

namespace Script {
template <>
struct TypeName<Physics::pyPhysics::HitLocationArgument> {
    static constexpr const char* value = "PyHitLocationPtr";
};
template <>
struct TypeName<Physics::pyPhysics::Word> {
    static constexpr const char* value = "uint32_t";
};
} // namespace Script

namespace Physics::pyPhysics {

namespace {

void drawHitLocation(HitLocationArgument, Word) {}

void drawHitLocationMaterial(HitLocationArgument, Word, Word) {}

void drawConvexShapesErrors(HitLocationArgument) {}

// The space is looked up and let go at once: nothing is drawn in it.
void drawCollisionBoxes(Vector3, float, SpaceID space, Word, bool, std::optional<Word>, std::optional<bool>)
{
    if (const WorldSources* sources = worldSources()) {
        sources->findSpace(space.value);
    }
}

const Script::ModuleFunction<&drawHitLocation, "drawHitLocation", "Other"> drawHitLocationLink("Quenlo");
const Script::ModuleFunction<&drawHitLocationMaterial, "drawHitLocationMaterial", "Other"> drawHitLocationMaterialLink(
    "Quenlo");
const Script::ModuleFunction<&drawCollisionBoxes, "drawCollisionBoxes", "Other"> drawCollisionBoxesLink("Quenlo");
const Script::ModuleFunction<&drawConvexShapesErrors, "drawConvexShapesErrors", "Other"> drawConvexShapesErrorsLink(
    "Quenlo");

} // namespace

} // namespace Physics::pyPhysics
