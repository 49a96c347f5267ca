#include "quenlo/physics/physics_simulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cstdmf/task_system.h"
#include "cstdmf/tests/scoped_capture.h"
#include "quenlo/physics/contact_impulses.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/physics_params.h"
#include "scoped_params.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Logging::testing::ScopedCapture;
using Physics::BodyMode;
using Physics::Param;
using Physics::PhysicsManager;
using Physics::PhysicsSimulator;

Physics::CollisionModelPtr centredCube()
{
    static const Physics::CollisionModelPtr cube = model({cubeAt(-0.5f, -0.5f, -0.5f)});
    return cube;
}

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { Physics::setSimulationRemainder(0.f); }
    void TearDown() override
    {
        manager_.clear();
        Physics::setSimulationRemainder(0.f);
    }

    uint64_t ship(float x, float y, float z)
    {
        const uint64_t id = manager_.createShipPhysics();
        manager_.initBody(id, nullptr, centredCube());
        Physics::ShipPhysics* s = manager_.getShipPhysics(id);
        s->setup(1e6f, 0, 0, 0);
        s->setWorldMatrix(translation(x, y, z));
        return id;
    }

    uint64_t body(float x, float y, float z, float mass = 500.f)
    {
        const uint64_t id = manager_.createBodyPhysics();
        manager_.initBody(id, nullptr, centredCube());
        Physics::BodyPhysics* b = manager_.getBodyPhysics(id);
        b->setup(mass, 0, 0, 0);
        b->setWorldMatrix(translation(x, y, z));
        return id;
    }

    PhysicsManager manager_;
};

TEST_F(SimulatorTest, SubStepsAndTheCarriedRemainder)
{
    const struct {
        float dt, remainderIn;
        uint32_t steps;
        float remainderOut;
    } cases[] = {
        {0.6f, 0.f, 20, 0.f},         {0.03f, 0.f, 1, 0.005f},
        {1.f / 60, 0.f, 0, 1.f / 60}, {1.f / 60, 1.f / 60, 1, 1.f / 30 - 0.025f},
        {-1.f, 0.01f, 0, 0.01f},
    };
    for (const auto& c : cases) {
        Physics::setSimulationRemainder(c.remainderIn);
        EXPECT_EQ(Physics::simulateFixedSteps(c.dt, {}, nullptr, Physics::resolveContact), c.steps) << c.dt;
        EXPECT_NEAR(Physics::simulationRemainder(), c.remainderOut, 1e-7f) << c.dt;
    }

    ScopedParams params;
    for (const auto& [key, value] : {std::pair{Param::FrameRate, 0.f},
                                     {Param::TimeScale, -1.f},
                                     {Param::TimeScale, NAN},
                                     {Param::FrameRate, INFINITY}}) {
        ScopedParams one;
        one.set(key, value);
        Physics::setSimulationRemainder(0.01f);
        EXPECT_EQ(Physics::simulateFixedSteps(0.5f, {}, nullptr, Physics::resolveContact), 0u);
        EXPECT_EQ(Physics::simulationRemainder(), 0.f);
    }
    params.set(Param::TimeScale, 1e6f);
    EXPECT_EQ(Physics::simulateFixedSteps(0.5f, {}, nullptr, Physics::resolveContact), Physics::kMaxSubSteps);
}

TEST_F(SimulatorTest, PrepareSkipsBadIdsAndFailsOnMissingBodies)
{
    const uint64_t plain = body(0, 10, 0);
    PhysicsSimulator simulator(manager_);
    ScopedCapture capture;
    EXPECT_TRUE(simulator.prepare({plain, (uint64_t(2) << 24) | 5}));
    EXPECT_EQ(simulator.bodies().size(), 1u);
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "PhysicsSimulationInfo::prepare(): invalid physics id [2000005]\n");
    EXPECT_EQ(records[0].level, Logging::Level::Info);
    EXPECT_EQ(records[0].category, "Other");

    const uint64_t stale = plain;
    manager_.deletePhysics(plain);
    const uint64_t replacement = body(0, 10, 0);
    EXPECT_TRUE(simulator.prepare({stale}));
    EXPECT_TRUE(simulator.bodies().empty());
    EXPECT_EQ(capture.matching("different physics id").size(), 1u);
    EXPECT_FALSE(simulator.simulate(0.1f, {replacement, 40 | (1u << 24)}));
}

