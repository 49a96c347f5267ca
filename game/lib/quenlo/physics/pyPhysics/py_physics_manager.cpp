#include "quenlo/physics/pyPhysics/py_physics_manager.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "cstdmf/vector_math.h"
#include "pyscript/py_matrix.h"
#include "pyscript/script_data.h"
#include "quenlo/physics/physics_params.h"
#include "quenlo/physics/pyPhysics/hit_script.h"
#include "quenlo/physics/pyPhysics/internal/none.h"
#include "quenlo/physics/pyPhysics/py_body_state.h"
#include "quenlo/physics/pyPhysics/py_ship.h"
#include "quenlo/physics/pyPhysics/script_body_callbacks.h"

namespace Physics::pyPhysics::PyPhysicsManager {

namespace {

PhysicsManager& manager()
{
    return PhysicsManager::instance();
}

// Runs `work` on the body of the id; None when the lookup finds none. `work`
// returns a value for the script or nothing (None).
template <class Work>
PyObject* onBody(BodyID id, Work work)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    if constexpr (std::is_void_v<decltype(work(*body))>) {
        work(*body);
        return none();
    } else {
        return Script::getData(work(*body));
    }
}

float cube(float x)
{
    return x * x * x;
}

} // namespace

PyObject* deletePhysics(BodyID id)
{
    return Script::getData(manager().deletePhysics(id.value));
}

PyObject* getOwner(BodyID id)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    return body == nullptr ? none() : ownerOf(*body);
}

PyObject* setOnTerrainCollision(BodyID id, ScriptObject callback)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    setCallback(scriptCallbacks(*body).onTerrainCollision, callback.get(), "PyPhysics::onTerrainCollision");
    return Script::getData(int32_t(0));
}

PyObject* setOnShipCollision(BodyID id, ScriptObject callback)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    setCallback(scriptCallbacks(*body).onShipCollision, callback.get(), "PyPhysics::onShipCollision");
    return Script::getData(int32_t(0));
}

PyObject* getSpaceId(BodyID id)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr || !body->space) {
        return none();
    }
    return Script::getData(body->space->spaceId());
}

PyObject* getMode(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return int32_t(body.mode); });
}

PyObject* setMode(BodyID id, std::string name)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    static constexpr std::pair<const char*, BodyMode> modes[] = {
        {"dynamic", BodyMode::Dynamic},
        {"semidynamic", BodyMode::Semidynamic},
        {"kinematic", BodyMode::Kinematic},
        {"advanced_semidynamic", BodyMode::AdvancedSemidynamic},
    };
    for (const auto& [modeName, mode] : modes) {
        if (name == modeName) {
            body->mode = mode;
            return none();
        }
    }
    // Raised, not reported: the script sees the error.
    PyErr_SetString(PyExc_TypeError, "PyShipPhysics::setMode: invalid parameters");
    return nullptr;
}

PyObject* isSleeping(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return body.sleeping; });
}

PyObject* awake(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) {
        body.sleeping = false;
        body.sleepTimer = 5.f * param(Param::AsleepEpsilon);
    });
}

PyObject* mass(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return body.mass; });
}

PyObject* setMass(BodyID id, float value)
{
    return onBody(id, [value](BodyPhysics& body) { body.mass = value; });
}

PyObject* waterDamp(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return body.waterDamp; });
}

PyObject* setWaterDamp(BodyID id, float value)
{
    return onBody(id, [value](BodyPhysics& body) { body.waterDamp = value; });
}

PyObject* volume(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return body.volume; });
}

PyObject* setVolume(BodyID id, float value)
{
    return onBody(id, [value](BodyPhysics& body) { body.volume = value; });
}

PyObject* linearVelocity(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return body.linearVelocity; });
}

PyObject* getWorldMatrix(BodyID id)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    return body == nullptr ? none() : getData(body->worldMatrix);
}

PyObject* setWorldMatrix(BodyID id, MatrixArgument matrix)
{
    return onBody(id, [&matrix](BodyPhysics& body) { body.setWorldMatrix(matrix.value); });
}

