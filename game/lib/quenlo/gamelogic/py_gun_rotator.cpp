#include "quenlo/gamelogic/py_gun_rotator.h"

#include <string>

#include "pyscript/py_attribute.h"
#include "pyscript/py_factory.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"
#include "quenlo/gamelogic/gun_params.h"
#include "quenlo/gamelogic/py_scene_nodes.h"
#include "quenlo/gamelogic/py_sector.h"

namespace Ballistics {

namespace {

// The attribute's value, or empty when the object has none (the lookup's
// error cleared).
ScriptObject optionalAttribute(PyObject* object, const char* name)
{
    ScriptObject value = ScriptObject::steal(PyObject_GetAttrString(object, name));
    if (!value)
        PyErr_Clear();
    return value;
}

// A vector attribute read with its error printed and cleared; (0, 0) then.
Vector2 printedVector2(PyObject* object, const char* name)
{
    Vector2 value;
    getAttribute(object, name, value, ReadErrors::Print);
    return value;
}

// A list attribute: the list takes the sequence's length; a failing entry
// has its error printed and cleared, and it and all after it stay zero.
template <class V>
std::vector<V> printedList(const ScriptObject& value, const char* name)
{
    std::vector<V> list;
    if (setSequence(value.get(), list, name) != 0)
        ScriptErrorPrint().handleError();
    return list;
}

} // namespace

GunMountParams readGunMountParams(PyObject* params)
{
    GunMountParams mount;
    mount.sectors = calculateGunSectors(readGunSectorParams(params));
    if (optionalAttribute(params, "vertSector")) {
        mount.vertSector = printedVector2(params, "vertSector");
        mount.rotationSpeed = printedVector2(params, "rotationSpeed");
        if (const ScriptObject zones = optionalAttribute(params, "pitchDeadZones"))
            mount.pitchDeadZones = printedList<Vector4>(zones, "pitchDeadZones");
    }
    if (const ScriptObject zones = optionalAttribute(params, "deadZone"))
        mount.deadZones = printedList<Vector2>(zones, "deadZone");
    return mount;
}

} // namespace Ballistics

PyGunRotator::PyGunRotator(ScriptObject params, float yawSpeedDegrees)
    : PyObjectPlus(&s_type_), params_(std::move(params)),
      rotator_(Ballistics::readGunMountParams(params_.get()), yawSpeedDegrees)
{
    // The nodes are written from here on; there are none yet.
    rotator_.setNodeWriter(this);
}

PyObject* PyGunRotator::New(ScriptObject params, float yawSpeedDegrees)
{
    return new PyGunRotator(std::move(params), yawSpeedDegrees);
}

void PyGunRotator::updateParams(float yawSpeedDegrees)
{
    rotator_.updateParams(Ballistics::readGunMountParams(params_.get()), yawSpeedDegrees);
}

void PyGunRotator::applyNodes(float nodesYaw, float pitch)
{
    const auto write = [](const std::vector<ScriptObject>& nodes, const Ballistics::RotationRows& rows) {
        for (const ScriptObject& held : nodes) {
            // Only live scene-graph nodes are written; the copy holds the
            // node while its matrix changes.
            const ScriptObject node = held;
            if (!PySceneGraphNode::Check(node.get()))
                continue;
            const SceneGraph::NodeHandle& handle =
                static_cast<PySceneGraphNode*>(static_cast<PyObjectPlus*>(node.get()))->handle();
            if (!handle.isLive())
                continue;
            Matrix& local = handle.graph->localMatrix(handle.index);
            for (int i = 0; i < 3; ++i)
                local.setRow(i, rows.rows[i]);
            local.m[3][3] = 1.f;
        }
    };
    write(turretNodes_, Ballistics::turretRotation(nodesYaw));
    write(barrelNodes_, Ballistics::barrelRotation(pitch));
}

