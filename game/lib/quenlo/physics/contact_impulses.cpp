#include "quenlo/physics/contact_impulses.h"

#include <algorithm>
#include <cmath>

#include "quenlo/physics/body_physics.h"
#include "quenlo/physics/contacts.h"
#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/physics_params.h"

namespace Physics {

using namespace internal;

namespace {

constexpr float kGravityFactor = 1.05f;
constexpr float kAllowedPenetration = 0.2f;
constexpr float kTiny = 0.00001f;

float clamp01(float x)
{
    return std::clamp(x, 0.f, 1.f);
}

float ramp(float x, float lo, float hi)
{
    if (lo == hi)
        return x > hi ? 1.f : 0.f;
    return clamp01((x - lo) / (hi - lo));
}

void add(BodyPhysics& body, const ContactImpulse& impulse, float scale, bool withBias)
{
    body.angularVelocity = body.angularVelocity + impulse.angular * scale;
    body.linearVelocity = body.linearVelocity + impulse.linear * scale;
    if (withBias) {
        body.pseudoAngularVelocity = body.pseudoAngularVelocity + impulse.biasAngular;
        body.pseudoVelocity = body.pseudoVelocity + impulse.biasLinear;
    }
}

float frictionCoefficient(const BodyPhysics* a, const BodyPhysics* b, const Vector3& n, const Vector3& rel,
                          const Vector3& direction)
{
    const float landscapeFriction = param(LandscapeParam::LandscapeFriction);
    if (b) {
        float mu = ((a ? a->friction : landscapeFriction) + b->friction) * 0.5f;
        const float slip = param(LandscapeParam::SlipFactor);
        if (slip > kTiny)
            mu *= clamp01(std::fabs(dot(n, normalise(rel))) / slip);
        return mu;
    }
    const float anisotropic = direction.y > 0.f ? param(LandscapeParam::LandscapeAnisotropicSlip)
                                                : param(LandscapeParam::LandscapeAnisotropicResistance);
    if ((n.x == 0.f && n.z == 0.f) || (rel.x == 0.f && rel.z == 0.f))
        return 0.f;
    const Vector3 nh = normalise(Vector3(n.x, 0, n.z));
    const Vector3 rh = normalise(Vector3(rel.x, 0, rel.z));
    const float x = 1.f - std::fabs(nh.z * rh.x - rh.z * nh.x);
    const float h = ramp(x, param(LandscapeParam::LandscapeAnisotropicMinAngle),
                         param(LandscapeParam::LandscapeAnisotropicMaxAngle));
    return clamp01(landscapeFriction + (anisotropic - landscapeFriction) * h);
}

} // namespace

ContactPointTerms computePointTerms(const BodyPhysics* body, const BodyPhysics* other, const CollisionContact& contact,
                                    const Vector3& d)
{
    ContactPointTerms terms;
    terms.elasticity = param(LandscapeParam::LandscapeElasticity);
    if (!body)
        return terms;
    const Vector3 r = contact.point - body->position;
    terms.pointVelocity = body->linearVelocity + cross(body->angularVelocity, r);
    terms.verticalChange = body->verticalVelocityChange;
    if (other && !bodiesInteract(body->mode, other->mode))
        return terms;
    terms.angularTerm = applyPoint(body->worldInverseInertia, cross(r, d));
    terms.crossTerm = cross(terms.angularTerm, r);
    terms.inverseMass = 1.f / body->mass;
    terms.elasticity = body->elasticity;
    return terms;
}

bool computeImpulse(const BodyPhysics* a, const BodyPhysics* b, const CollisionContact& contact, const Vector3& d,
                    float depth, float biasRate, float gravityFactor, ContactImpulse& outA, ContactImpulse& outB,
                    Vector3* relativeVelocity)
{
    ContactPointTerms pa = computePointTerms(a, b, contact, d);
    ContactPointTerms pb = computePointTerms(b, a, contact, d);
    if (pa.inverseMass == 0.f && pb.inverseMass == 0.f)
        return false;
    const Vector3 rel = pa.pointVelocity - pb.pointVelocity;
    const float vn = dot(rel, d);
    float e = pa.elasticity * pb.elasticity;
    const float g = (pa.verticalChange - pb.verticalChange) * gravityFactor * d.y;
    if (std::fabs(g) > kTiny) {
        // No bounce for an approach this step's own acceleration made, and
        // less turning for a resting contact.
        e *= clamp01((vn - g) / g);
        const float s = clamp01(0.5f * vn / g);
        const float s2 = s * s;
        for (ContactPointTerms* t : {&pa, &pb}) {
            t->angularTerm = t->angularTerm * s2;
            t->crossTerm = t->crossTerm * s2;
        }
    }
    const float k = pa.inverseMass + pb.inverseMass + dot(d, pa.crossTerm + pb.crossTerm);
    const float j = (-g - (1.f + e) * (vn - g)) / k;
    const float jb = clamp01(depth - kAllowedPenetration) * biasRate / k;
    if (a) {
        outA.angular = pa.angularTerm * j;
        outA.linear = d * (j * pa.inverseMass);
        outA.biasAngular = pa.angularTerm * jb;
        outA.biasLinear = d * (jb * pa.inverseMass);
    }
    if (b) {
        outB.angular = pb.angularTerm * -j;
        outB.linear = d * (-j * pb.inverseMass);
        outB.biasAngular = pb.angularTerm * -jb;
        outB.biasLinear = d * (-jb * pb.inverseMass);
    }
    if (relativeVelocity)
        *relativeVelocity = rel;
    return j + jb > kTiny;
}

bool applyNormalImpulse(BodyPhysics* a, BodyPhysics* b, const CollisionContact& contact, float biasRate,
                        Vector3& relativeVelocity)
{
    ContactImpulse ia;
    ContactImpulse ib;
    if (!computeImpulse(a, b, contact, contact.normal, contact.depth, biasRate, kGravityFactor, ia, ib,
                        &relativeVelocity))
        return false;
    if (a)
        add(*a, ia, 1.f, true);
    if (b)
        add(*b, ib, 1.f, true);
    return true;
}

void applyFrictionImpulse(BodyPhysics* a, BodyPhysics* b, const CollisionContact& contact, const Vector3& rel)
{
    const Vector3& n = contact.normal;
    const Vector3 t = cross(cross(rel, n), n);
    const float len = length(t);
    if (len <= kTiny)
        return;
    const Vector3 direction = divide(t, len);
    ContactImpulse ia;
    ContactImpulse ib;
    if (!computeImpulse(a, b, contact, direction, 0.f, 0.f, 0.f, ia, ib, nullptr))
        return;
    const float mu = frictionCoefficient(a, b, n, rel, direction);
    if (mu == 0.f)
        return;
    if (a)
        add(*a, ia, mu, false);
    if (b)
        add(*b, ib, mu, false);
}

void resolveContact(float dt, const CollisionContact& contact, BodyPhysics* a, BodyPhysics* b)
{
    Vector3 rel;
    if (applyNormalImpulse(a, b, contact, 0.3f / dt, rel))
        applyFrictionImpulse(a, b, contact, rel);
}

} // namespace Physics