PyObject* getPosition(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) { return body.position; });
}

PyObject* getInvertedWorldMatrix(BodyID id)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    Matrix inverse = body->worldMatrix;
    inverse.invert(body->worldMatrix);
    return getData(inverse);
}

PyObject* getBoundingBox(BodyID id)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    if (body == nullptr) {
        return none();
    }
    const BoundingBox& box = body->worldModel.boundingBox();
    return Py_BuildValue("(NN)", Script::getData(box.min), Script::getData(box.max));
}

PyObject* collideSegment(BodyID id, Vector3 start, Vector3 end)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    return body == nullptr ? none() : collideSegmentNearest(body->worldModel, start, end);
}

PyObject* collideSegmentArray(BodyID id, Vector3 start, Vector3 end)
{
    BodyPhysics* body = manager().getBodyPhysics(id.value);
    return body == nullptr ? none() : collideSegmentAll(body->worldModel, start, end);
}

PyObject* isPointInside(BodyID id, Vector3 point)
{
    return onBody(id, [&point](BodyPhysics& body) { return pointInside(body.worldModel, point); });
}

PyObject* computeUnderwaterVolume(BodyID id)
{
    return onBody(id, [](BodyPhysics& body) {
        float volume = 0.f;
        Vector3 centre;
        if (body.worldModel.shapes().empty() || !body.worldModel.underwaterVolume(volume, centre)) {
            return 0.f;
        }
        return volume / cube(param(Param::WorldScale));
    });
}

PyObject* setup(BodyID id, float mass, float elasticity, float friction)
{
    manager().setup(id.value, mass, elasticity, friction);
    return none();
}

PyObject* addVelocity(BodyID id, Vector3 linear, Vector3 angular)
{
    return onBody(id, [&](BodyPhysics& body) {
        body.linearVelocity = body.linearVelocity + linear;
        body.angularVelocity = body.angularVelocity + angular;
    });
}

PyObject* applyImpulse(BodyID id, Vector3 impulse, Vector3 point)
{
    return onBody(id, [&](BodyPhysics& body) { body.applyImpulse(impulse, point); });
}

PyObject* setMassCenterOffset(BodyID id, Vector3 offset)
{
    return onBody(id, [&offset](BodyPhysics& body) {
        body.centreOfMassOffset = offset;
        body.centreOfMass = body.modelCentroid + offset;
        const Matrix placement = body.worldMatrix;
        body.setWorldMatrix(placement);
    });
}

PyObject* count()
{
    return PyLong_FromUnsignedLong(manager().count());
}

void clear()
{
    manager().clear();
}

bool isShip(BodyID id)
{
    return isShipId(id.value);
}

void setLogEnabled(bool on)
{
    manager().logEnabled = on;
}

} // namespace Physics::pyPhysics::PyPhysicsManager

