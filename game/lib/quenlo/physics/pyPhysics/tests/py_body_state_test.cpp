#include <gtest/gtest.h>

#include "physics_script_fixture.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

class BodyStateScript : public PhysicsScriptFixture {};

TEST_F(BodyStateScript, DumpBytesAndRoundTrip)
{
    const uint64_t id = makeCube("body");
    Physics::BodyPhysics& body = *manager().getBodyPhysics(id);
    body.waterDamp = 0.8f;
    body.position = {1, 2, 3};
    body.rotation = {0, 0, 0, 1};
    EXPECT_EQ(eval("len(PhysicsManager.dumpState(body))"), "72");
    EXPECT_EQ(eval("PhysicsManager.dumpState(body)[:16].encode('hex')"), "'cdcc4c3f0000803f0000004000004040'");
    EXPECT_EQ(eval("PhysicsManager.dumpState(body)[28:32].encode('hex')"), "'0000803f'");
    EXPECT_EQ(eval("PhysicsManager.dumpState(body)[68:72].encode('hex')"), "'00000000'");

    body.linearVelocity = {0.1f, -0.2f, 0.3f};
    body.angularVelocity = {1e-7f, 2, 3};
    body.centreOfMass = {0.25f, 0, 0};
    ASSERT_EQ(run("saved = PhysicsManager.dumpState(body)"), "");
    body.position = {9, 9, 9};
    body.linearVelocity = {};
    body.waterDamp = 0.f;
    ASSERT_EQ(run("PhysicsManager.restoreState(body, saved)"), "");
    EXPECT_EQ(eval("PhysicsManager.dumpState(body) == saved"), "True");
    EXPECT_EQ(body.position.x, 1.f);
    EXPECT_EQ(body.worldMatrix.m[3][1], 2.f);

    const uint64_t shipId = makeCube("ship", true);
    EXPECT_EQ(eval("len(PhysicsManager.dumpState(ship))"), "88");
    manager().getShipPhysics(shipId)->ship.targetSpeed = 20.f;
    EXPECT_EQ(eval("PhysicsManager.dumpState(ship)[84:88].encode('hex')"), "'0000a041'");
    EXPECT_EQ(eval("PhysicsManager.dumpState(ship)[82:84].encode('hex')"), "'0000'");
    ASSERT_EQ(run("shipSaved = PhysicsManager.dumpState(ship)"), "");
    manager().getShipPhysics(shipId)->ship.targetSpeed = 0.f;
    ASSERT_EQ(run("PhysicsManager.restoreState(ship, shipSaved)"), "");
    EXPECT_EQ(manager().getShipPhysics(shipId)->ship.targetSpeed, 20.f);
}

TEST_F(BodyStateScript, RestoreRefusesWrongDumps)
{
    makeCube("body");
    makeCube("ship", true);
    ASSERT_EQ(run("bodyDump = PhysicsManager.dumpState(body)\nshipDump = PhysicsManager.dumpState(ship)"), "");
    for (const char* call :
         {"PhysicsManager.restoreState(ship, bodyDump)", "PhysicsManager.restoreState(body, shipDump)"}) {
        std::string error;
        const auto lines = errorLines(call, &error);
        ASSERT_EQ(lines.size(), 2u) << call;
        EXPECT_EQ(lines[0], "restoreState raised a python exception which will not be handled.\n");
        EXPECT_EQ(lines[1], "ValueError: invalid dump (size mismatch)\n");
    }
    EXPECT_EQ(eval("PhysicsManager.restoreState(body, u'x' * 72)"),
              "TypeError: () argument 2 must be set to a ScriptString object. Got unicode type instead.");
}

TEST_F(BodyStateScript, ServerCorrection)
{
    const uint64_t id = makeCube("body");
    makeCube("ship", true);
    Physics::BodyPhysics& body = *manager().getBodyPhysics(id);
    body.position = {1, 0, 0};
    ASSERT_EQ(run("import struct\n"
                  "server = struct.pack('<f3f4f3f3f3f4x', 0.8, 4, 0, 0, 0, 0.6, 0, 0.8, 0, 0, 0, 0, 0, 0, 0, 0, 0)\n"
                  "PhysicsManager.correctBodyFromServer(body, server)"),
              "");
    EXPECT_EQ(body.correctionOffset.x, 3.f);
    EXPECT_EQ(body.correctionRotation.y, 0.6f);
    ASSERT_EQ(run("PhysicsManager.correctBodyFromServer(body, None)"), "");
    EXPECT_EQ(body.correctionRotation.w, 0.f);
    EXPECT_EQ(body.correctionOffset.x, 3.f);

    for (const auto& [state, message] :
         {std::pair{"PhysicsManager.dumpState(ship)", "ValueError: invalid dump (size mismatch)\n"},
          std::pair{"5", "TypeError: invalid argument, must be string\n"}}) {
        std::string error;
        const auto lines = errorLines(std::string("PhysicsManager.correctBodyFromServer(body, ") + state + ")", &error);
        EXPECT_EQ(error, "SystemError: error return without exception set");
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "correctBodyFromServer raised a python exception which will not be handled.\n", message}));
    }
    EXPECT_EQ(run("PhysicsManager.correctBodyFromServer(body, PhysicsManager.dumpState(ship)[:72])"), "");
}

TEST_F(BodyStateScript, UpdateStateDerivesVelocities)
{
    const uint64_t id = makeCube("body");
    ASSERT_EQ(run("m = Math.Matrix()\nm.setTranslate((1, 0, 0))\nPhysicsManager.updateState(body, 0.5, m)"), "");
    EXPECT_EQ(eval("tuple(PhysicsManager.linearVelocity(body))"), "(2.0, 0.0, 0.0)");
    EXPECT_EQ(manager().getBodyPhysics(id)->angularVelocity.y, 0.f);

    // No time to divide by: placed, velocities kept.
    for (const char* time : {"0", "-1", "float('nan')", "float('inf')"}) {
        ASSERT_EQ(run(std::string("m.setTranslate((5, 0, 0))\nPhysicsManager.updateState(body, ") + time + ", m)"), "");
        EXPECT_EQ(manager().getBodyPhysics(id)->position.x, 5.f) << time;
        EXPECT_EQ(eval("tuple(PhysicsManager.linearVelocity(body))"), "(2.0, 0.0, 0.0)") << time;
        ASSERT_EQ(run("m.setTranslate((1, 0, 0))\nPhysicsManager.setWorldMatrix(body, m)"), "");
    }

    ASSERT_EQ(run("r = Math.Matrix()\nr.setRotateY(0.1)\nPhysicsManager.setWorldMatrix(body, Math.Matrix())\n"
                  "PhysicsManager.updateState(body, 0.5, r)"),
              "");
    EXPECT_NEAR(manager().getBodyPhysics(id)->angularVelocity.y, 0.2f, 1e-4f);
}

} // namespace
} // namespace PhysicsScriptTest
