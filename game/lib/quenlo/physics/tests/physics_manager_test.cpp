#include "quenlo/physics/physics_manager.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cstdmf/tests/scoped_capture.h"
#include "quenlo/physics/physics_params.h"
#include "quenlo/physics/physics_simulator.h"
#include "scoped_params.h"
#include "test_models.h"

namespace {

using namespace PhysicsTest;
using Logging::testing::ScopedCapture;
using Physics::PhysicsManager;

TEST(PhysicsManagerTest, IdsSlotsAndGenerations)
{
    PhysicsManager manager;
    const uint64_t plain = manager.createBodyPhysics();
    const uint64_t ship = manager.createShipPhysics();
    EXPECT_EQ(plain, 0x5000000u);
    EXPECT_EQ(ship, 0xB000001u);
    const uint64_t third = manager.createBodyPhysics();
    const uint64_t fourth = manager.createBodyPhysics();
    EXPECT_EQ(manager.count(), 4u);

    ScopedCapture capture;
    EXPECT_TRUE(manager.deletePhysics(ship));
    EXPECT_TRUE(manager.deletePhysics(third));
    const uint64_t a = manager.createBodyPhysics();
    const uint64_t b = manager.createBodyPhysics();
    EXPECT_EQ(a & 0xFFFFFF, 2u);
    EXPECT_EQ(b & 0xFFFFFF, 1u);
    EXPECT_GT(a >> 26, fourth >> 26);

    // The stale id finds the new body by slot but is refused by delete.
    EXPECT_EQ(manager.getBodyPhysics(third), manager.getBodyPhysics(a));
    EXPECT_FALSE(manager.deletePhysics(third));
    EXPECT_TRUE(capture.records().empty());

    EXPECT_FALSE(manager.deletePhysics(4 | (1u << 24)));
    EXPECT_FALSE(manager.getBodyPhysics(uint64_t(1) << 63));
    EXPECT_FALSE(manager.getBodyPhysics(9 | (1u << 24)));
    EXPECT_FALSE(manager.getShipPhysics(plain));
    // A plain body that took over a ship's slot is no ship.
    EXPECT_FALSE(manager.getShipPhysics(ship));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].text, "PhysicsManager::deletePhysic - body physics not found\t[0x1000004]\n");
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[1].text, "PhysicsManager::getPhysics - body physics not found\t[0x8000000000000000]\n");
    EXPECT_EQ(records[2].text, "PhysicsManager::getBodyPhysics index\t9 of 4\t[0x1000009]\n");
    EXPECT_EQ(records[3].text, "PhysicsManager::getPhysics - ship physics not found\t[0x5000000]\n");
    EXPECT_EQ(records[4].text, "PhysicsManager::getPhysics - ship physics not found\t[0xB000001]\n");

    manager.clear();
    EXPECT_EQ(manager.count(), 0u);
    const uint64_t after = manager.createShipPhysics();
    EXPECT_EQ(after & 0xFFFFFF, 0u);
    EXPECT_GT(after >> 26, b >> 26);
    EXPECT_TRUE(manager.getShipPhysics(after));
    manager.clear();
}

TEST(PhysicsManagerTest, DestructionReportsBodiesLeft)
{
    ScopedCapture capture;
    {
        PhysicsManager manager;
        manager.createBodyPhysics();
        manager.createShipPhysics();
    }
    const auto found = capture.matching("some physics objects");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "PhysicsManager::~PhysicsManager - some physics objects presents in manager: 2.\n");
}

struct Recorder : Physics::BodyCallbacks {
    explicit Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void terrainCollision() override { log.push_back(name + " terrain"); }
    void shipCollision() override { log.push_back(name + " ship"); }
    void shipCollisionWith(const BodyCallbacks* other, const Vector3&, const Vector3&,
                           const std::vector<Vector3>& points, const std::vector<Vector3>&) override
    {
        const auto* from = static_cast<const Recorder*>(other);
        log.push_back(name + " with " + (from ? from->name : "none") + " " + std::to_string(points.size()));
    }
    std::vector<std::string>& log;
    std::string name;
};

TEST(PhysicsManagerTest, CallbacksReachTheAttachedBodiesOnly)
{
    PhysicsManager manager;
    std::vector<std::string> log;
    const uint64_t a = manager.createShipPhysics();
    const uint64_t b = manager.createShipPhysics();
    const uint64_t c = manager.createBodyPhysics();
    manager.getBodyPhysics(a)->callbacks = std::make_unique<Recorder>(log, "a");
    manager.getBodyPhysics(b)->callbacks = std::make_unique<Recorder>(log, "b");
    manager.callShipCollisionWith(a, b, {}, {}, {Vector3{1, 2, 3}}, {Vector3{1, 2, 3}});
    manager.callShipCollisionWith(b, c, {}, {}, {}, {});
    manager.callTerrainCollision(c);
    manager.callShipCollision(a);
    EXPECT_EQ(log, (std::vector<std::string>{"a with b 1", "b with none 0", "a ship"}));
    manager.clear();
}

class DumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_ = manager_.createShipPhysics();
        body_ = manager_.createBodyPhysics();
        manager_.initBody(ship_, nullptr, model({cubeAt(-0.5f, -0.5f, -0.5f)}));
        manager_.initBody(body_, nullptr, model({cubeAt(-0.5f, -0.5f, -0.5f)}));
        manager_.getBodyPhysics(body_)->setup(500, 0, 0, 0);
        manager_.getShipPhysics(ship_)->setup(1e6f, 0, 0, 0);
    }
    void TearDown() override { manager_.clear(); }

    PhysicsManager manager_;
    uint64_t ship_ = 0;
    uint64_t body_ = 0;
};

TEST_F(DumpTest, RestoreGivesBackEveryField)
{
    Physics::ShipPhysics& s = *manager_.getShipPhysics(ship_);
    s.waterDamp = 0.7f;
    s.position = {1.5f, -0.25f, 3.f};
    s.rotation = Quaternion(0, 0.6f, 0, 0.8f);
    s.linearVelocity = {0.1f, 0.2f, 0.3f};
    s.angularVelocity = {0.01f, 0.02f, 0.03f};
    s.centreOfMass = {0, 0.125f, 0};
    s.ship.dumpReserved = 4.f;
    s.ship.holdEnginePower = 0.5f;
    s.approachFromBelow = true;
    s.ship.targetSpeed = 12.f;
    // As a ship's step leaves it: awake, so the restore's sleep test keeps
    // the velocities.
    s.sleepTimer = 1.f;
    const std::string dump = manager_.dumpState(ship_);
    ASSERT_EQ(dump.size(), 88u);
    EXPECT_EQ(dump.substr(68, 4), std::string(4, '\0'));
    EXPECT_EQ(dump.substr(82, 2), std::string(2, '\0'));
    EXPECT_EQ(dump[80], 1);
    EXPECT_EQ(dump[81], 0);

    s.position = {};
    s.rotation = {};
    s.linearVelocity = s.angularVelocity = {};
    s.ship.targetSpeed = 0.f;
    s.approachFromBelow = false;
    ASSERT_EQ(manager_.restoreState(ship_, dump), PhysicsManager::RestoreResult::Restored);
    EXPECT_EQ(manager_.dumpState(ship_), dump);
    // The placement follows the restored position.
    EXPECT_FLOAT_EQ(s.worldMatrix.m[3][0], 1.5f);

    const std::string plain = manager_.dumpState(body_);
    EXPECT_EQ(plain.size(), 72u);
    EXPECT_EQ(manager_.restoreState(body_, dump), PhysicsManager::RestoreResult::SizeMismatch);
    EXPECT_EQ(manager_.restoreState(ship_, plain), PhysicsManager::RestoreResult::SizeMismatch);
    EXPECT_EQ(manager_.dumpState(ship_), dump);
    EXPECT_EQ(manager_.dumpState(body_), plain);
}

TEST_F(DumpTest, LookAheadMovesACopy)
{
    Physics::ShipPhysics& s = *manager_.getShipPhysics(ship_);
    s.ship.forwardDragCoef = 1e4f;
    s.linearVelocity = {0, 0, 10};
    ScopedParams params;
    params.set(Physics::Param::WorldScale, 2.f);
    Physics::setSimulationRemainder(0.f);
    const uint32_t before = manager_.count();
    const auto ahead = manager_.farseerPhysics(ship_, 0.5f);
    ASSERT_TRUE(ahead);
    EXPECT_EQ(manager_.count(), before);
    EXPECT_EQ(s.position.z, 0.f);
    // 20 sub-steps of a coasting ship, doubled by the world scale.
    float v = 10.f, z = 0.f;
    for (int i = 0; i < 20; ++i) {
        v = v / (1.f + 1e4f * v * 0.025f / 1e6f);
        z += v * 0.025f;
    }
    EXPECT_NEAR(ahead->z, 2.f * z, 1e-4f);

    ScopedCapture capture;
    EXPECT_FALSE(manager_.farseerPhysics(body_, 1.f));
    EXPECT_EQ(capture.matching("ship physics not found").size(), 1u);
}

} // namespace
