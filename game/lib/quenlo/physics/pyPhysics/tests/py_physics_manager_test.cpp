#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "physics_script_fixture.h"

namespace PhysicsScriptTest {
namespace {

using ScriptHarness::run;

class PhysicsManagerScript : public PhysicsScriptFixture {};

// In a fresh process (the child re-runs only this test) the first ship's
// counter is 1 and its slot 0.
TEST(PhysicsManagerIds, FirstShipOfAFreshProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            run("import PhysicsManager");
            const uint64_t id = Physics::PhysicsManager::instance().createShipPhysics();
            const bool first = id == 0x7000000;
            const bool deleted = Physics::PhysicsManager::instance().deletePhysics(id);
            run("_ship = " + std::to_string(id));
            const bool ship = ScriptHarness::eval("PhysicsManager.isShip(_ship)") == "True";
            std::fprintf(stderr, "first %d deleted %d ship %d\n", first, deleted, ship);
            std::_Exit(first && deleted && ship ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "first 1 deleted 1 ship 1");
}

TEST_F(PhysicsManagerScript, WrapperShapeErrors)
{
    makeCube("body");
    const struct {
        const char* expression;
        const char* error;
    } cases[] = {
        {"PhysicsManager.count(1)", "TypeError: count() takes no arguments."},
        {"PhysicsManager.clear(1)", "TypeError: clear() takes no arguments."},
        {"PhysicsManager.mass()", "TypeError: mass() expects 1 argument of type BodyID"},
        {"PhysicsManager.mass('x')", "TypeError: () argument 1 must be set to a long"},
        {"PhysicsManager.setMass(body, 'x')", "TypeError: () argument 2 must be set to a float"},
        {"PhysicsManager.setMode(body, 'Dynamic')", "TypeError: PyShipPhysics::setMode: invalid parameters"},
        {"PhysicsManager.setLogEnabled('yes')", "TypeError: () argument 1 must be set to a bool"},
        {"PhysicsManager.collideSegment(body, (0, 0), (1, 1, 1))",
         "TypeError: () argument 2 must be set to a Vector3 or a tuple of 3 floats"},
        {"PhysicsManager.setWorldMatrix(body, 5)", "TypeError: () argument 2 must be a MatrixProvider"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(errorLines("_r = " + std::string(c.expression), &error).empty()) << c.expression;
        EXPECT_EQ(error, c.error) << c.expression;
    }
    EXPECT_EQ(eval("PhysicsManager.setup(1, 2, 3)"),
              "TypeError: setup() expects 4 arguments of types BodyID, "
              "float, float, float");
    EXPECT_EQ(eval("PhysicsManager.mass(body)"), "1.0");
}

TEST_F(PhysicsManagerScript, ANonCallableCallbackIsReportedAndClearsTheCallback)
{
    makeCube("body");
    ASSERT_EQ(run("calls = []\nPhysicsManager.setOnShipCollision(body, lambda *a: calls.append(a))"), "");
    std::string error;
    const auto lines = errorLines("PhysicsManager.setOnShipCollision(body, 5)", &error);
    EXPECT_EQ(error, "SystemError: error return without exception set");
    // Logged, then printed (the script output goes to the log as well).
    EXPECT_EQ(lines,
              (std::vector<std::string>{"setOnShipCollision raised a python exception which will not be handled.\n",
                                        "TypeError: PyPhysics::onShipCollision: callable object expected\n"}));
    manager().callShipCollision(std::stoull(eval("body")));
    EXPECT_EQ(eval("calls"), "[]");

    EXPECT_EQ(eval("PhysicsManager.setOnTerrainCollision(body, lambda: calls.append('terrain'))"), "0");
    EXPECT_EQ(eval("PhysicsManager.setOnShipCollision(body, None)"), "0");
    manager().callTerrainCollision(std::stoull(eval("body")));
    EXPECT_EQ(eval("calls"), "['terrain']");
}

TEST_F(PhysicsManagerScript, SetupRefusesATinyMass)
{
    makeCube("body");
    ASSERT_EQ(run("PhysicsManager.setup(body, 100.0, 0.5, 0.25)"), "");
    EXPECT_EQ(eval("PhysicsManager.mass(body)"), "100.0");
    for (const char* tiny : {"1e-8", "0.0", "float('nan')"}) {
        const auto lines = errorLines(std::string("PhysicsManager.setup(body, ") + tiny + ", 0, 0)");
        ASSERT_EQ(lines.size(), 1u) << tiny;
        EXPECT_EQ(lines[0].rfind("invalid mass ", 0), 0u) << lines[0];
        EXPECT_EQ(eval("PhysicsManager.mass(body)"), "100.0");
    }
    EXPECT_EQ(errorLines("PhysicsManager.setup(body, 1e-8, 0, 0)"),
              std::vector<std::string>{"invalid mass 0.000000\n"});
    ASSERT_EQ(run("PhysicsManager.setup(body, 1e-6, 0, 0)"), "");
    EXPECT_EQ(eval("PhysicsManager.mass(body)"), "9.999999974752427e-07");
}

TEST_F(PhysicsManagerScript, DeletingTwiceAndStaleIds)
{
    const uint64_t plain = makeCube("plain");
    EXPECT_EQ(eval("PhysicsManager.deletePhysics(plain)"), "True");
    char line[128];
    std::snprintf(line, sizeof line, "PhysicsManager::deletePhysic - body physics not found\t[0x%llX]\n",
                  static_cast<unsigned long long>(plain));
    EXPECT_EQ(errorLines("_r = PhysicsManager.deletePhysics(plain)"), std::vector<std::string>{line});
    EXPECT_EQ(eval("_r"), "False");

    // The ship takes the freed slot; the old id reaches it, but cannot
    // delete it.
    const uint64_t ship = makeCube("ship", true);
    EXPECT_EQ(ship & 0xFFFFFF, plain & 0xFFFFFF);
    ASSERT_EQ(run("PhysicsManager.setMass(ship, 42)"), "");
    EXPECT_TRUE(errorLines("_r = PhysicsManager.deletePhysics(plain)").empty());
    EXPECT_EQ(eval("_r"), "False");
    EXPECT_EQ(eval("PhysicsManager.mass(plain)"), "42.0");
    EXPECT_EQ(eval("PhysicsManager.isShip(ship), PhysicsManager.isShip(plain)"), "(True, False)");
}

TEST_F(PhysicsManagerScript, AFailedLookupLogsAndGivesNone)
{
    makeCube("body");
    const struct {
        const char* id;
        const char* line;
    } cases[] = {
        {"-1", "PhysicsManager::getPhysics - body physics not found\t[0xFFFFFFFFFFFFFFFF]\n"},
        {"0x5000005", "PhysicsManager::getBodyPhysics index\t5 of 1\t[0x5000005]\n"},
    };
    for (const auto& c : cases) {
        for (const char* function : {"mass", "getOwner", "getPosition", "linearVelocity", "getBoundingBox"}) {
            EXPECT_EQ(errorLines(std::string("_r = PhysicsManager.") + function + "(" + c.id + ")"),
                      std::vector<std::string>{c.line})
                << function;
            EXPECT_EQ(eval("_r"), "None") << function;
        }
    }
    EXPECT_EQ(errorLines("_r = PhysicsManager.setMass(0x5000005, 3)").size(), 1u);
}

TEST_F(PhysicsManagerScript, CountAndClear)
{
    makeCube("a");
    makeCube("b");
    makeCube("c");
    ASSERT_EQ(run("PhysicsManager.deletePhysics(b)"), "");
    EXPECT_EQ(eval("PhysicsManager.count()"), "2L");
    ASSERT_EQ(run("PhysicsManager.clear()"), "");
    EXPECT_EQ(eval("PhysicsManager.count()"), "0L");
    const uint64_t next = makeCube("d");
    EXPECT_EQ(next & 0xFFFFFF, 0u);
    EXPECT_GT(next >> 26, std::stoull(eval("c").c_str()) >> 26);
}

// A script reference that a deleted body drops runs script code while the
// body goes; the table must already be without it.
TEST_F(PhysicsManagerScript, ReleasedReferencesSeeAConsistentTable)
{
    makeCube("a");
    makeCube("b");
    ASSERT_EQ(run("seen = []\n"
                  "class Watcher(object):\n"
                  "    def __call__(self): pass\n"
                  "    def __del__(self): seen.append(PhysicsManager.count())\n"
                  "PhysicsManager.setOnTerrainCollision(a, Watcher())\n"
                  "PhysicsManager.setOnTerrainCollision(b, Watcher())\n"),
              "");
    ASSERT_EQ(run("PhysicsManager.deletePhysics(a)"), "");
    EXPECT_EQ(eval("seen"), "[1L]");
    ASSERT_EQ(run("PhysicsManager.clear()"), "");
    EXPECT_EQ(eval("seen"), "[1L, 0L]");
}

TEST_F(PhysicsManagerScript, ModesAndSleep)
{
    makeCube("body");
    EXPECT_EQ(eval("PhysicsManager.getMode(body)"), "0");
    for (const auto& [name, number] : {std::pair{"semidynamic", "2"}, std::pair{"kinematic", "1"},
                                       std::pair{"advanced_semidynamic", "3"}, std::pair{"dynamic", "0"}}) {
        ASSERT_EQ(run(std::string("PhysicsManager.setMode(body, '") + name + "')"), "");
        EXPECT_EQ(eval("PhysicsManager.getMode(body)"), number) << name;
    }
    Physics::BodyPhysics* body = manager().getBodyPhysics(std::stoull(eval("body")));
    body->sleeping = true;
    body->sleepTimer = 0.f;
    ASSERT_EQ(run("PhysicsManager.awake(body)"), "");
    EXPECT_FALSE(body->sleeping);
    EXPECT_FLOAT_EQ(body->sleepTimer, 1.f);
    EXPECT_EQ(eval("PhysicsManager.isSleeping(body)"), "False");
    EXPECT_EQ(eval("PhysicsManager.getSpaceId(body)"), "7");
    ASSERT_EQ(run("PhysicsManager.setLogEnabled('TRUE')"), "");
    EXPECT_TRUE(manager().logEnabled);
    ASSERT_EQ(run("PhysicsManager.setLogEnabled(0)"), "");
    EXPECT_FALSE(manager().logEnabled);
}

TEST_F(PhysicsManagerScript, PlacementAndVelocities)
{
    makeCube("body");
    ASSERT_EQ(run("m = Math.Matrix()\nm.setTranslate((10, 0, 0))\nPhysicsManager.setWorldMatrix(body, m)"), "");
    EXPECT_EQ(eval("tuple(PhysicsManager.getPosition(body))"), "(10.0, 0.0, 0.0)");
    EXPECT_EQ(eval("tuple(PhysicsManager.getWorldMatrix(body).translation)"), "(10.0, 0.0, 0.0)");
    EXPECT_EQ(eval("tuple(PhysicsManager.getInvertedWorldMatrix(body).translation)"), "(-10.0, 0.0, 0.0)");
    EXPECT_EQ(eval("tuple(map(tuple, PhysicsManager.getBoundingBox(body)))"), "((9.0, -1.0, -1.0), (11.0, 1.0, 1.0))");
    ASSERT_EQ(run("PhysicsManager.addVelocity(body, (1, 2, 3), (0, 0, 1))\n"
                  "PhysicsManager.addVelocity(body, (1, 0, 0), (0, 0, 1))"),
              "");
    EXPECT_EQ(eval("tuple(PhysicsManager.linearVelocity(body))"), "(2.0, 2.0, 3.0)");
    ASSERT_EQ(run("PhysicsManager.setMassCenterOffset(body, (0, 0.5, 0))"), "");
    EXPECT_EQ(eval("tuple(PhysicsManager.getPosition(body))"), "(10.0, 0.5, 0.0)");
}

TEST_F(PhysicsManagerScript, SegmentsAndPoints)
{
    makeCube("body");
    EXPECT_EQ(eval("PhysicsManager.collideSegment(body, (5, 5, 5), (6, 6, 6))"), "()");
    EXPECT_EQ(eval("PhysicsManager.collideSegment(body, (-5, 0.5, 0.5), (-5, 0.5, 0.5))"), "()");
    EXPECT_EQ(eval("(lambda h: (h[0], tuple(h[1]), tuple(h[2]), h[3]))("
                   "PhysicsManager.collideSegment(body, (-5, 0.5, 0.5), (5, 0.5, 0.5)))"),
              "(0, (-1.0, 0.5, 0.5), (-1.0, 0.0, 0.0), 4.0)");
    EXPECT_EQ(eval("[(tuple(h[1]), h[3]) for h in "
                   "PhysicsManager.collideSegmentArray(body, (-5, 0.5, 0.5), (5, 0.5, 0.5))]"),
              "[((-1.0, 0.5, 0.5), 4.0), ((1.0, 0.5, 0.5), 6.0)]");
    EXPECT_EQ(eval("PhysicsManager.collideSegmentArray(body, (5, 5, 5), (6, 6, 6))"), "()");
    EXPECT_EQ(eval("[PhysicsManager.isPointInside(body, p) for p in ((0, 0, 0), (1, 0, 0), (1.01, 0, 0))]"),
              "[True, True, False]");
    makeBody("empty", false, {});
    EXPECT_EQ(eval("PhysicsManager.isPointInside(empty, (0, 0, 0))"), "False");
    EXPECT_EQ(eval("PhysicsManager.computeUnderwaterVolume(empty)"), "0.0");
    EXPECT_EQ(eval("PhysicsManager.computeUnderwaterVolume(body) > 0"), "True");
}

TEST_F(PhysicsManagerScript, CollisionResolutionType)
{
    EXPECT_EQ(eval("Quenlo.CollisionResolutionType.DEFAULT"), "0");
    EXPECT_EQ(eval("[n for n in dir(Quenlo.CollisionResolutionType) if not n.startswith('_')]"), "['DEFAULT']");
    EXPECT_EQ(eval("Quenlo.CollisionResolutionType()"),
              "TypeError: Quenlo.CollisionResolutionType() Cannot directly construct objects of this type");
}

} // namespace
} // namespace PhysicsScriptTest
