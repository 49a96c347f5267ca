#include "quenlo/physics/pyPhysics/py_ship.h"

#include <cmath>
#include <type_traits>

#include "cstdmf/vector_math.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/pyPhysics/internal/none.h"

namespace Physics::pyPhysics::PyPhysicsManager {

namespace {

// Runs `work` on the ship of the id; None when there is none. `work`
// returns a value for the script or nothing (None).
template <class Work>
PyObject* onShip(BodyID id, Work work)
{
    ShipPhysics* ship = findShip(id);
    if (ship == nullptr) {
        return none();
    }
    if constexpr (std::is_void_v<decltype(work(*ship))>) {
        work(*ship);
        return none();
    } else {
        return Script::getData(work(*ship));
    }
}

} // namespace

ShipPhysics* findShip(BodyID id)
{
    return PhysicsManager::instance().getShipPhysics(id.value);
}

PyObject* inBlueZone(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.inBlueZone; });
}

PyObject* getEnableLogging(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.enableLogging; });
}

PyObject* setEnableLogging(BodyID id, bool on)
{
    return onShip(id, [on](ShipPhysics& ship) { ship.enableLogging = on; });
}

PyObject* linEnginePower(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.ship.linEnginePower; });
}

PyObject* desiredLinEnginePower(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.ship.desiredLinEnginePower; });
}

PyObject* engine(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.ship.engine; });
}

PyObject* inZoneDuration(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.ship.inZoneDuration; });
}

PyObject* slowMod(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.ship.slowMod; });
}

PyObject* angularVelocity(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.angularVelocity; });
}

PyObject* isShipBuoyancyLocked(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.isShipBuoyancyLocked; });
}

PyObject* setMovementControlBlocked(BodyID id, bool blocked)
{
    return onShip(id, [blocked](ShipPhysics& ship) { ship.setMovementControlBlocked(blocked); });
}

PyObject* isMovementControlBlocked(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { return ship.movementControlBlocked; });
}

PyObject* setRudderAngle(BodyID id, float value)
{
    return onShip(id, [value](ShipPhysics& ship) {
        ship.setRudderAngle(value);
        return ship.ship.rudderTarget;
    });
}

PyObject* setBuoyancyLevelLock(BodyID id, float highest, float lowest)
{
    return onShip(id, [=](ShipPhysics& ship) { ship.setBuoyancyLevelLock(highest, lowest); });
}

PyObject* setDeepRudderAngle(BodyID id, float value)
{
    return onShip(id, [value](ShipPhysics& ship) {
        ship.setDeepRudderAngle(value);
        return value < -1.f ? -1.f : std::fmin(value, 1.f);
    });
}

PyObject* setCruiseControl(BodyID id, float level)
{
    return onShip(id, [level](ShipPhysics& ship) { ship.setCruiseControl(level); });
}

PyObject* setBuoyancy(BodyID id, float waterline, float pitch, float roll)
{
    return onShip(id, [=](ShipPhysics& ship) { ship.setBuoyancy(waterline, pitch, roll); });
}

PyObject* setBuoyancyWaterline(BodyID id, float waterline)
{
    return onShip(id, [waterline](ShipPhysics& ship) { ship.setBuoyancyWaterline(waterline); });
}

PyObject* setBuoyancyLock(BodyID id, bool locked)
{
    return onShip(id, [locked](ShipPhysics& ship) { ship.setBuoyancyLock(locked); });
}

PyObject* farseerPhysics(BodyID id, float time)
{
    const std::optional<Vector3> position = PhysicsManager::instance().farseerPhysics(id.value, time);
    if (!position) {
        return none();
    }
    return Py_BuildValue("(N)", Script::getData(*position));
}

PyObject* addRollVelocity(BodyID id, float amount)
{
    return onShip(id, [amount](ShipPhysics& ship) { ship.addRollVelocity(amount); });
}

PyObject* setMapBorders(BodyID id, Vector3 minimum, Vector3 maximum)
{
    return onShip(id, [&](ShipPhysics& ship) { ship.setMapBorders(minimum, maximum); });
}

PyObject* setInitialSpeed(BodyID id, float fraction)
{
    return onShip(id, [fraction](ShipPhysics& ship) { ship.setInitialSpeed(fraction); });
}

PyObject* computeMaxSpeed(BodyID id, float power, float drag)
{
    findShip(id);
    return Script::getData(std::sqrt(power / drag));
}

PyObject* forceBuoyancyStop(BodyID id)
{
    return onShip(id, [](ShipPhysics& ship) { ship.forceBuoyancyStop(); });
}

} // namespace Physics::pyPhysics::PyPhysicsManager
