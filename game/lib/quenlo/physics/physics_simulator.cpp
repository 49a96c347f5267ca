#include "quenlo/physics/physics_simulator.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "cstdmf/log.h"
#include "cstdmf/task_system.h"
#include "quenlo/physics/chunk_utils.h"
#include "quenlo/physics/contact_impulses.h"
#include "quenlo/physics/internal/vector_ops.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/physics_params.h"
#include "quenlo/physics/ship_physics.h"
#include "quenlo/physics/world_collision_model.h"

namespace Physics {

using namespace internal;

namespace {

// The loop's scratch, one set for the process: one loop runs at a time.
CollisionContact g_contacts[kContactCapacity];
CollisionContact* g_sorted[kContactCapacity];
float g_remainder = 0.f;

std::mutex g_pendingMutex;
Concurrency::TaskHandle g_pendingJob;
bool g_jobPending = false;

bool boxesOverlap(const BoundingBox& a, const BoundingBox& b)
{
    return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y && a.max.z >= b.min.z &&
           b.max.z >= a.min.z;
}

uint32_t collideModels(WorldCollisionModel& a, WorldCollisionModel& b, uint32_t total)
{
    uint32_t written = 0;
    for (size_t i = 0; i < a.activeCount(); ++i)
        for (size_t j = 0; j < b.activeCount(); ++j)
            written += collide(a.shapes()[i], b.shapes()[j], g_contacts + total + written,
                               kContactCapacity - (total + written));
    return written;
}

BodyPhysics* bodyOf(const WorldConvexShape* shape)
{
    return shape && shape->worldModel ? shape->worldModel->body : nullptr;
}

bool positiveFinite(float v)
{
    return v > 0.f && std::isfinite(v);
}

} // namespace

void PhysicsSimulationResults::clear()
{
    bodyTerrainIds.clear();
    shipTerrainIds.clear();
    bodyShipIds.clear();
    shipContacts.clear();
}

float simulationRemainder()
{
    return g_remainder;
}

void setSimulationRemainder(float remainder)
{
    g_remainder = remainder;
}

const CollisionContact* lastContacts()
{
    return g_contacts;
}

void waitForPendingSimulation()
{
    std::lock_guard lock(g_pendingMutex);
    if (!g_jobPending)
        return;
    g_pendingJob.wait();
    g_jobPending = false;
}

void addContacts(BodyPhysics* a, BodyPhysics* b, const CollisionContact* contacts, uint32_t count,
                 PhysicsSimulationResults& results)
{
    const bool shipA = isShipId(a->id);
    const bool shipB = b && isShipId(b->id);
    if (shipA && shipB) {
        std::vector<Vector3> points, otherPoints;
        points.reserve(count);
        otherPoints.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            points.push_back(contacts[i].point);
            otherPoints.push_back(contacts[i].point + contacts[i].normal * contacts[i].depth);
        }
        results.shipContacts.push_back({a->id, b->id, a->linearVelocity, b->linearVelocity, points, otherPoints});
        if (b->mode != BodyMode::Kinematic)
            results.shipContacts.push_back(
                {b->id, a->id, b->linearVelocity, a->linearVelocity, std::move(otherPoints), std::move(points)});
    } else if (shipA) {
        results.shipTerrainIds.push_back(a->id);
        if (b)
            results.bodyShipIds.push_back(b->id);
    } else if (shipB) {
        results.shipTerrainIds.push_back(b->id);
        results.bodyShipIds.push_back(a->id);
    } else if (!b) {
        results.bodyTerrainIds.push_back(a->id);
    }
}

uint32_t findContacts(const std::vector<BodyPhysics*>& bodies, PhysicsSimulationResults* results)
{
    const bool obstaclesOn = std::fabs(param(Param::CollideLandscapeObstacles)) > kFloatEpsilon;
    const bool terrainOn = param(Param::CollideLandscapeTerrain) > 0.f;
    uint32_t total = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyPhysics* a = bodies[i];
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            BodyPhysics* b = bodies[j];
            if (a->sleeping && b->sleeping)
                continue;
            if (!bodiesInteract(a->mode, b->mode) && !bodiesInteract(b->mode, a->mode))
                continue;
            if (!boxesOverlap(a->worldModel.boundingBox(), b->worldModel.boundingBox()))
                continue;
            const uint32_t written = collideModels(a->worldModel, b->worldModel, total);
            if (written && results)
                addContacts(a, b, g_contacts + total, written, *results);
            total += written;
        }

        if (!(obstaclesOn || terrainOn) || a->mode == BodyMode::Kinematic || a->sleeping || !a->space)
            continue;
        ChunkUtils::FixedObstacleCollector found;
        const BoundingBox& box = a->worldModel.boundingBox();
        ChunkUtils::findObstacles(box, *a->space, found);
        uint32_t fromObstacles = 0;
        for (uint32_t k = 0; k < found.count; ++k) {
            ChunkObstacle* obstacle = found.obstacles[k];
            uint32_t written = 0;
            if (obstaclesOn && obstacle->kind() == ChunkObstacle::Kind::Collision) {
                auto* collision = static_cast<ChunkCollisionObstacle*>(obstacle);
                if (boxesOverlap(collision->worldBox(), box))
                    written = collideModels(a->worldModel, collision->worldModel(), total);
            } else if (terrainOn && obstacle->kind() == ChunkObstacle::Kind::Terrain) {
                auto* terrain = static_cast<ChunkTerrainObstacle*>(obstacle);
                written = a->worldModel.collideTerrain(terrain->heightMap(), terrain->origin(), g_contacts + total,
                                                       kContactCapacity - total);
            }
            total += written;
            fromObstacles += written;
        }
        if (fromObstacles && results)
            addContacts(a, nullptr, nullptr, 0, *results);
    }

    const float worldScale = param(Param::WorldScale);
    for (uint32_t k = 0; k < total; ++k) {
        g_contacts[k].point = divide(g_contacts[k].point, worldScale);
        g_contacts[k].depth = g_contacts[k].depth / worldScale;
    }
    return total;
}