namespace {

PyGunRotator& self(PyObject* object)
{
    return *static_cast<PyGunRotator*>(static_cast<PyObjectPlus*>(object));
}

// Attributes over the rotator's public fields (read and write) and over its
// accessors (read-only).
template <auto Field>
PyObject* getField(PyObject* object, void*)
{
    return Script::getData(self(object).rotator().*Field);
}

template <auto Field>
int setField(PyObject* object, PyObject* value, void* name)
{
    std::remove_reference_t<decltype(self(object).rotator().*Field)> converted{};
    if (Script::setData(value, converted, static_cast<const char*>(name)) != 0)
        return -1;
    self(object).rotator().*Field = converted;
    return 0;
}

template <auto Field>
PyGetSetDef field(const char* name)
{
    char* text = const_cast<char*>(name);
    return {text, &getField<Field>, &setField<Field>, nullptr, text};
}

template <auto Accessor>
PyObject* getAccessor(PyObject* object, void*)
{
    return Script::getData((self(object).rotator().*Accessor)());
}

template <auto Member>
PyObject* getGlobal(PyObject* object, void*)
{
    return Script::getData(self(object).rotator().globalSector().*Member);
}

PyObject* sector(const Ballistics::SectorAngles& value)
{
    return new PySector(value);
}

PyObject* getGlobalSector(PyObject* object, void*)
{
    return sector(self(object).rotator().globalSector());
}

PyObject* getCurrentSector(PyObject* object, void*)
{
    return sector(self(object).rotator().currentSector());
}

PyObject* getLocalSectors(PyObject* object, void*)
{
    const auto& sectors = self(object).rotator().localSectors();
    PyObject* list = PyList_New(Py_ssize_t(sectors.size()));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < sectors.size(); ++i)
        PyList_SET_ITEM(list, Py_ssize_t(i), sector(sectors[i]));
    return list;
}

PyObject* getDeadZones(PyObject* object, void*)
{
    const auto& zones = self(object).rotator().deadZones();
    PyObject* list = PyList_New(Py_ssize_t(zones.size()));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < zones.size(); ++i) {
        PyObject* item = Script::getData(zones[i]);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, Py_ssize_t(i), item);
    }
    return list;
}

template <std::vector<ScriptObject>& (PyGunRotator::*Nodes)()>
PyObject* getNodes(PyObject* object, void*)
{
    const auto& nodes = (self(object).*Nodes)();
    PyObject* list = PyList_New(Py_ssize_t(nodes.size()));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < nodes.size(); ++i)
        PyList_SET_ITEM(list, Py_ssize_t(i), nodes[i] ? nodes[i].newRef() : (Py_INCREF(Py_None), Py_None));
    return list;
}

