// The EffectManager script module: scripts place particle effects on scene
// nodes or world positions and steer them afterwards by their registry ids.

#include <Python.h>

#include <optional>
#include <string>

#include "cstdmf/log.h"
#include "pyscript/py_matrix.h"
#include "pyscript/py_vector.h"
#include "pyscript/py_wrapper.h"
#include "pyscript/script_data.h"
#include "quenlo/gamelogic/effect_registry.h"
#include "quenlo/gamelogic/preload_contexts.h"
#include "quenlo/gamelogic/py_scene_nodes.h"

namespace fx {

// The argument forms of the module, named as its argument errors show them.
struct EffectId {
    int32_t value = 0;
};
struct ResourceIdArg {
    uint64_t value = 0;
};
struct IndexArg {
    uint32_t value = 0;
};
// Any object; None counts as absent.
struct ObjectArg {
    ScriptObject object;
};

int setData(PyObject* object, EffectId& out, const char* name)
{
    return Script::setData(object, out.value, name);
}
int setData(PyObject* object, ResourceIdArg& out, const char* name)
{
    return Script::setData(object, out.value, name);
}
int setData(PyObject* object, IndexArg& out, const char* name)
{
    return Script::setData(object, out.value, name);
}
int setData(PyObject* object, ObjectArg& out, const char*)
{
    out.object = object == Py_None ? ScriptObject() : ScriptObject::borrow(object);
    return 0;
}

} // namespace fx

template <>
struct Script::TypeName<fx::EffectId> {
    static constexpr const char* value = "int32_t";
};
template <>
struct Script::TypeName<fx::ResourceIdArg> {
    static constexpr const char* value = "uint64_t";
};
template <>
struct Script::TypeName<fx::IndexArg> {
    static constexpr const char* value = "uint32_t";
};
template <>
struct Script::TypeName<fx::ObjectArg> {
    static constexpr const char* value = "PyObjectPtr";
};

namespace fx {

namespace {

EffectManager& registry()
{
    return EffectManager::instance();
}

PySceneGraphNode* sceneNode(const ScriptObject& object)
{
    return PySceneGraphNode::Check(object.get())
               ? static_cast<PySceneGraphNode*>(static_cast<PyObjectPlus*>(object.get()))
               : nullptr;
}

Effect* effectOf(EffectId id)
{
    return id.value > 0 ? registry().findEffect(id.value) : nullptr;
}

// The ids of a script list, in order; an element that is not an int leaves
// its error pending and counts as 0. Empty when the value is no list.
std::optional<std::vector<int32_t>> idList(const ScriptObject& list)
{
    if (!list || !PyList_Check(list.get()))
        return std::nullopt;
    std::vector<int32_t> ids;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.get()); ++i) {
        int32_t id = 0;
        if (Script::setData(PyList_GET_ITEM(list.get(), i), id, "") != 0)
            id = 0;
        ids.push_back(id);
    }
    return ids;
}

int32_t onNode(uint64_t resourceId, const ObjectArg& node, const std::optional<ObjectArg>& callback)
{
    const PySceneGraphNode* sceneGraphNode = sceneNode(node.object);
    if (sceneGraphNode == nullptr)
        return 0;
    return registry().createOnNode(resourceId, sceneGraphNode->handle(), callback ? callback->object : ScriptObject());
}

int32_t onPosition(uint64_t resourceId, const ObjectArg& position, std::optional<float> yaw,
                   const std::optional<ObjectArg>& callback)
{
    PyObject* object = position.object.get();
    Vector3 point;
    if (object == nullptr || !PyObject_TypeCheck(object, &PyVector<Vector3>::s_type_) ||
        Script::setData(object, point, "") != 0)
        return 0;
    return registry().createOnPosition(resourceId, point, yaw.value_or(0.f),
                                       callback ? callback->object : ScriptObject());
}

