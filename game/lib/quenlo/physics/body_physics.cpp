#include "quenlo/physics/body_physics.h"

#include <cmath>

#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/physics_params.h"

namespace Physics {

using namespace internal;

namespace {

constexpr bool kInteracts[4][4] = {
    {true, true, true, true},
    {false, false, false, false},
    {false, false, false, false},
    {false, false, true, true},
};

float cube(float x)
{
    return x * x * x;
}

Matrix scaledBy(const Matrix& m, float s)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            r.m[i][k] = m.m[i][k] * s;
    return r;
}

Matrix transposed3(const Matrix& m)
{
    Matrix r = m;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            r.m[i][k] = m.m[k][i];
    return r;
}

// The rotation of m's upper 3x3 part with the row lengths divided out.
Quaternion rotationOf(const Matrix& m)
{
    Matrix unit = m;
    for (int i = 0; i < 3; ++i) {
        const float len = length(m.axis(i));
        if (len > 0.f)
            for (int k = 0; k < 3; ++k)
                unit.m[i][k] = m.m[i][k] / len;
    }
    return Quaternion::fromMatrix(unit).normalised();
}

} // namespace

bool bodiesInteract(BodyMode self, BodyMode other)
{
    const auto a = static_cast<uint32_t>(self);
    const auto b = static_cast<uint32_t>(other);
    return a < 4 && b < 4 && kInteracts[a][b];
}

BodyPhysics::BodyPhysics()
{
    worldModel.body = this;
    resetState();
}

void BodyPhysics::resetState()
{
    volume = mass = waterDamp = verticalVelocityChange = elasticity = friction = 0.f;
    scale = {1, 1, 1};
    position = centreOfMass = modelCentroid = centreOfMassOffset = Vector3();
    linearVelocity = angularVelocity = pseudoVelocity = pseudoAngularVelocity = Vector3();
    correctionOffset = correctionVelocity = Vector3();
    correctionRotation = {0, 0, 0, 0};
    worldMatrix = Matrix::identity();
    sleeping = false;
    sleepTimer = param(Param::AsleepEpsilon) * 5.f;
}

void BodyPhysics::init(const PhysicsSpacePtr& newSpace, const CollisionModelPtr& model)
{
    collisionModel = model;
    worldModel.setModel(model);
    worldModel.body = this;
    space = newSpace;

    position = Vector3();
    rotation = {0, 0, 0, 0};
    pseudoVelocity = pseudoAngularVelocity = Vector3();
    mode = BodyMode::Dynamic;
    mass = 1.f;
    waterDamp = param(Param::WaterDamp);
    elasticity = friction = 0.f;
    scale = {1, 1, 1};
    localInverseInertia = worldInverseInertia = Matrix::identity();
    centreOfMassOffset = Vector3();

    volume = (model ? model->volume(&centreOfMass) : 0.f) / cube(param(Param::WorldScale));
    modelCentroid = centreOfMass;
    centreOfMass = centreOfMass + centreOfMassOffset;

    correctionOffset = correctionVelocity = Vector3();
    correctionRotation = {0, 0, 0, 0};
}

void BodyPhysics::setup(float newMass, float newElasticity, float newFriction, float newVolume)
{
    mass = newMass;
    elasticity = newElasticity;
    friction = newFriction;
    if (!(newVolume > kFloatEpsilon)) {
        const float modelVolume = collisionModel ? collisionModel->volume() : 0.f;
        newVolume = scale.x * scale.y * scale.z * (modelVolume / cube(param(Param::WorldScale)));
    }
    volume = newVolume;
    computeMassProperties();
    worldInverseInertia = localInverseInertia;
}

void BodyPhysics::computeMassProperties()
{
    if (!collisionModel)
        return;
    const float worldScale = param(Param::WorldScale);
    const Matrix tensor = collisionModel->inertiaTensor(divide(scale, worldScale), centreOfMassOffset);
    localInverseInertia = scaledBy(tensor, param(Param::InertiaTensorMultiplier) * mass / volume);
    localInverseInertia.m[3][3] = 1.f;
    // A singular tensor stays as it is.
    localInverseInertia.invert(localInverseInertia);
}