TEST_F(SimulatorTest, KinematicBodiesStayPut)
{
    const uint64_t id = ship(0, 0, 0);
    Physics::ShipPhysics* s = manager_.getShipPhysics(id);
    s->mode = BodyMode::Kinematic;
    s->linearVelocity = {0, 0, 5};
    PhysicsSimulator simulator(manager_);
    ASSERT_TRUE(simulator.simulate(0.5f, {id}));
    simulator.apply();
    EXPECT_EQ(s->position.z, 0.f);
    EXPECT_EQ(s->linearVelocity.z, 5.f);
}

TEST_F(SimulatorTest, ContactRecordsByKind)
{
    const uint64_t a = ship(0, 0, 0);
    const uint64_t b = ship(0.9f, 0, 0);
    const uint64_t c = body(0, 0, 0.9f);
    Physics::PhysicsSimulationResults results;
    std::vector<Physics::BodyPhysics*> ships{manager_.getBodyPhysics(a), manager_.getBodyPhysics(b)};

    ships[1]->mode = BodyMode::Kinematic;
    ASSERT_GT(Physics::findContacts(ships, &results), 0u);
    ASSERT_EQ(results.shipContacts.size(), 1u);
    EXPECT_EQ(results.shipContacts[0].ownId, a);
    EXPECT_EQ(results.shipContacts[0].otherId, b);
    EXPECT_EQ(results.shipContacts[0].points.size(), results.shipContacts[0].otherPoints.size());

    results.clear();
    ships[0]->mode = BodyMode::Kinematic;
    ships[1]->mode = BodyMode::Dynamic;
    Physics::findContacts(ships, &results);
    ASSERT_EQ(results.shipContacts.size(), 2u);
    EXPECT_EQ(results.shipContacts[1].ownId, b);
    EXPECT_EQ(results.shipContacts[1].points, results.shipContacts[0].otherPoints);

    results.clear();
    ships[0]->mode = BodyMode::Dynamic;
    Physics::findContacts({manager_.getBodyPhysics(c), manager_.getBodyPhysics(a)}, &results);
    EXPECT_EQ(results.shipTerrainIds, std::vector<uint64_t>{a});
    EXPECT_EQ(results.bodyShipIds, std::vector<uint64_t>{c});
    EXPECT_TRUE(results.shipContacts.empty());
    EXPECT_TRUE(results.bodyTerrainIds.empty());
}

struct Counter : Physics::BodyCallbacks {
    explicit Counter(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void terrainCollision() override { log.push_back(name + " terrain"); }
    void shipCollision() override { log.push_back(name + " ship"); }
    void shipCollisionWith(const BodyCallbacks*, const Vector3&, const Vector3&, const std::vector<Vector3>&,
                           const std::vector<Vector3>&) override
    {
        log.push_back(name + " with");
    }
    std::vector<std::string>& log;
    std::string name;
};

TEST_F(SimulatorTest, ApplyDispatchesInOrderAndResets)
{
    const uint64_t a = ship(0, 0, 0);
    const uint64_t b = ship(0.9f, 0, 0);
    const uint64_t c = body(0, 0, 0.9f);
    std::vector<std::string> log;
    for (const auto& [id, name] : {std::pair{a, "a"}, {b, "b"}, {c, "c"}})
        manager_.getBodyPhysics(id)->callbacks = std::make_unique<Counter>(log, name);
    PhysicsSimulator simulator(manager_);
    ASSERT_TRUE(simulator.simulate(0.025f, {a, b, c}));
    simulator.apply();
    // The ships touch each other, and each touches the cube.
    EXPECT_EQ(log, (std::vector<std::string>{"a with", "b with", "c ship", "c ship", "a terrain", "b terrain"}));
    EXPECT_TRUE(simulator.bodies().empty());
    log.clear();
    simulator.apply();
    EXPECT_TRUE(log.empty());
}

TEST_F(SimulatorTest, CoastingShipFollowsTheDragLaw)
{
    const uint64_t id = ship(0, 0, 0);
    Physics::ShipPhysics* s = manager_.getShipPhysics(id);
    s->ship.forwardDragCoef = s->ship.backwardDragCoef = 1e4f;
    s->linearVelocity = {0, 0, 10};
    PhysicsSimulator simulator(manager_);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(simulator.simulate(0.5f, {id}));
        simulator.apply();
    }
    // 1/v(n) = 1/v(0) + n k dt / m; figures re-derived by
    // tests/goldens/derive_goldens.py.
    EXPECT_FLOAT_EQ(s->linearVelocity.z, 9.0909071f);
    EXPECT_FLOAT_EQ(s->position.z, 9.5196648f);
}