int32_t createOnNode(std::string path, ObjectArg node, std::optional<ObjectArg> callback)
{
    if (sceneNode(node.object) == nullptr)
        return 0;
    return onNode(registry().resolveParticle(path), node, callback);
}

int32_t createOnNodeByResId(ResourceIdArg resourceId, ObjectArg node, std::optional<ObjectArg> callback)
{
    return onNode(resourceId.value, node, callback);
}

int32_t createOnPosition(std::string path, ObjectArg position, std::optional<float> yaw,
                         std::optional<ObjectArg> callback)
{
    if (!position.object || !PyObject_TypeCheck(position.object.get(), &PyVector<Vector3>::s_type_))
        return 0;
    return onPosition(registry().resolveParticle(path), position, yaw, callback);
}

int32_t createOnPositionByResId(ResourceIdArg resourceId, ObjectArg position, std::optional<float> yaw,
                                std::optional<ObjectArg> callback)
{
    return onPosition(resourceId.value, position, yaw, callback);
}

PyObject* createOnNodeList(std::string path, ObjectArg nodes)
{
    PyObject* result = PyList_New(0);
    PyObject* list = nodes.object.get();
    if (result == nullptr || list == nullptr || !PyList_Check(list))
        return result;
    const uint64_t resourceId = registry().resolveParticle(path);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        const PySceneGraphNode* node = sceneNode(ScriptObject::borrow(PyList_GET_ITEM(list, i)));
        if (node == nullptr) {
            OV_LOGF(Logging::Level::Error, "Other", "EffectManager: argument should be PySceneGraphNode object\n");
            continue;
        }
        PyObject* id = Script::getData(registry().createOnNode(resourceId, node->handle(), ScriptObject()));
        if (id == nullptr || PyList_Append(result, id) != 0) {
            Py_XDECREF(id);
            Py_DECREF(result);
            return nullptr;
        }
        Py_DECREF(id);
    }
    return result;
}

bool releaseSceneGraphEffects(ObjectArg graph)
{
    PyObject* object = graph.object.get();
    if (object == nullptr || !PyObject_TypeCheck(object, &PySceneGraph::s_type_))
        return false;
    registry().releaseSceneGraph(static_cast<PySceneGraph*>(static_cast<PyObjectPlus*>(object))->graph().get());
    return true;
}

bool releaseSubTreeNodeEffects(ObjectArg node)
{
    const PySceneGraphNode* sceneGraphNode = sceneNode(node.object);
    if (sceneGraphNode == nullptr)
        return false;
    registry().releaseSubTree(sceneGraphNode->handle());
    return true;
}

bool stopSubTreeNodeEffects(ObjectArg node, bool detach)
{
    const PySceneGraphNode* sceneGraphNode = sceneNode(node.object);
    if (sceneGraphNode == nullptr)
        return false;
    registry().stopSubTree(sceneGraphNode->handle(), detach);
    return true;
}

bool kill(EffectId id)
{
    if (id.value <= 0)
        return false;
    const bool released = registry().releaseEffect(id.value);
    registry().purgeReleased();
    return released;
}

bool start(EffectId id)
{
    return id.value > 0 && registry().startEffect(id.value);
}

bool stop(EffectId id, std::optional<bool> detach)
{
    return id.value > 0 && registry().stopEffect(id.value, detach.value_or(true));
}

bool listKill(ObjectArg list)
{
    const auto ids = idList(list.object);
    if (!ids)
        return false;
    for (const int32_t id : *ids) {
        if (id > 0)
            registry().releaseEffect(id);
    }
    registry().purgeReleased();
    return true;
}

bool listStop(ObjectArg list, std::optional<bool> detach)
{
    const auto ids = idList(list.object);
    if (!ids)
        return false;
    for (const int32_t id : *ids) {
        if (id > 0)
            registry().stopEffect(id, detach.value_or(true));
    }
    return true;
}

bool setAlphaMultiplier(EffectId id, float alpha)
{
    Effect* effect = effectOf(id);
    if (effect == nullptr)
        return false;
    effect->setAlphaMultiplier(alpha);
    return true;
}

