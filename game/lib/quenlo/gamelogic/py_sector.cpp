#include "quenlo/gamelogic/py_sector.h"

#include "pyscript/py_attribute.h"
#include "pyscript/script_data.h"

namespace {

template <auto Field>
PyObject* field(PyObject* self, void*)
{
    return Script::getData(static_cast<PySector*>(static_cast<PyObjectPlus*>(self))->sector().*Field);
}

using Ballistics::SectorAngles;

PyGetSetDef attributes[] = {
    Script::readOnlyAttribute("minNodesYaw", &field<&SectorAngles::minNodesYaw>),
    Script::readOnlyAttribute("maxNodesYaw", &field<&SectorAngles::maxNodesYaw>),
    Script::readOnlyAttribute("minYaw", &field<&SectorAngles::minYaw>),
    Script::readOnlyAttribute("maxYaw", &field<&SectorAngles::maxYaw>),
    Script::readOnlyAttribute("minAimYaw", &field<&SectorAngles::minAimYaw>),
    Script::readOnlyAttribute("maxAimYaw", &field<&SectorAngles::maxAimYaw>),
    Script::readOnlyAttribute("withAdditionalSector", &field<&SectorAngles::withAdditionalSector>),
    Script::readOnlyAttribute("withAimSector", &field<&SectorAngles::withAimSector>),
    Script::readOnlyAttribute("limitedRotation", &field<&SectorAngles::limitedRotation>),
    {},
};

} // namespace

PyTypeObject PySector::s_type_ = [] {
    PyTypeObject type = Script::makeType("PySector", sizeof(PySector));
    type.tp_getset = attributes;
    return type;
}();
