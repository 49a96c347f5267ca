#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cstdmf/matrix.h"
#include "cstdmf/quaternion.h"
#include "cstdmf/vector3.h"
#include "quenlo/physics/collision_model.h"
#include "quenlo/physics/physics_space.h"
#include "quenlo/physics/world_collision_model.h"

namespace Physics {

enum class BodyMode : int32_t { Dynamic = 0, Kinematic = 1, Semidynamic = 2, AdvancedSemidynamic = 3 };

// Whether a body of the first mode responds to one of the second; a pair
// is tested for contacts when either direction is set.
bool bodiesInteract(BodyMode self, BodyMode other);

// What the scripts attach to a body: its two collision callbacks and its
// owner (handed to the other ship's callback). Called on the main thread
// after a simulation; an implementation reports and clears its own errors,
// so one failing callback never stops the others.
class BodyCallbacks {
public:
    virtual ~BodyCallbacks() = default;
    virtual void terrainCollision() = 0;
    virtual void shipCollision() = 0;
    // `other` is the other body's attachment, null when it has none.
    virtual void shipCollisionWith(const BodyCallbacks* other, const Vector3& ownVelocity, const Vector3& otherVelocity,
                                   const std::vector<Vector3>& points, const std::vector<Vector3>& otherPoints) = 0;
};

// A rigid body that floats: a collision model placed by the embedded world
// collision model, with mass, volume, inertia, velocities, a sleep state and
// a blend towards the server's position and rotation. Lengths, volumes and
// velocities are in physics units (world units over WorldScale).
class BodyPhysics {
public:
    BodyPhysics();
    virtual ~BodyPhysics() = default;
    BodyPhysics(const BodyPhysics&) = delete;
    BodyPhysics& operator=(const BodyPhysics&) = delete;

    virtual void init(const PhysicsSpacePtr& space, const CollisionModelPtr& model);
    // A volume at or below float epsilon takes the model's, scaled.
    virtual void setup(float mass, float elasticity, float friction, float volume);
    // Buoyancy, gravity, damping and server correction for one sub-step.
    virtual void step(float dt);

    void resetState();
    void setWorldMatrix(const Matrix& m);
    void computeMassProperties();
    // Impulse and point in world units; scaled so that the point's velocity
    // along the impulse changes as if it acted at the centre of mass.
    void applyImpulse(const Vector3& impulse, const Vector3& point);
    void applyDamping(float dt);
    void applyServerCorrection(float dt);

    BodyMode mode = BodyMode::Dynamic;
    CollisionModelPtr collisionModel;
    WorldCollisionModel worldModel;
    bool sleeping = false;
    PhysicsSpacePtr space;
    float volume = 0.f;
    float mass = 0.f;
    float waterDamp = 0.f;
    float verticalVelocityChange = 0.f;
    float sleepTimer = 0.f;
    float elasticity = 0.f;
    float friction = 0.f;
    Vector3 scale{1, 1, 1};
    Vector3 position;
    Vector3 centreOfMass;
    Vector3 modelCentroid;
    Vector3 centreOfMassOffset;
    Vector3 linearVelocity;
    Vector3 angularVelocity;
    Vector3 pseudoVelocity;
    Vector3 pseudoAngularVelocity;
    Matrix worldMatrix = Matrix::identity();
    Matrix localInverseInertia;
    Matrix worldInverseInertia;
    Quaternion rotation{0, 0, 0, 0};
    Vector3 correctionOffset;
    Vector3 correctionVelocity;
    Quaternion correctionRotation{0, 0, 0, 0};
    uint64_t id = 0;
    std::unique_ptr<BodyCallbacks> callbacks;
};

} // namespace Physics