// A node list takes scene-graph nodes only, so that no matrix is ever
// written into an object of another kind. A refused list changes nothing.
template <std::vector<ScriptObject>& (PyGunRotator::*Nodes)()>
int setNodes(PyObject* object, PyObject* value, void* closure)
{
    const char* name = static_cast<const char*>(closure);
    if (value == nullptr || PyDict_Check(value) || !PySequence_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a sequence of %s", name, "class ScriptObject");
        return -1;
    }
    const Py_ssize_t size = PySequence_Size(value);
    if (size < 0)
        return -1;
    std::vector<ScriptObject> nodes;
    nodes.reserve(size_t(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        ScriptObject item = ScriptObject::steal(PySequence_GetItem(value, i));
        if (!item)
            return -1;
        if (!PySceneGraphNode::Check(item.get())) {
            PyErr_Format(PyExc_TypeError, "%s element must be a PySceneGraphNode", name);
            return -1;
        }
        nodes.push_back(std::move(item));
    }
    (self(object).*Nodes)().swap(nodes);
    return 0;
}

template <std::vector<ScriptObject>& (PyGunRotator::*Nodes)()>
PyGetSetDef nodeList(const char* name)
{
    char* text = const_cast<char*>(name);
    return {text, &getNodes<Nodes>, &setNodes<Nodes>, nullptr, text};
}

using Ballistics::GunRotator;
using Ballistics::SectorAngles;

PyGetSetDef attributes[] = {
    field<&GunRotator::yaw>("yaw"),
    field<&GunRotator::nodesYaw>("nodesYaw"),
    field<&GunRotator::pitch>("pitch"),
    field<&GunRotator::aimed>("aimed"),
    Script::readOnlyAttribute("validTarget", &getAccessor<&GunRotator::validTarget>),
    Script::readOnlyAttribute("deadZones", &getDeadZones),
    Script::readOnlyAttribute("inDeadZone", &getAccessor<&GunRotator::inDeadZone>),
    field<&GunRotator::coeffRotationSpeed>("coeffRotationSpeed"),
    field<&GunRotator::needUpdateState>("needUpdateState"),
    Script::readOnlyAttribute("minPitch", &getAccessor<&GunRotator::minPitch>),
    Script::readOnlyAttribute("maxPitch", &getAccessor<&GunRotator::maxPitch>),
    Script::readOnlyAttribute("yawSpeed", &getAccessor<&GunRotator::yawSpeed>),
    Script::readOnlyAttribute("pitchSpeed", &getAccessor<&GunRotator::pitchSpeed>),
    Script::readOnlyAttribute("fullTimeYaw", &getAccessor<&GunRotator::fullTimeYaw>),
    field<&GunRotator::forcedRotationDirection>("forcedRotationDirection"),
    Script::readOnlyAttribute("currentRotationDirection", &getAccessor<&GunRotator::currentRotationDirection>),
    Script::readOnlyAttribute("targetYaw", &getAccessor<&GunRotator::targetYaw>),
    Script::readOnlyAttribute("targetPitch", &getAccessor<&GunRotator::targetPitch>),
    nodeList<&PyGunRotator::turretNodes>("turretNodes"),
    nodeList<&PyGunRotator::barrelNodes>("barrelNodes"),
    Script::readOnlyAttribute("nodesAimed", &getAccessor<&GunRotator::nodesAimed>),
    Script::readOnlyAttribute("localSectors", &getLocalSectors),
    Script::readOnlyAttribute("globalSector", &getGlobalSector),
    Script::readOnlyAttribute("currentSector", &getCurrentSector),
    Script::readOnlyAttribute("minNodesYaw", &getGlobal<&SectorAngles::minNodesYaw>),
    Script::readOnlyAttribute("maxNodesYaw", &getGlobal<&SectorAngles::maxNodesYaw>),
    Script::readOnlyAttribute("minYaw", &getGlobal<&SectorAngles::minYaw>),
    Script::readOnlyAttribute("maxYaw", &getGlobal<&SectorAngles::maxYaw>),
    Script::readOnlyAttribute("minAimYaw", &getGlobal<&SectorAngles::minAimYaw>),
    Script::readOnlyAttribute("maxAimYaw", &getGlobal<&SectorAngles::maxAimYaw>),
    Script::readOnlyAttribute("withAdditionalSector", &getGlobal<&SectorAngles::withAdditionalSector>),
    Script::readOnlyAttribute("withAimSector", &getGlobal<&SectorAngles::withAimSector>),
    Script::readOnlyAttribute("limitedRotation", &getGlobal<&SectorAngles::limitedRotation>),
    {},
};

void updateParams(PyGunRotator& r, float yawSpeed)
{
    r.updateParams(yawSpeed);
}
void update(PyGunRotator& r, float dt, float yaw, float pitch)
{
    r.rotator().update(dt, yaw, pitch);
}
void applyNodes(PyGunRotator& r)
{
    r.rotator().applyNodes();
}
bool validateDeadZone(PyGunRotator& r, float yaw)
{
    return r.rotator().validateDeadZone(yaw);
}
bool canReachTargetInTime(PyGunRotator& r, float time, float yaw, float pitch)
{
    return r.rotator().canReachTargetInTime(time, yaw, pitch);
}
bool validateTarget(PyGunRotator& r, float yaw)
{
    return r.rotator().validateTarget(yaw);
}
bool validateTargetWithPitch(PyGunRotator& r, float yaw, float pitch)
{
    return r.rotator().validateTargetWithPitch(yaw, pitch);
}
bool inShootSector(PyGunRotator& r, float yaw, bool withAimSector)
{
    return r.rotator().inShootSector(yaw, withAimSector);
}

template <auto Method, Script::FixedString Name>
PyMethodDef method()
{
    return {Name.text, Script::asCFunction(&Script::pyMethod<Method, Name, "Other">), METH_VARARGS | METH_KEYWORDS,
            nullptr};
}

PyMethodDef methods[] = {
    method<&updateParams, "updateParams">(),
    method<&update, "update">(),
    method<&applyNodes, "applyNodes">(),
    method<&validateDeadZone, "validateDeadZone">(),
    method<&canReachTargetInTime, "canReachTargetInTime">(),
    method<&validateTarget, "validateTarget">(),
    method<&validateTargetWithPitch, "validateTargetWithPitch">(),
    method<&inShootSector, "inShootSector">(),
    {},
};

const PyFactoryMethodLink gunRotatorLink("Quenlo", "GunRotator", &PyGunRotator::s_type_);

} // namespace

PyTypeObject PyGunRotator::s_type_ = [] {
    PyTypeObject type = Script::makeType("PyGunRotator", sizeof(PyGunRotator));
    type.tp_methods = methods;
    type.tp_getset = attributes;
    type.tp_new = &Script::pyNew<&PyGunRotator::New, "PyRotator">;
    return type;
}();