bool listSetAlphaMultiplier(ObjectArg list, float alpha)
{
    const auto ids = idList(list.object);
    if (!ids)
        return false;
    for (const int32_t id : *ids)
        setAlphaMultiplier({id}, alpha);
    return true;
}

// An index past the declared intensities changes nothing.
bool setIntensity(EffectId id, float value, std::optional<IndexArg> index)
{
    Effect* effect = effectOf(id);
    const uint32_t i = index ? index->value : 0;
    if (effect == nullptr || i >= effect->intensityCount())
        return false;
    effect->setIntensity(i, value);
    return true;
}

bool listSetIntensity(ObjectArg list, float value, std::optional<IndexArg> index)
{
    const auto ids = idList(list.object);
    if (!ids)
        return false;
    for (const int32_t id : *ids)
        setIntensity({id}, value, index);
    return true;
}

float getIntensity(EffectId id, std::optional<IndexArg> index)
{
    const Effect* effect = effectOf(id);
    const uint32_t i = index ? index->value : 0;
    return effect != nullptr && i < effect->intensityCount() ? effect->intensity(i) : 0.f;
}

bool isStopped(EffectId id)
{
    if (id.value <= 0)
        return false;
    const Effect* effect = registry().findEffect(id.value);
    return effect == nullptr || !effect->running();
}

// The local matrix of a live effect's node, or null.
Matrix* localMatrixOf(Effect* effect)
{
    if (effect == nullptr)
        return nullptr;
    const SceneGraph::NodeHandle node = effect->node();
    return node.isLive() ? &node.graph->localMatrix(node.index) : nullptr;
}

PyObject* getLocalMatrix(EffectId id)
{
    if (const Matrix* local = localMatrixOf(effectOf(id)))
        return getData(*local);
    Py_RETURN_NONE;
}

bool setLocalMatrix(EffectId id, ObjectArg matrix)
{
    if (id.value <= 0)
        return false;
    PyObject* object = matrix.object.get();
    if (object == nullptr || !PyObject_TypeCheck(object, &PyMatrix::s_type_)) {
        OV_LOGF(Logging::Level::Trace, "Other",
                "EffectManager.setLocalMatrix: the second argument should a pyMatrix object\n");
        return false;
    }
    Matrix* local = localMatrixOf(registry().findEffect(id.value));
    if (local == nullptr) {
        OV_LOGF(Logging::Level::Trace, "Other", "EffectManager.setLocalMatrix: effect not found\t[%d]\n", id.value);
        return false;
    }
    static_cast<const PyMatrix*>(static_cast<PyObjectPlus*>(object))->matrix(*local);
    return true;
}

bool listDisplaceToWaveLocal(Script::ScriptList list, float height)
{
    for (const int32_t id : idList(list.object).value_or(std::vector<int32_t>{})) {
        if (Matrix* local = localMatrixOf(effectOf({id})))
            local->m[3][1] = height;
    }
    return true;
}

uint64_t getResourceId(EffectId id)
{
    const Effect* effect = effectOf(id);
    return effect ? effect->resourceId() : 0;
}

int32_t getEffectStatus(EffectId id)
{
    const Effect* effect = effectOf(id);
    if (effect == nullptr)
        return 0;
    if (effect->running())
        return 2;
    const float emitting = effect->prototype().maxEmittingDuration;
    if (emitting >= 0.f && effect->age() > emitting + effect->maxRemainingLifetime())
        return 3;
    return 1;
}

float getLastUpdateAge(EffectId id)
{
    const Effect* effect = effectOf(id);
    return effect ? effect->age() : -1.f;
}

void addabilityEffects(bool allow)
{
    registry().replaceExisting = !allow;
}

void forceInvisible(EffectId id, bool invisible)
{
    if (Effect* effect = registry().findEffect(id.value))
        effect->setInvisible(invisible);
}

