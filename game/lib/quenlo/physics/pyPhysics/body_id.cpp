#include "quenlo/physics/pyPhysics/body_id.h"

#include "pyscript/script_data.h"

namespace Physics::pyPhysics {

int setData(PyObject* object, BodyID& value, const char* name)
{
    int64_t id = 0;
    if (Script::setData(object, id, name) != 0) {
        return -1;
    }
    value.value = uint64_t(id);
    return 0;
}

int setData(PyObject* object, SpaceID& value, const char* name)
{
    return Script::setData(object, value.value, name);
}

} // namespace Physics::pyPhysics
