#pragma once

// Bodies made natively for the script tests: a fresh table per test, bodies
// placed in a fake space with models built from blobs, and the log lines
// and printed errors of a script snippet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cstdmf/tests/app_log_capture.h"
#include "pyscript/tests/script_harness.h"
#include "quenlo/physics/physics_manager.h"
#include "quenlo/physics/tests/fake_space.h"
#include "quenlo/physics/tests/test_models.h"

namespace PhysicsScriptTest {

class PhysicsScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager().clear();
        ASSERT_EQ(ScriptHarness::run("import PhysicsManager, Quenlo, Math"), "");
    }
    void TearDown() override { manager().clear(); }

    static Physics::PhysicsManager& manager() { return Physics::PhysicsManager::instance(); }

    // A body (or ship) placed with the identity matrix with the given shapes, its id
    // bound to `name` in __main__.
    uint64_t makeBody(const std::string& name, bool ship, const std::vector<PhysicsTest::ShapeSpec>& shapes)
    {
        const uint64_t id = ship ? manager().createShipPhysics() : manager().createBodyPhysics();
        manager().initBody(id, Physics::PhysicsSpacePtr(new PhysicsTest::FakeSpace), PhysicsTest::model(shapes));
        manager().getBodyPhysics(id)->setWorldMatrix(Matrix::identity());
        EXPECT_EQ(ScriptHarness::run(name + " = " + std::to_string(id)), "");
        return id;
    }
    // The cube of half size 1 around the origin.
    uint64_t makeCube(const std::string& name, bool ship = false)
    {
        return makeBody(name, ship, {PhysicsTest::cubeAt(-1, -1, -1, 2.f)});
    }

    // The texts of the ERROR lines logged while `code` ran.
    static std::vector<std::string> errorLines(const std::string& code, std::string* error = nullptr)
    {
        OVTest::AppLogCapture capture;
        const std::string raised = ScriptHarness::run(code);
        if (error != nullptr) {
            *error = raised;
        } else {
            EXPECT_EQ(raised, "") << code;
        }
        std::vector<std::string> lines;
        for (const auto& record : capture.records()) {
            if (record.level == Logging::Level::Error) {
                lines.push_back(record.text);
            }
        }
        return lines;
    }

    static std::string eval(const std::string& expression) { return ScriptHarness::eval(expression); }
};

} // namespace PhysicsScriptTest