void BodyPhysics::setWorldMatrix(const Matrix& m)
{
    worldMatrix = m;
    worldModel.setTransform(m);

    const Vector3 newScale{length(m.axis(0)), length(m.axis(1)), length(m.axis(2))};
    const Vector3 change = newScale - scale;
    if (lengthSquared(change) > 1e-5f) {
        volume *= (newScale.y / scale.y) * (newScale.x / scale.x) * (newScale.z / scale.z);
        scale = newScale;
        computeMassProperties();
    }
    position = divide(applyPoint(m, centreOfMass), param(Param::WorldScale));
    rotation = rotationOf(m);
    const Matrix r = rotation.toMatrix();
    worldInverseInertia = transposed3(r) * localInverseInertia * r;
}

void BodyPhysics::applyImpulse(const Vector3& impulse, const Vector3& point)
{
    const float worldScale = param(Param::WorldScale);
    const Vector3 j = divide(impulse, worldScale);
    const Vector3 p = divide(point, worldScale);
    const float magnitude = length(j);
    if (!(magnitude > 1e-5f))
        return;
    const Vector3 n = divide(j, magnitude);
    const Vector3 r = p - position;
    const Vector3 w = applyPoint(worldInverseInertia, cross(r, n));
    const float k = 1.f / mass + dot(n, cross(w, r));
    const float scaled = magnitude * (1.f / mass) / k;
    angularVelocity = angularVelocity + w * scaled;
    linearVelocity = linearVelocity + n * (scaled / mass);
}

void BodyPhysics::step(float dt)
{
    if (!sleeping) {
        const float y0 = linearVelocity.y;
        float underwater;
        Vector3 centre;
        if (worldModel.underwaterVolume(underwater, centre)) {
            const float worldScale = param(Param::WorldScale);
            const float lift =
                (underwater / cube(worldScale)) * param(Param::WaterDensity) * param(Param::Gravity) * dt * worldScale;
            applyImpulse({0, lift, 0}, centre);
        }
        linearVelocity.y -= (mass * param(Param::Gravity) / mass) * dt;
        verticalVelocityChange = linearVelocity.y - y0;
    }
    applyDamping(dt);
    applyServerCorrection(dt);
}

void BodyPhysics::applyDamping(float dt)
{
    if (sleeping)
        return;
    const float minY = worldModel.boundingBox().min.y;
    const float maxY = worldModel.boundingBox().max.y;
    float submerged = minY / (minY - maxY);
    submerged = std::isnan(submerged) ? 0.f : std::fmin(std::fmax(submerged, 0.f), 1.f);
    const float dry = 1.f - submerged;
    linearVelocity = linearVelocity * std::pow((param(Param::AirDamp) - waterDamp) * dry + waterDamp, dt);
    const float waterRotate = param(Param::WaterRotateDamp);
    angularVelocity = angularVelocity * std::pow((param(Param::AirRotateDamp) - waterRotate) * dry + waterRotate, dt);
}

void BodyPhysics::applyServerCorrection(float dt)
{
    if (correctionRotation.dot(correctionRotation) > 0.f)
        rotation =
            Quaternion::slerp(rotation, correctionRotation, dt * param(Param::ServerPhysicsCorrectionStrengthAngular));
    if (lengthSquared(correctionOffset) <= 1e-5f && lengthSquared(correctionVelocity) <= 1e-5f)
        return;
    const float linear = param(Param::ServerPhysicsCorrectionStrengthLinear);
    const Vector3 pull{linear * correctionOffset.x,
                       param(Param::ServerPhysicsCorrectionStrengthLinearY) * correctionOffset.y,
                       linear * correctionOffset.z};
    correctionVelocity = correctionVelocity + pull * dt;
    position = position + correctionVelocity * dt;
    correctionOffset = correctionOffset - correctionVelocity * dt;
    correctionVelocity = correctionVelocity * std::pow(param(Param::OffsetDamp), dt);
}

} // namespace Physics