namespace Physics::pyPhysics {

namespace {

// The module's names in their registration order; the ship parameters each
// have a getter named after them and most a setter.
#define PHYSICS_MANAGER_LINK(name) \
    const Script::ModuleFunction<&PyPhysicsManager::name, #name, "Other"> name##Link(kModule);
#define PHYSICS_MANAGER_GETTER(field)                                                                          \
    const Script::ModuleFunction<&PyPhysicsManager::getParameter<&ShipPhysics::State::field>, #field, "Other"> \
        field##Link(kModule);
#define PHYSICS_MANAGER_SETTER(name, field)                                                                   \
    const Script::ModuleFunction<&PyPhysicsManager::setParameter<&ShipPhysics::State::field>, #name, "Other"> \
        name##Link(kModule);

constexpr const char* kModule = "PhysicsManager";

PHYSICS_MANAGER_LINK(deletePhysics)
PHYSICS_MANAGER_LINK(getOwner)
PHYSICS_MANAGER_LINK(setOnTerrainCollision)
PHYSICS_MANAGER_LINK(setOnShipCollision)
PHYSICS_MANAGER_LINK(getSpaceId)
PHYSICS_MANAGER_LINK(getMode)
PHYSICS_MANAGER_LINK(isSleeping)
PHYSICS_MANAGER_LINK(mass)
PHYSICS_MANAGER_LINK(setMass)
PHYSICS_MANAGER_LINK(waterDamp)
PHYSICS_MANAGER_LINK(setWaterDamp)
PHYSICS_MANAGER_LINK(volume)
PHYSICS_MANAGER_LINK(setVolume)
PHYSICS_MANAGER_LINK(linearVelocity)
PHYSICS_MANAGER_LINK(getWorldMatrix)
PHYSICS_MANAGER_LINK(setWorldMatrix)
PHYSICS_MANAGER_LINK(getPosition)
PHYSICS_MANAGER_LINK(getInvertedWorldMatrix)
PHYSICS_MANAGER_LINK(getBoundingBox)
PHYSICS_MANAGER_LINK(collideSegment)
PHYSICS_MANAGER_LINK(collideSegmentArray)
PHYSICS_MANAGER_LINK(isPointInside)
PHYSICS_MANAGER_LINK(computeUnderwaterVolume)
PHYSICS_MANAGER_LINK(setup)
PHYSICS_MANAGER_LINK(addVelocity)
PHYSICS_MANAGER_LINK(applyImpulse)
PHYSICS_MANAGER_LINK(updateState)
PHYSICS_MANAGER_LINK(awake)
PHYSICS_MANAGER_LINK(setMode)
PHYSICS_MANAGER_LINK(dumpState)
PHYSICS_MANAGER_LINK(restoreState)
PHYSICS_MANAGER_LINK(correctBodyFromServer)
PHYSICS_MANAGER_LINK(setMassCenterOffset)
PHYSICS_MANAGER_LINK(inBlueZone)
PHYSICS_MANAGER_LINK(getEnableLogging)
PHYSICS_MANAGER_LINK(setEnableLogging)
PHYSICS_MANAGER_GETTER(forwardEnginePower)
PHYSICS_MANAGER_SETTER(setForwardEnginePower, forwardEnginePower)
PHYSICS_MANAGER_GETTER(nominalForwardEnginePower)
PHYSICS_MANAGER_SETTER(setNominalForwardEnginePower, nominalForwardEnginePower)
PHYSICS_MANAGER_GETTER(forwardDragCoef)
PHYSICS_MANAGER_SETTER(setForwardDragCoef, forwardDragCoef)
PHYSICS_MANAGER_GETTER(forwardEngineUpTime)
PHYSICS_MANAGER_SETTER(setForwardEngineUpTime, forwardEngineUpTime)
PHYSICS_MANAGER_GETTER(forwardEngineDownTime)
PHYSICS_MANAGER_SETTER(setForwardEngineDownTime, forwardEngineDownTime)
PHYSICS_MANAGER_GETTER(forwardEngineForsag)
PHYSICS_MANAGER_SETTER(setForwardEngineForsag, forwardEngineForsag)
PHYSICS_MANAGER_GETTER(forwardEngineForsagMaxSpeed)
PHYSICS_MANAGER_SETTER(setForwardEngineForsagMaxSpeed, forwardEngineForsagMaxSpeed)
PHYSICS_MANAGER_GETTER(backwardEnginePower)
PHYSICS_MANAGER_SETTER(setBackwardEnginePower, backwardEnginePower)
PHYSICS_MANAGER_GETTER(nominalBackwardEnginePower)
PHYSICS_MANAGER_SETTER(setNominalBackwardEnginePower, nominalBackwardEnginePower)
PHYSICS_MANAGER_GETTER(backwardDragCoef)
PHYSICS_MANAGER_SETTER(setBackwardDragCoef, backwardDragCoef)
PHYSICS_MANAGER_GETTER(backwardEngineUpTime)
PHYSICS_MANAGER_SETTER(setBackwardEngineUpTime, backwardEngineUpTime)
PHYSICS_MANAGER_GETTER(backwardEngineDownTime)
PHYSICS_MANAGER_SETTER(setBackwardEngineDownTime, backwardEngineDownTime)
PHYSICS_MANAGER_GETTER(backwardEngineForsag)
PHYSICS_MANAGER_SETTER(setBackwardEngineForsag, backwardEngineForsag)
PHYSICS_MANAGER_GETTER(backwardEngineForsagMaxSpeed)
PHYSICS_MANAGER_SETTER(setBackwardEngineForsagMaxSpeed, backwardEngineForsagMaxSpeed)
PHYSICS_MANAGER_GETTER(maxBuoyancySpeed)
PHYSICS_MANAGER_SETTER(setMaxBuoyancySpeed, maxBuoyancySpeed)
PHYSICS_MANAGER_GETTER(rudderPower)
PHYSICS_MANAGER_SETTER(setRudderPower, rudderPower)
PHYSICS_MANAGER_GETTER(rudderTime)
PHYSICS_MANAGER_SETTER(setRudderTime, rudderTime)
PHYSICS_MANAGER_GETTER(rudderTimeCoef)
PHYSICS_MANAGER_SETTER(setRudderTimeCoef, rudderTimeCoef)
PHYSICS_MANAGER_GETTER(angularDragCoef)
PHYSICS_MANAGER_SETTER(setAngularDragCoef, angularDragCoef)
PHYSICS_MANAGER_GETTER(angularDragCoefLin)
PHYSICS_MANAGER_SETTER(setAngularDragCoefLin, angularDragCoefLin)
PHYSICS_MANAGER_GETTER(maxRudderAngle)
PHYSICS_MANAGER_SETTER(setMaxRudderAngle, maxRudderAngle)
PHYSICS_MANAGER_GETTER(underwaterMaxRudderAngle)
PHYSICS_MANAGER_SETTER(setUnderwaterMaxRudderAngle, underwaterMaxRudderAngle)
PHYSICS_MANAGER_GETTER(rudderAngle)
PHYSICS_MANAGER_GETTER(buoyancyRudderTime)
PHYSICS_MANAGER_SETTER(setBuoyancyRudderTime, buoyancyRudderTime)
PHYSICS_MANAGER_GETTER(buoyancyRudderResetTime)
PHYSICS_MANAGER_SETTER(setBuoyancyRudderResetTime, buoyancyRudderResetTime)
PHYSICS_MANAGER_GETTER(currentBuoyancyRudder)
PHYSICS_MANAGER_GETTER(wingEffect1)
PHYSICS_MANAGER_SETTER(setWingEffect1, wingEffect1)
PHYSICS_MANAGER_GETTER(wingEffect2)
PHYSICS_MANAGER_SETTER(setWingEffect2, wingEffect2)
PHYSICS_MANAGER_GETTER(wingEffectAngle)
PHYSICS_MANAGER_SETTER(setWingEffectAngle, wingEffectAngle)
PHYSICS_MANAGER_GETTER(wingMinLinSpeed)
PHYSICS_MANAGER_SETTER(setWingMinLinSpeed, wingMinLinSpeed)
PHYSICS_MANAGER_GETTER(wingMaxLinSpeed)
PHYSICS_MANAGER_SETTER(setWingMaxLinSpeed, wingMaxLinSpeed)
PHYSICS_MANAGER_GETTER(baseBuoyancyAngle)
PHYSICS_MANAGER_SETTER(setBaseBuoyancyAngle, baseBuoyancyAngle)
PHYSICS_MANAGER_GETTER(sideDragCoef)
PHYSICS_MANAGER_SETTER(setSideDragCoef, sideDragCoef)
PHYSICS_MANAGER_GETTER(buoyancyWaterline)
PHYSICS_MANAGER_GETTER(rotLimitLinSpeed)
PHYSICS_MANAGER_SETTER(setRotLimitLinSpeed, rotLimitLinSpeed)
PHYSICS_MANAGER_GETTER(pushingMinLinSpeed)
PHYSICS_MANAGER_SETTER(setPushingMinLinSpeed, pushingMinLinSpeed)
PHYSICS_MANAGER_GETTER(pushingMaxLinSpeed)
PHYSICS_MANAGER_SETTER(setPushingMaxLinSpeed, pushingMaxLinSpeed)
PHYSICS_MANAGER_GETTER(pushingAmount)
PHYSICS_MANAGER_SETTER(setPushingAmount, pushingAmount)
PHYSICS_MANAGER_GETTER(pushingMinRudderAngle)
PHYSICS_MANAGER_SETTER(setPushingMinRudderAngle, pushingMinRudderAngle)
PHYSICS_MANAGER_GETTER(pushingMaxRudderAngle)
PHYSICS_MANAGER_SETTER(setPushingMaxRudderAngle, pushingMaxRudderAngle)
PHYSICS_MANAGER_GETTER(rollEffect)
PHYSICS_MANAGER_SETTER(setRollEffect, rollEffect)
PHYSICS_MANAGER_GETTER(underwaterRollEffect)
PHYSICS_MANAGER_SETTER(setUnderwaterRollEffect, underwaterRollEffect)
PHYSICS_MANAGER_GETTER(stability)
PHYSICS_MANAGER_SETTER(setStability, stability)
PHYSICS_MANAGER_GETTER(rollDiffToIgnore)
PHYSICS_MANAGER_SETTER(setRollDiffToIgnore, rollDiffToIgnore)
PHYSICS_MANAGER_LINK(linEnginePower)
PHYSICS_MANAGER_LINK(desiredLinEnginePower)
PHYSICS_MANAGER_LINK(engine)
PHYSICS_MANAGER_LINK(inZoneDuration)
PHYSICS_MANAGER_LINK(slowMod)
PHYSICS_MANAGER_LINK(angularVelocity)
PHYSICS_MANAGER_LINK(isShipBuoyancyLocked)
PHYSICS_MANAGER_LINK(setMovementControlBlocked)
PHYSICS_MANAGER_LINK(isMovementControlBlocked)
PHYSICS_MANAGER_LINK(setRudderAngle)
PHYSICS_MANAGER_LINK(setBuoyancyLevelLock)
PHYSICS_MANAGER_LINK(setDeepRudderAngle)
PHYSICS_MANAGER_LINK(setCruiseControl)
PHYSICS_MANAGER_LINK(setBuoyancy)
PHYSICS_MANAGER_LINK(setBuoyancyWaterline)
PHYSICS_MANAGER_LINK(setBuoyancyLock)
PHYSICS_MANAGER_LINK(farseerPhysics)
PHYSICS_MANAGER_LINK(addRollVelocity)
PHYSICS_MANAGER_LINK(setMapBorders)
PHYSICS_MANAGER_LINK(setInitialSpeed)
PHYSICS_MANAGER_LINK(computeMaxSpeed)
PHYSICS_MANAGER_LINK(forceBuoyancyStop)
PHYSICS_MANAGER_LINK(count)
PHYSICS_MANAGER_LINK(clear)
PHYSICS_MANAGER_LINK(isShip)
PHYSICS_MANAGER_LINK(setLogEnabled)

#undef PHYSICS_MANAGER_LINK
#undef PHYSICS_MANAGER_GETTER
#undef PHYSICS_MANAGER_SETTER

} // namespace

namespace CollisionResolutionType_Wrapper_Namespace {

// How contacts of a simulation are resolved; one way so far.
struct CollisionResolutionType_Py_Wrapper {
    static PyTypeObject s_type_;
    static constexpr std::array<std::pair<const char*, int32_t>, 1> entries{{{"DEFAULT", 0}}};
};

PyTypeObject CollisionResolutionType_Py_Wrapper::s_type_ = Script::makeType("PyWrapper_Enum_Class", sizeof(PyObject));

namespace {
const PyFacrotyMethodLinkEnum<CollisionResolutionType_Py_Wrapper> collisionResolutionTypeLink(
    "Quenlo", "CollisionResolutionType");
} // namespace

} // namespace CollisionResolutionType_Wrapper_Namespace

} // namespace Physics::pyPhysics