void setLogEnabled(bool) {}

void debugSceneGraphEffectsList(int32_t) {}

const EffectPrototype* prototypeOf(const std::string& path)
{
    ParticleSystem* particles = registry().particles();
    return particles ? particles->findPrototype(path) : nullptr;
}

PyObject* getMaxEmittingDuration(std::string path)
{
    const EffectPrototype* prototype = prototypeOf(path);
    if (prototype == nullptr) {
        PyErr_Format(PyExc_KeyError, "EffectManager.getMaxEmittingDuration: %s not found", path.c_str());
        return nullptr;
    }
    return Script::getData(prototype->maxEmittingDuration);
}

// A texture name as the particle resources register it: the bare file name
// (no directory, no extension) looked up in their name table; the name as
// given when the table does not have it.
std::string resourcePath(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = bare.find_last_of('.');
    if (dot != std::string::npos)
        bare.resize(dot);
    ParticleSystem* particles = registry().particles();
    std::string full = particles ? particles->resourcePathForName(bare) : std::string();
    return full.empty() ? name : full;
}

PyObject* getEffectPrerequisites(std::string path)
{
    const EffectPrototype* prototype = prototypeOf(path);
    if (prototype == nullptr) {
        PyErr_Format(PyExc_KeyError, "EffectManager.getEffectPrerequisites: %s not found", path.c_str());
        return nullptr;
    }
    std::vector<std::string> paths;
    for (const ParticleSystemPrototype& system : prototype->systems)
        paths.push_back(resourcePath(system.effectTexture));
    for (const ParticleSystemPrototype& system : prototype->systems) {
        if (!system.glowTexture.empty() && system.blendType >= 5 && system.blendType <= 7)
            paths.push_back(resourcePath(system.glowTexture));
        if (!system.motionVectorTexture.empty() && system.animationType == 2)
            paths.push_back(resourcePath(system.motionVectorTexture));
    }
    PyObject* list = PyList_New(Py_ssize_t(paths.size()));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < paths.size(); ++i) {
        PyObject* item = Script::getData(paths[i]);
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, Py_ssize_t(i), item);
    }
    return list;
}