TEST_F(SimulatorTest, PlainBodyFallsAndCubeFloatsHalfUnder)
{
    const uint64_t falling = body(0, 100, 0);
    PhysicsSimulator simulator(manager_);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(simulator.simulate(0.5f, {falling}));
        simulator.apply();
    }
    const Physics::BodyPhysics* b = manager_.getBodyPhysics(falling);
    EXPECT_FLOAT_EQ(b->linearVelocity.y, -9.7091255f);
    // Figures re-derived by tests/goldens/derive_goldens.py.
    EXPECT_FLOAT_EQ(100.f - b->position.y, 4.992233f);

    ScopedParams params;
    params.set(Param::AsleepEpsilon, 0.f);
    // Released a quarter unit above where it floats; the water damps the
    // bobbing by about e^-0.06 a second.
    const uint64_t cube = body(0, 0.25f, 0);
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(simulator.simulate(0.5f, {cube}));
        simulator.apply();
    }
    EXPECT_NEAR(manager_.getBodyPhysics(cube)->worldModel.boundingBox().min.y, -0.5f, 0.01f);
}

// Two ships in contact and a cube dropped on one of them.
std::vector<std::string> runScene(PhysicsManager& manager, bool onWorker)
{
    if (onWorker)
        Concurrency::initTaskManager(4, 2);
    Physics::setSimulationRemainder(0.f);
    std::vector<uint64_t> ids;
    for (int i = 0; i < 2; ++i) {
        const uint64_t id = manager.createShipPhysics();
        manager.initBody(id, nullptr, centredCube());
        auto* s = manager.getShipPhysics(id);
        s->setup(1e6f, 0.2f, 0.3f, 0);
        s->setWorldMatrix(translation(0.9f * float(i), 0, 0));
        s->ship.forwardDragCoef = 1e4f;
        s->linearVelocity = {0.5f, 0, 3.f * float(i)};
        ids.push_back(id);
    }
    const uint64_t cube = manager.createBodyPhysics();
    manager.initBody(cube, nullptr, centredCube());
    manager.getBodyPhysics(cube)->setup(500, 0.3f, 0.5f, 0);
    manager.getBodyPhysics(cube)->setWorldMatrix(translation(0.2f, 1.5f, 0.1f));
    ids.push_back(cube);

    PhysicsSimulator simulator(manager);
    for (int frame = 0; frame < 30; ++frame) {
        EXPECT_TRUE(simulator.simulate(1.f / 30, ids));
        simulator.apply();
    }
    std::vector<std::string> dumps;
    for (uint64_t id : ids)
        dumps.push_back(manager.dumpState(id));
    manager.clear();
    if (onWorker)
        Concurrency::finiTaskManager();
    return dumps;
}

TEST_F(SimulatorTest, WorkerAndCallingThreadGiveTheSameBits)
{
    ScopedCapture quiet;
    const auto worker = runScene(manager_, true);
    const auto inline_ = runScene(manager_, false);
    EXPECT_EQ(worker, inline_);
}

TEST_F(SimulatorTest, TableChangesWaitForAPendingRun)
{
    ScopedCapture quiet;
    Concurrency::initTaskManager(4, 2);
    std::vector<uint64_t> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(ship(float(i) * 0.9f, 0, 0));
    {
        PhysicsSimulator simulator(manager_);
        ASSERT_TRUE(simulator.simulate(0.5f, ids));
        ASSERT_TRUE(simulator.simulate(0.5f, ids));
        simulator.apply();
        ASSERT_TRUE(simulator.simulate(0.5f, ids));
        EXPECT_TRUE(manager_.farseerPhysics(ids[0], 0.5f));
        ASSERT_TRUE(simulator.simulate(0.5f, ids));
        manager_.createBodyPhysics();
        ASSERT_TRUE(simulator.simulate(0.5f, {ids[0]}));
        EXPECT_TRUE(manager_.deletePhysics(ids[7]));
        ASSERT_TRUE(simulator.simulate(0.5f, {ids[0]}));
        manager_.clear();
        simulator.apply();
        ids = {ship(0, 0, 0)};
        ASSERT_TRUE(simulator.simulate(0.5f, ids));
        // Dropped while it runs.
    }
    Concurrency::finiTaskManager();
}

} // namespace
