#include <gtest/gtest.h>

#include "fake_world.h"
#include "physics_script_fixture.h"
#include "quenlo/physics/pyPhysics/py_factory.h"
#include "quenlo/physics/pyPhysics/py_hit_location.h"

namespace PhysicsScriptTest {
namespace {

using PhysicsTest::cubeAt;
using PhysicsTest::ShapeSpec;
using ScriptHarness::run;

ShapeSpec withMaterial(ShapeSpec shape, uint32_t material)
{
    for (auto& face : shape.faces) {
        face.material = material;
    }
    return shape;
}

class FactoryScript : public PhysicsScriptFixture {
protected:
    void SetUp() override
    {
        PhysicsScriptFixture::SetUp();
        hull_ = PhysicsTest::model({cubeAt(-1, -1, -1, 2.f)});
        armour_ = PhysicsTest::model({withMaterial(cubeAt(-1, -1, -1, 2.f), 0x00AB00CD)});
        bindModel("ship", {{"default", hull_}, {"hit_locations", armour_}});
        bindModel("bare", {{"other", hull_}});
        ASSERT_EQ(run("I = Math.Matrix()\nT = Math.Matrix()\nT.setTranslate((10, 0, 0))"), "");
    }

    Physics::pyPhysics::PyHitLocation& hitLocation(const char* name)
    {
        PyObject* object = PyDict_GetItemString(PyModule_GetDict(PyImport_AddModule("__main__")), name);
        return *static_cast<Physics::pyPhysics::PyHitLocation*>(static_cast<PyObjectPlus*>(object));
    }

    FakeWorld world_;
    Physics::CollisionModelPtr hull_;
    Physics::CollisionModelPtr armour_;
};

TEST_F(FactoryScript, EmptyAndBadDescriptions)
{
    EXPECT_EQ(eval("Quenlo.HitLocation([]), Quenlo.CollisionModel(()), Quenlo.ShipPhysics(None, 7, []), "
                   "Quenlo.BodyPhysics(7, [])"),
              "(None, None, 0L, 0L)");
    const char* plain = "TypeError: invalid parameters, models and matrices list expected";
    const char* armour = "TypeError: invalid parameters, models, matrices and armor id list expected";
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"Quenlo.CollisionModel([(ship, I)] * 65)", plain},
        {"Quenlo.CollisionModel([(ship, I, 1)])", plain},
        {"Quenlo.CollisionModel([(5, I)])", plain},
        {"Quenlo.CollisionModel([(ship, None)])", plain},
        {"Quenlo.CollisionModel({})", plain},
        {"Quenlo.CollisionModel(None)", plain},
        {"Quenlo.HitLocation([(ship, I)])", armour},
        {"Quenlo.HitLocation([(ship, I, -1)])", armour},
        {"Quenlo.CollisionModel()", "TypeError: py_createCollisionModel() expects 1 argument of type PyObject"},
        {"Quenlo.ShipPhysics(None, 'x', [])", "TypeError: () argument 2 must be set to an int"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(eval(c.call), c.error) << c.call;
    }
    EXPECT_EQ(eval("Quenlo.CollisionModel([(ship, I)] * 64) is not None"), "True");

    std::string error;
    const auto lines = errorLines("Quenlo.BodyPhysics(7, [(5, I)])", &error);
    EXPECT_EQ(error, "SystemError: error return without exception set");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "py_createBodyPhysics raised a python exception which will not be handled.\n");
    EXPECT_EQ(manager().count(), 0u);
}

TEST_F(FactoryScript, Bodies)
{
    EXPECT_EQ(eval("Quenlo.ShipPhysics is Quenlo.py_createShipPhysics"), "False");
    ASSERT_EQ(run("owner = object()\nshipId = Quenlo.ShipPhysics(owner, 7, [(ship, T)])\n"
                  "bodyId = Quenlo.py_createBodyPhysics(7, [(bare, I), (ship, I)])"),
              "");
    EXPECT_EQ(eval("PhysicsManager.isShip(shipId), PhysicsManager.getOwner(shipId) is owner"), "(True, True)");
    EXPECT_EQ(eval("PhysicsManager.getSpaceId(bodyId), PhysicsManager.isShip(bodyId)"), "(7, False)");
    EXPECT_EQ(manager().count(), 2u);
    // The shared model: one plain entry at the identity.
    EXPECT_EQ(manager().getBodyPhysics(std::stoull(eval("bodyId")))->collisionModel.get(), hull_.get());
    EXPECT_NE(manager().getBodyPhysics(std::stoull(eval("shipId")))->collisionModel.get(), hull_.get());

    EXPECT_EQ(errorLines("_r = Quenlo.ShipPhysics(None, 8, [(ship, I)])"),
              std::vector<std::string>{"Quenlo.ShipPhysics(): invalid space id: 8\n"});
    EXPECT_EQ(eval("_r"), "0L");
    EXPECT_EQ(errorLines("_r = Quenlo.BodyPhysics(8, [])"),
              std::vector<std::string>{"Quenlo.BodyPhysics(): invalid space id: 8\n"});
    EXPECT_TRUE(errorLines("_r = Quenlo.BodyPhysics(7, [(bare, I)])").empty());
    EXPECT_EQ(eval("_r"), "0L");
    EXPECT_EQ(manager().count(), 2u);
}

