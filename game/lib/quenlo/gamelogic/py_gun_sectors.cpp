// The sector computations of gun mounts for scripts that have no rotator:
// Math.calculateLocalSectors and Quenlo.calculateAdditionalAimSector.

#include <Python.h>

#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"
#include "quenlo/gamelogic/gun_params.h"
#include "quenlo/gamelogic/gun_sectors.h"

template <>
struct Script::TypeName<Ballistics::SectorList> {
    static constexpr const char* value = "OV::vector< SectorAngles >";
};

namespace Ballistics {

namespace {

PyObject* localSectors(ScriptObject params)
{
    const GunSectorParams p = readGunSectorParams(params.get());
    const std::vector<Vector2> sectors = calculateLocalSectors(p.horizSector, p.deadZone);
    PyObject* list = PyList_New(Py_ssize_t(sectors.size()));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < sectors.size(); ++i) {
        PyObject* item = Script::getData(sectors[i]);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, Py_ssize_t(i), item);
    }
    return list;
}

Vector2 additionalAimSector(ScriptObject params, SectorList sectors)
{
    const GunSectorParams p = readGunSectorParams(params.get());
    return calculateAdditionalAimSector(p.horizSector, p.additionalAimSector, sectors.sectors);
}

const Script::ModuleFunction<&localSectors, "calculateLocalSectors", "Other"> localSectorsLink("Math");
const Script::ModuleFunction<&additionalAimSector, "calculateAdditionalAimSector", "Other"> additionalAimSectorLink(
    "Quenlo");

} // namespace

} // namespace Ballistics