// A non-string element raises its error and ends the walk; the elements
// before it stay added.
PyObject* addRefsToPreload(int32_t context, ObjectArg paths)
{
    PyObject* set = paths.object.get();
    if (set == nullptr || !PySet_Check(set)) {
        PyErr_SetString(PyExc_TypeError, "parameter paths has invalid type, only set allowed");
        return nullptr;
    }
    const ScriptObject iterator = ScriptObject::steal(PyObject_GetIter(set));
    if (!iterator)
        return nullptr;
    PreloadContextManager* manager = PreloadContextManager::instance();
    while (const ScriptObject item = ScriptObject::steal(PyIter_Next(iterator.get()))) {
        std::string path;
        if (!(PyString_Check(item.get()) || PyUnicode_Check(item.get())) ||
            Script::setData(item.get(), path, "") != 0) {
            PyErr_Format(PyExc_TypeError, "expected string or Unicode object, %.200s found",
                         Py_TYPE(item.get())->tp_name);
            return nullptr;
        }
        if (manager)
            manager->addRef(context, registry().resolveParticle(path));
    }
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

void setContext(int32_t context)
{
    if (PreloadContextManager* manager = PreloadContextManager::instance())
        manager->setContext(context);
}

void purgeAllCachedParticles()
{
    if (ParticleSystem* particles = registry().particles())
        particles->purgeCachedParticles();
}

template <auto Function, Script::FixedString Name>
using EffectFunction = Script::ModuleFunction<Function, Name, "Other">;

constexpr const char* kModule = "EffectManager";

const EffectFunction<&createOnNode, "createOnNode"> createOnNodeLink(kModule);
const EffectFunction<&createOnNodeByResId, "createOnNodeByResId"> createOnNodeByResIdLink(kModule);
const EffectFunction<&createOnPosition, "createOnPosition"> createOnPositionLink(kModule);
const EffectFunction<&createOnPositionByResId, "createOnPositionByResId"> createOnPositionByResIdLink(kModule);
const EffectFunction<&createOnNodeList, "createOnNodeList"> createOnNodeListLink(kModule);
const EffectFunction<&releaseSceneGraphEffects, "releaseSceneGraphEffects"> releaseSceneGraphEffectsLink(kModule);
const EffectFunction<&releaseSubTreeNodeEffects, "releaseSubTreeNodeEffects"> releaseSubTreeNodeEffectsLink(kModule);
const EffectFunction<&stopSubTreeNodeEffects, "stopSubTreeNodeEffects"> stopSubTreeNodeEffectsLink(kModule);
const EffectFunction<&kill, "kill"> killLink(kModule);
const EffectFunction<&start, "start"> startLink(kModule);
const EffectFunction<&stop, "stop"> stopLink(kModule);
const EffectFunction<&listKill, "listKill"> listKillLink(kModule);
const EffectFunction<&listStop, "listStop"> listStopLink(kModule);
const EffectFunction<&setAlphaMultiplier, "setAlphaMultiplier"> setAlphaMultiplierLink(kModule);
const EffectFunction<&listSetAlphaMultiplier, "listSetAlphaMultiplier"> listSetAlphaMultiplierLink(kModule);
const EffectFunction<&setIntensity, "setIntensity"> setIntensityLink(kModule);
const EffectFunction<&listSetIntensity, "listSetIntensity"> listSetIntensityLink(kModule);
const EffectFunction<&getIntensity, "getIntensity"> getIntensityLink(kModule);
const EffectFunction<&isStopped, "isStopped"> isStoppedLink(kModule);
const EffectFunction<&getLocalMatrix, "getLocalMatrix"> getLocalMatrixLink(kModule);
const EffectFunction<&setLocalMatrix, "setLocalMatrix"> setLocalMatrixLink(kModule);
const EffectFunction<&listDisplaceToWaveLocal, "listDisplaceToWaveLocal"> listDisplaceToWaveLocalLink(kModule);
const EffectFunction<&getResourceId, "getResourceId"> getResourceIdLink(kModule);
const EffectFunction<&getEffectStatus, "getEffectStatus"> getEffectStatusLink(kModule);
const EffectFunction<&getLastUpdateAge, "getLastUpdateAge"> getLastUpdateAgeLink(kModule);
const EffectFunction<&addabilityEffects, "addabilityEffects"> addabilityEffectsLink(kModule);
const EffectFunction<&forceInvisible, "forceInvisible"> forceInvisibleLink(kModule);
const EffectFunction<&setLogEnabled, "setLogEnabled"> setLogEnabledLink(kModule);
const EffectFunction<&debugSceneGraphEffectsList, "debugSceneGraphEffectsList"> debugSceneGraphEffectsListLink(kModule);

const EffectFunction<&getMaxEmittingDuration, "getMaxEmittingDuration"> getMaxEmittingDurationLink(kModule);
const EffectFunction<&getEffectPrerequisites, "getEffectPrerequisites"> getEffectPrerequisitesLink(kModule);
const EffectFunction<&addRefsToPreload, "addRefsToPreload"> addRefsToPreloadLink(kModule);
const EffectFunction<&setContext, "setContext"> setContextLink(kModule);
const EffectFunction<&purgeAllCachedParticles, "purgeAllCachedParticles"> purgeAllCachedParticlesLink(kModule);
const PyModuleResultLink dockContextLink(kModule, "CONTEXT_PRELOAD_DOCK",
                                         [] { return Script::getData(PreloadContextManager::kDock); });
const PyModuleResultLink battleContextLink(kModule, "CONTEXT_PRELOAD_BATTLE",
                                           [] { return Script::getData(PreloadContextManager::kBattle); });

} // namespace

} // namespace fx