TEST_F(FactoryScript, CollisionModelsAndArmour)
{
    ASSERT_EQ(run("shared = Quenlo.CollisionModel([(ship, I)])\n"
                  "moved = Quenlo.CollisionModel([(ship, T)])\n"
                  "armoured = Quenlo.HitLocation([(None, I, 5), (bare, I, 6), (ship, I, 0x1234)])"),
              "");
    EXPECT_EQ(hitLocation("shared").worldModel().model().get(), hull_.get());
    EXPECT_NE(hitLocation("moved").worldModel().model().get(), hull_.get());
    EXPECT_EQ(eval("tuple(map(tuple, moved.getBoundingBox()))"), "((9.0, -1.0, -1.0), (11.0, 1.0, 1.0))");

    const Physics::CollisionModelPtr& copy = hitLocation("armoured").worldModel().model();
    ASSERT_NE(copy.get(), armour_.get());
    for (const auto& face : copy->shapes().at(0).faces) {
        EXPECT_EQ(face.material, 0x12AB34CDu);
    }
    EXPECT_EQ(Physics::pyPhysics::armourFaceWord(0, 0x12345678), 0x56007800u);
    EXPECT_EQ(eval("armoured.isMaterialActive(0x12AB34CD)"), "True");
    EXPECT_EQ(eval("type(armoured).__name__"), "'PyHitLocation'");
    EXPECT_EQ(eval("type(armoured)()"), "TypeError: PyHitLocation() Cannot directly construct objects of this type");
}

TEST_F(FactoryScript, HitLocationQueries)
{
    ASSERT_EQ(run("h = Quenlo.CollisionModel([(ship, I)])"), "");
    EXPECT_EQ(eval("tuple(map(tuple, h.getBoundingBox()))"), "((-1.0, -1.0, -1.0), (1.0, 1.0, 1.0))");
    ASSERT_EQ(run("h.setWorldMatrix(T)"), "");
    EXPECT_EQ(eval("tuple(map(tuple, h.getBoundingBox()))"), "((9.0, -1.0, -1.0), (11.0, 1.0, 1.0))");

    // A ray through the shape: entering hit, then both; a direction of
    // length 2 halves the reported distance.
    EXPECT_EQ(eval("(lambda h: (tuple(h[1]), h[3]))(h.collideRay((0, 0, 0), (1, 0, 0)))"), "((9.0, 0.0, 0.0), 9.0)");
    EXPECT_EQ(eval("(lambda h: (tuple(h[1]), h[3]))(h.collideRay((0, 0, 0), (2, 0, 0)))"), "((9.0, 0.0, 0.0), 4.5)");
    EXPECT_EQ(eval("[x[3] for x in h.collideRayArray((0, 0, 0), (1, 0, 0))]"), "[9.0, 11.0]");
    EXPECT_EQ(eval("[x[3] for x in h.collideRayArray((10, 0, 0), (1, 0, 0))]"), "[1.0]");
    EXPECT_EQ(eval("h.collideRay((0, 0, 0), (-1, 0, 0))"), "()");
    EXPECT_EQ(eval("[x[3] for x in h.collideSegmentArray((0, 0, 0), (20, 0, 0))]"), "[9.0, 11.0]");
    EXPECT_EQ(eval("h.collideSegment((5, 0, 0), (5, 0, 0)), h.collideSegmentArray((5, 0, 0), (5, 0, 0))"), "((), ())");
    EXPECT_EQ(eval("h.collideAABB((0, 0, 0), (9, 1, 1)), h.collideAABB((0, 0, 0), (8.9, 1, 1))"), "(True, False)");
    EXPECT_EQ(eval("h.collideLocalAABB((0, 0, 0), (0.5, 0.5, 0.5))"), "True");
    EXPECT_EQ(eval("h.isPointInside((11, 1, 1)), h.isPointInside((11.5, 0, 0))"), "(True, False)");

    // Every shape off: no hits, but the boxes still answer.
    ASSERT_EQ(run("h.deactivateMaterial(0)"), "");
    EXPECT_EQ(eval("h.collideRay((0, 0, 0), (1, 0, 0)), h.collideRayArray((0, 0, 0), (1, 0, 0)), "
                   "h.isPointInside((10, 0, 0)), h.isMaterialActive(0), h.collideAABB((9, 0, 0), (10, 1, 1))"),
              "((), (), False, False, True)");
    ASSERT_EQ(run("h.activateMaterial(0)"), "");
    EXPECT_EQ(eval("h.isMaterialActive(0)"), "True");
}

