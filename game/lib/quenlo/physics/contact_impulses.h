#pragma once

#include "cstdmf/vector3.h"

namespace Physics {

class BodyPhysics;
struct CollisionContact;

// A body's view of a contact point along a direction; an absent body, or
// one that does not respond to the other, acts as the immovable landscape.
struct ContactPointTerms {
    Vector3 pointVelocity;
    Vector3 angularTerm;
    Vector3 crossTerm;
    float inverseMass = 0.f;
    float elasticity = 0.f;
    float verticalChange = 0.f;
};

// The velocity changes one contact gives one body.
struct ContactImpulse {
    Vector3 angular;
    Vector3 linear;
    Vector3 biasAngular;
    Vector3 biasLinear;
};

// The simulator's contact callback: a normal impulse with restitution and
// positional bias, then friction from the velocity measured before it.
// Either body may be null (the landscape).
void resolveContact(float dt, const CollisionContact& contact, BodyPhysics* a, BodyPhysics* b);

bool applyNormalImpulse(BodyPhysics* a, BodyPhysics* b, const CollisionContact& contact, float biasRate,
                        Vector3& relativeVelocity);
void applyFrictionImpulse(BodyPhysics* a, BodyPhysics* b, const CollisionContact& contact,
                          const Vector3& relativeVelocity);
bool computeImpulse(const BodyPhysics* a, const BodyPhysics* b, const CollisionContact& contact,
                    const Vector3& direction, float depth, float biasRate, float gravityFactor, ContactImpulse& outA,
                    ContactImpulse& outB, Vector3* relativeVelocity);
ContactPointTerms computePointTerms(const BodyPhysics* body, const BodyPhysics* other, const CollisionContact& contact,
                                    const Vector3& direction);

} // namespace Physics