void updateSleep(BodyPhysics& body)
{
    const float epsilon = param(Param::AsleepEpsilon);
    const float e = lengthSquared(body.linearVelocity) + lengthSquared(body.angularVelocity);
    if (body.sleeping) {
        if (e > 5.f * epsilon) {
            body.sleeping = false;
            body.sleepTimer = 5.f * epsilon;
        }
        return;
    }
    body.sleepTimer = std::clamp(0.96f * body.sleepTimer + 0.04000002f * e, 0.f, 20.f * epsilon);
    if (body.sleepTimer < epsilon) {
        body.sleeping = true;
        body.sleepTimer = 0.f;
        body.linearVelocity = body.angularVelocity = Vector3();
    }
}

void integratePosition(BodyPhysics& body, float dt)
{
    updateSleep(body);
    if (!body.sleeping) {
        const Vector3 v = body.linearVelocity + body.pseudoVelocity;
        const Vector3 w = body.angularVelocity + body.pseudoAngularVelocity;
        const float angularSpeed = length(w);
        if (angularSpeed > 1e-5f) {
            const float half = angularSpeed * dt * 0.5f;
            const Vector3 axis = divide(w, angularSpeed) * std::sin(half);
            body.rotation = body.rotation.then({axis.x, axis.y, axis.z, std::cos(half)}).normalised();
        }
        body.position = body.position + v * dt;

        const Matrix r = body.rotation.toMatrix();
        Matrix m = r;
        for (int row = 0; row < 3; ++row) {
            const float s = row == 0 ? body.scale.x : (row == 1 ? body.scale.y : body.scale.z);
            for (int col = 0; col < 3; ++col)
                m.m[row][col] = r.m[row][col] * s;
        }
        // A model point p lands at rotate((p - centre) * scale) + position.
        const Vector3 shift = applyVector(m, body.centreOfMass);
        const Vector3 world = body.position * param(Param::WorldScale);
        m.m[3][0] = world.x - shift.x;
        m.m[3][1] = world.y - shift.y;
        m.m[3][2] = world.z - shift.z;
        body.worldMatrix = m;
        body.worldModel.setTransform(m);

        Matrix transposed = r;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                transposed.m[row][col] = r.m[col][row];
        // Row vectors: R x L x R^T in the column convention.
        body.worldInverseInertia = transposed * body.localInverseInertia * r;
    }
    body.pseudoVelocity = body.pseudoAngularVelocity = Vector3();
    body.verticalVelocityChange = 0.f;
}