TEST_F(FactoryScript, MaterialLists)
{
    bindModel("parts",
              {{"default", PhysicsTest::model({withMaterial(cubeAt(0, 0, 0), 3), withMaterial(cubeAt(2, 0, 0), 5),
                                               withMaterial(cubeAt(4, 0, 0), -1u)})}});
    ASSERT_EQ(run("h = Quenlo.CollisionModel([(parts, I)])"), "");
    for (const char* nothing : {"None", "{3: 1}", "'35'", "3"}) {
        EXPECT_EQ(run(std::string("h.deactivateMultipleMaterials(") + nothing + ")"), "") << nothing;
        EXPECT_EQ(eval("h.isMaterialActive(3)"), "True") << nothing;
    }
    std::string error;
    const auto lines = errorLines("h.deactivateMultipleMaterials([3, 'x', 5])", &error);
    EXPECT_EQ(error, "SystemError: error return without exception set");
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "pThis->deactivateMultipleMaterials raised a python exception which will not be handled.\n",
                         "TypeError: an integer is required\n"}));
    // 3, then -1 for the string, then 5: every shape is off.
    EXPECT_EQ(eval("h.isMaterialActive(3), h.isMaterialActive(5), h.isMaterialActive(-1)"), "(False, False, False)");
    ASSERT_EQ(run("h.activateMultipleMaterials((5, -1))"), "");
    // Hits report the face id word signed, as the material methods take it.
    EXPECT_EQ(eval("h.collideRay((4.5, 0.5, -5), (0, 0, 1))[0]"), "-1");
    EXPECT_EQ(eval("h.isMaterialActive(3), h.isMaterialActive(5), h.isMaterialActive(-1)"), "(False, True, True)");
}

TEST_F(FactoryScript, DrawingFunctionsCheckAndDrawNothing)
{
    ASSERT_EQ(run("h = Quenlo.CollisionModel([(ship, I)])"), "");
    EXPECT_EQ(eval("Quenlo.drawHitLocation(None, 0), Quenlo.drawHitLocation(h, 1), "
                   "Quenlo.drawHitLocationMaterial(h, 1, 2), Quenlo.drawConvexShapesErrors(None)"),
              "(None, None, None, None)");
    EXPECT_EQ(eval("Quenlo.drawHitLocation(5, 0)"),
              "TypeError: () argument 1 must be set to a Physics::pyPhysics::PyHitLocation or None");
    const int before = world_.spaceLookups;
    EXPECT_EQ(eval("Quenlo.drawCollisionBoxes((0, 0, 0), 1, 7, 0, True)"), "None");
    EXPECT_EQ(world_.spaceLookups, before + 1);
    EXPECT_EQ(eval("Quenlo.drawCollisionBoxes((0, 0, 0), 1, 7, 0, True, 5, False)"), "None");
    EXPECT_EQ(eval("Quenlo.drawCollisionBoxes((0, 0, 0), 1, 7, 0)"),
              "TypeError: drawCollisionBoxes() expects between 5 and 7 arguments of types Vector3, float, SpaceID, "
              "uint32_t, bool, uint32_t, bool");
    EXPECT_EQ(eval("Quenlo.drawCollisionBoxes((0, 0, 0), 1, 7, 0, True, -1)"),
              "TypeError: () argument 6 optionally must be set to an uint32_t");
}

} // namespace
} // namespace PhysicsScriptTest
