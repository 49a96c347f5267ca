#pragma once

// What the physics script types read of the world above them: the spaces by
// id, the named collision models and visual bounds of script models, and the
// sea around the ship motions motors. The module that owns
// both (the client's space map and script models) installs an
// implementation at start-up and takes it back at shutdown; until then no
// space id is valid and no object is a model.

#include <Python.h>

#include <cstdint>
#include <string_view>

#include "quenlo/physics/collision_model.h"
#include "quenlo/physics/physics_space.h"
#include "quenlo/physics/ship_motions_motor.h"

namespace Physics::pyPhysics {

class WorldSources {
public:
    virtual ~WorldSources() = default;
    // The space of the id; null when the id names none.
    virtual PhysicsSpacePtr findSpace(int32_t spaceId) const = 0;
    // Whether the object is a script model (of any subtype).
    virtual bool isModel(PyObject* object) const = 0;
    // The first collision model of that name in the model's list; null when
    // it has none.
    virtual CollisionModelPtr collisionModel(PyObject* model, std::string_view name) const = 0;
    // What a ship motions motor reads of the model (its visual bounds and
    // whether it shows), valid while the model lives.
    virtual const MotorModel* motorModel(PyObject* model) const = 0;
    // The sea and the camera space around the motors; null when there is
    // no sea.
    virtual MotorSurroundings* motorSurroundings() const = 0;
};

// Installs the sources (null removes them). Main thread.
void setWorldSources(const WorldSources* sources);
const WorldSources* worldSources();

} // namespace Physics::pyPhysics
