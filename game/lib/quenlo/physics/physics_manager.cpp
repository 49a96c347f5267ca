#include "quenlo/physics/physics_manager.h"

#include <cstring>

#include "cstdmf/log.h"
#include "cstdmf/vector_math.h"
#include "quenlo/physics/contact_impulses.h"
#include "quenlo/physics/physics_params.h"
#include "quenlo/physics/physics_simulator.h"

namespace Physics {

namespace {

constexpr size_t kBodyDumpSize = 72;
constexpr size_t kShipDumpSize = 88;

uint32_t slotOf(uint64_t id)
{
    return uint32_t(id & 0xFFFFFF);
}

unsigned long long hex(uint64_t id)
{
    return static_cast<unsigned long long>(id);
}

void put(std::string& out, size_t offset, const void* value, size_t size)
{
    std::memcpy(out.data() + offset, value, size);
}

void put(std::string& out, size_t offset, const Vector3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    put(out, offset, f, sizeof f);
}

template <class T>
T get(std::string_view in, size_t offset)
{
    T value;
    std::memcpy(&value, in.data() + offset, sizeof value);
    return value;
}

Vector3 getVector(std::string_view in, size_t offset)
{
    return {get<float>(in, offset), get<float>(in, offset + 4), get<float>(in, offset + 8)};
}

} // namespace

PhysicsManager& PhysicsManager::instance()
{
    static PhysicsManager manager;
    return manager;
}

PhysicsManager::PhysicsManager()
{
    bodies_.reserve(128);
}

PhysicsManager::~PhysicsManager()
{
    waitForPendingSimulation();
    if (count() != 0)
        OV_LOGF(Logging::Level::Error, "",
                "PhysicsManager::~PhysicsManager - some physics objects presents in manager: %d.\n", int(count()));
}

uint32_t PhysicsManager::takeSlot()
{
    if (freeCount_ == 0) {
        bodies_.emplace_back();
        return uint32_t(bodies_.size() - 1);
    }
    if (freeSlot_ == -1) {
        for (size_t i = 0; i < bodies_.size(); ++i)
            if (!bodies_[i]) {
                freeSlot_ = int32_t(i);
                break;
            }
    }
    const uint32_t slot = uint32_t(freeSlot_);
    freeSlot_ = -1;
    --freeCount_;
    return slot;
}

uint64_t PhysicsManager::place(std::unique_ptr<BodyPhysics> body, uint64_t kind)
{
    waitForPendingSimulation();
    const uint32_t slot = takeSlot();
    const uint64_t id = ((idCounter_ << 26) + slot) | (kind << 24);
    ++idCounter_;
    body->id = id;
    bodies_[slot] = std::move(body);
    return id;
}

uint64_t PhysicsManager::createBodyPhysics()
{
    return place(std::make_unique<BodyPhysics>(), kPlainBodyKind);
}

uint64_t PhysicsManager::createShipPhysics()
{
    return place(std::make_unique<ShipPhysics>(), kShipKind);
}

void PhysicsManager::initBody(uint64_t id, const PhysicsSpacePtr& space, const CollisionModelPtr& model)
{
    BodyPhysics* body = isShipId(id) ? getShipPhysics(id) : getBodyPhysics(id);
    if (body)
        body->init(space, model);
}

BodyPhysics* PhysicsManager::getBodyPhysics(uint64_t id) const
{
    if (id >> 63) {
        OV_LOGF(Logging::Level::Error, "", "PhysicsManager::getPhysics - body physics not found\t[0x%llX]\n", hex(id));
        return nullptr;
    }
    const uint32_t slot = slotOf(id);
    if (slot >= bodies_.size()) {
        OV_LOGF(Logging::Level::Error, "", "PhysicsManager::getBodyPhysics index\t%d of %u\t[0x%llX]\n", int(slot),
                unsigned(bodies_.size()), hex(id));
        return nullptr;
    }
    return bodies_[slot].get();
}

ShipPhysics* PhysicsManager::getShipPhysics(uint64_t id) const
{
    BodyPhysics* body = isShipId(id) ? getBodyPhysics(id) : nullptr;
    if (!isShipId(id) || (body && !isShipId(body->id))) {
        OV_LOGF(Logging::Level::Error, "", "PhysicsManager::getPhysics - ship physics not found\t[0x%llX]\n", hex(id));
        return nullptr;
    }
    return static_cast<ShipPhysics*>(body);
}

bool PhysicsManager::deletePhysics(uint64_t id)
{
    const uint32_t slot = slotOf(id);
    if (slot < bodies_.size() && bodies_[slot]) {
        if (bodies_[slot]->id != id)
            return false;
        waitForPendingSimulation();
        // The body leaves the table before it is destroyed: what its script
        // references run on release sees a consistent table.
        const std::unique_ptr<BodyPhysics> body = std::move(bodies_[slot]);
        freeSlot_ = int32_t(slot);
        ++freeCount_;
        return true;
    }
    OV_LOGF(Logging::Level::Error, "", "PhysicsManager::deletePhysic - body physics not found\t[0x%llX]\n", hex(id));
    return false;
}

uint32_t PhysicsManager::count() const
{
    return uint32_t(bodies_.size()) - uint32_t(freeCount_);
}

void PhysicsManager::clear()
{
    waitForPendingSimulation();
    freeSlot_ = -1;
    freeCount_ = 0;
    // Emptied before the bodies go, keeping the table's room, for the same
    // reason as in deletePhysics.
    std::vector<std::unique_ptr<BodyPhysics>> bodies;
    bodies.reserve(bodies_.capacity());
    bodies.swap(bodies_);
}

void PhysicsManager::setup(uint64_t id, float mass, float elasticity, float friction)
{
    if (!(mass > 1.1920929e-7f)) {
        OV_LOGF(Logging::Level::Error, "", "invalid mass %f\n", double(mass));
        return;
    }
    if (BodyPhysics* body = getBodyPhysics(id))
        body->setup(mass, elasticity, friction, 0.f);
}

void PhysicsManager::callTerrainCollision(uint64_t id)
{
    BodyPhysics* body = getBodyPhysics(id);
    if (body && body->callbacks)
        body->callbacks->terrainCollision();
}

void PhysicsManager::callShipCollision(uint64_t id)
{
    BodyPhysics* body = getBodyPhysics(id);
    if (body && body->callbacks)
        body->callbacks->shipCollision();
}

void PhysicsManager::callShipCollisionWith(uint64_t id, uint64_t otherId, const Vector3& ownVelocity,
                                           const Vector3& otherVelocity, const std::vector<Vector3>& points,
                                           const std::vector<Vector3>& otherPoints)
{
    BodyPhysics* body = getBodyPhysics(id);
    if (!body || !body->callbacks)
        return;
    const BodyPhysics* other = getBodyPhysics(otherId);
    body->callbacks->shipCollisionWith(other ? other->callbacks.get() : nullptr, ownVelocity, otherVelocity, points,
                                       otherPoints);
}

std::string PhysicsManager::dumpState(uint64_t id) const
{
    const BodyPhysics* body = getBodyPhysics(id);
    if (!body)
        return {};
    const bool ship = isShipId(id);
    if (ship && !isShipId(body->id))
        return {};
    std::string out(ship ? kShipDumpSize : kBodyDumpSize, '\0');
    put(out, 0, &body->waterDamp, 4);
    put(out, 4, body->position);
    const float q[4] = {body->rotation.x, body->rotation.y, body->rotation.z, body->rotation.w};
    put(out, 16, q, sizeof q);
    put(out, 32, body->linearVelocity);
    put(out, 44, body->angularVelocity);
    put(out, 56, body->centreOfMass);
    if (ship) {
        const auto* s = static_cast<const ShipPhysics*>(body);
        put(out, 72, &s->ship.dumpReserved, 4);
        put(out, 76, &s->ship.holdEnginePower, 4);
        out[80] = char(s->approachFromBelow ? 1 : 0);
        out[81] = char(s->approachingTargetSpeed ? 1 : 0);
        put(out, 84, &s->ship.targetSpeed, 4);
    }
    return out;
}

PhysicsManager::RestoreResult PhysicsManager::restoreState(uint64_t id, std::string_view dump)
{
    const bool ship = isShipId(id);
    if (dump.size() != (ship ? kShipDumpSize : kBodyDumpSize))
        return RestoreResult::SizeMismatch;
    BodyPhysics* body = ship ? getShipPhysics(id) : getBodyPhysics(id);
    if (!body)
        return RestoreResult::NoBody;
    waitForPendingSimulation();
    body->waterDamp = get<float>(dump, 0);
    body->position = getVector(dump, 4);
    body->rotation = {get<float>(dump, 16), get<float>(dump, 20), get<float>(dump, 24), get<float>(dump, 28)};
    body->linearVelocity = getVector(dump, 32);
    body->angularVelocity = getVector(dump, 44);
    body->centreOfMass = getVector(dump, 56);
    if (ship) {
        auto* s = static_cast<ShipPhysics*>(body);
        s->ship.dumpReserved = get<float>(dump, 72);
        s->ship.holdEnginePower = get<float>(dump, 76);
        s->approachFromBelow = dump[80] != 0;
        s->approachingTargetSpeed = dump[81] != 0;
        s->ship.targetSpeed = get<float>(dump, 84);
    }
    integratePosition(*body, 0.f);
    return RestoreResult::Restored;
}

void PhysicsManager::copyShipState(uint64_t sourceId, uint64_t targetId)
{
    const ShipPhysics* from = getShipPhysics(sourceId);
    ShipPhysics* to = getShipPhysics(targetId);
    if (!from || !to || from == to)
        return;
    to->volume = from->volume;
    to->mass = from->mass;
    to->waterDamp = from->waterDamp;
    to->verticalVelocityChange = from->verticalVelocityChange;
    to->sleepTimer = from->sleepTimer;
    to->elasticity = from->elasticity;
    to->friction = from->friction;
    to->ship = from->ship;
    to->space = from->space;
    to->scale = from->scale;
    to->position = from->position;
    to->centreOfMass = from->centreOfMass;
    to->modelCentroid = from->modelCentroid;
    to->centreOfMassOffset = from->centreOfMassOffset;
    to->linearVelocity = from->linearVelocity;
    to->angularVelocity = from->angularVelocity;
    to->pseudoVelocity = from->pseudoVelocity;
    to->pseudoAngularVelocity = from->pseudoAngularVelocity;
    to->correctionOffset = from->correctionOffset;
    to->correctionVelocity = from->correctionVelocity;
    to->correctionRotation = from->correctionRotation;
    to->mode = from->mode;
    to->collisionModel = from->collisionModel;
    // The shapes are rebuilt from the same model and placement; the copy's
    // records point at its own world model.
    to->worldModel.setModel(from->collisionModel);
    to->worldModel.setTransform(from->worldMatrix);
    to->worldMatrix = from->worldMatrix;
    to->localInverseInertia = from->localInverseInertia;
    to->worldInverseInertia = from->worldInverseInertia;
    to->rotation = from->rotation;
    to->sleeping = from->sleeping;
    to->prevPosition = from->prevPosition;
    to->mapBorderMin = from->mapBorderMin;
    to->mapBorderMax = from->mapBorderMax;
    to->fullThrottle = from->fullThrottle;
    to->inBlueZone = from->inBlueZone;
    to->enableLogging = from->enableLogging;
    to->approachFromBelow = from->approachFromBelow;
    to->approachingTargetSpeed = from->approachingTargetSpeed;
    to->isShipBuoyancyLocked = from->isShipBuoyancyLocked;
}

std::optional<Vector3> PhysicsManager::farseerPhysics(uint64_t id, float time)
{
    if (!getShipPhysics(id))
        return std::nullopt;
    const uint64_t temporary = createShipPhysics();
    copyShipState(id, temporary);
    ShipPhysics* ship = getShipPhysics(temporary);
    simulateFixedSteps(time, {ship}, nullptr, resolveContact);
    const Vector3 result = ship->position * param(Param::WorldScale);
    deletePhysics(temporary);
    return result;
}

} // namespace Physics