uint32_t simulateFixedSteps(float dt, const std::vector<BodyPhysics*>& bodies, PhysicsSimulationResults* results,
                            ContactCallback callback)
{
    const float rate = param(Param::FrameRate);
    const float timeScale = param(Param::TimeScale);
    if (!positiveFinite(rate) || !positiveFinite(timeScale)) {
        g_remainder = 0.f;
        return 0;
    }
    const float t = std::clamp(dt, 0.f, 0.5f) + g_remainder;
    const float h = 1.f / rate;
    const float steps = std::trunc(t * rate * timeScale);
    const uint32_t n = steps > float(kMaxSubSteps) ? kMaxSubSteps : (steps > 0.f ? uint32_t(steps) : 0u);
    g_remainder = steps > float(kMaxSubSteps) ? 0.f : t - float(n) * h / timeScale;

    uint32_t c = 0;
    for (uint32_t step = 0; step < n; ++step) {
        c = findContacts(bodies, results);
        for (BodyPhysics* body : bodies)
            if (body->mode != BodyMode::Kinematic)
                body->step(h);
        for (uint32_t k = 0; k < c; ++k)
            g_sorted[k] = &g_contacts[k];
        std::sort(g_sorted, g_sorted + c,
                  [](const CollisionContact* x, const CollisionContact* y) { return x->depth > y->depth; });
        const float wake = 5.f * param(Param::AsleepEpsilon);
        for (uint32_t k = 0; k < c; ++k) {
            const CollisionContact& contact = *g_sorted[k];
            BodyPhysics* a = bodyOf(contact.shapeA);
            BodyPhysics* b = bodyOf(contact.shapeB);
            for (BodyPhysics* body : {a, b})
                if (body && body->sleeping) {
                    body->sleeping = false;
                    body->sleepTimer = wake;
                }
            callback(h, contact, a, b);
        }
        for (BodyPhysics* body : bodies)
            if (body->mode != BodyMode::Kinematic)
                integratePosition(*body, h);
    }

    const float debug = param(Param::DrawDebug);
    if (debug > 0.1f && debug < 2.1f) {
        const float worldScale = param(Param::WorldScale);
        for (uint32_t k = 0; k < c; ++k) {
            g_contacts[k].point = g_contacts[k].point * worldScale;
            g_contacts[k].depth = g_contacts[k].depth * worldScale;
        }
    }
    return n;
}

PhysicsSimulator::PhysicsSimulator() : PhysicsSimulator(PhysicsManager::instance()) {}

PhysicsSimulator::PhysicsSimulator(PhysicsManager& manager) : manager_(manager) {}

PhysicsSimulator::~PhysicsSimulator()
{
    if (jobPending_)
        waitForPendingSimulation();
}

void PhysicsSimulator::reset()
{
    dt_ = 0.f;
    bodies_.clear();
    shipIds_.clear();
    results_.clear();
    contactCallback_ = nullptr;
}

bool PhysicsSimulator::prepare(const std::vector<uint64_t>& ids)
{
    reset();
    contactCallback_ = resolveContact;
    for (uint64_t id : ids) {
        if (!(id & (uint64_t(1) << 24))) {
            OV_LOGF(Logging::Level::Info, "Other", "PhysicsSimulationInfo::prepare(): invalid physics id [%llX]\n",
                    static_cast<unsigned long long>(id));
            continue;
        }
        BodyPhysics* body = manager_.getBodyPhysics(id);
        if (!body)
            return false;
        if (body->id != id) {
            OV_LOGF(Logging::Level::Info, "Other",
                    "PhysicsSimulationInfo::prepare(): different physics id [%llX] != [%llX]\n",
                    static_cast<unsigned long long>(id), static_cast<unsigned long long>(body->id));
            continue;
        }
        bodies_.push_back(body);
        if (isShipId(id))
            shipIds_.push_back(id);
    }
    return true;
}

void PhysicsSimulator::runJob(const Concurrency::TaskContext* context)
{
    auto* self = static_cast<PhysicsSimulator*>(context->argument);
    simulateFixedSteps(self->dt_, self->bodies_, &self->results_, self->contactCallback_);
}

bool PhysicsSimulator::simulate(float dt, const std::vector<uint64_t>& ids)
{
    waitForPendingSimulation();
    jobPending_ = false;
    if (!prepare(ids))
        return false;
    dt_ = dt;
    if (!Concurrency::taskManagerInitialised.load()) {
        simulateFixedSteps(dt_, bodies_, &results_, contactCallback_);
        return true;
    }
    std::lock_guard lock(g_pendingMutex);
    g_pendingJob = Concurrency::scheduleTask(runJob, this, Concurrency::kImmediateQueue, true);
    g_jobPending = true;
    jobPending_ = true;
    return true;
}

void PhysicsSimulator::apply()
{
    if (jobPending_) {
        waitForPendingSimulation();
        jobPending_ = false;
    }
    dispatchCallbacks();
    applyResults(dt_, shipIds_);
    reset();
}

void PhysicsSimulator::dispatchCallbacks()
{
    for (const ShipContactRecord& r : results_.shipContacts)
        manager_.callShipCollisionWith(r.ownId, r.otherId, r.ownVelocity, r.otherVelocity, r.points, r.otherPoints);
    for (uint64_t id : results_.bodyShipIds)
        manager_.callShipCollision(id);
    for (uint64_t id : results_.shipTerrainIds)
        manager_.callTerrainCollision(id);
    for (uint64_t id : results_.bodyTerrainIds)
        manager_.callTerrainCollision(id);
}

void PhysicsSimulator::applyResults(float dt, const std::vector<uint64_t>& shipIds)
{
    for (uint64_t id : shipIds) {
        ShipPhysics* ship = manager_.getShipPhysics(id);
        if (ship && ship->mode == BodyMode::Dynamic)
            ship->updateMapBorderZone(dt);
    }
}

} // namespace Physics
