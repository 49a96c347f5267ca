#include <gtest/gtest.h>

#include "pyscript/tests/script_harness.h"

namespace {

using ScriptHarness::eval;
using ScriptHarness::run;

class GunSectorFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Quenlo, Math\n"
                      "class P(object): pass\n"
                      "p = P()\n"
                      "p.horizSector = Math.Vector2(-150, 150)\n"
                      "p.deadZone = [(-20, 20)]\n"
                      "p.additionalAimSector = [Math.Vector2(-5, 0), (0, 5)]\n"),
                  "");
    }
};

TEST_F(GunSectorFunctions, SectorsOfAParameterObject)
{
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"[tuple(s) for s in Math.calculateLocalSectors(p)]", "[(-150.0, -20.0), (20.0, 150.0)]"},
        {"isinstance(Math.calculateLocalSectors(p)[0], Math.Vector2)", "True"},
        {"tuple(Quenlo.calculateAdditionalAimSector(p, Math.calculateLocalSectors(p)))", "(-5.0, 5.0)"},
        {"tuple(Quenlo.calculateAdditionalAimSector(p, [(-150, -20), (20, 150)]))", "(-5.0, 5.0)"},
        {"tuple(Quenlo.calculateAdditionalAimSector(p, ()))", "(0.0, 0.0)"},
        // Missing or malformed attributes read as their defaults, silently.
        {"Math.calculateLocalSectors(object())", "[]"},
        {"Math.calculateLocalSectors(5)", "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;

    ASSERT_EQ(run("p.deadZone = [(190, 170)]\np.horizSector = (0, 0)"), "");
    EXPECT_EQ(eval("[tuple(s) for s in Math.calculateLocalSectors(p)]"), "[(170.0, -170.0)]");
    ASSERT_EQ(run("p.deadZone = [(-20, 20), 'x']"), "");
    EXPECT_EQ(eval("Math.calculateLocalSectors(p)"), "[]");
    ASSERT_EQ(run("p.deadZone = {1: (1, 2)}"), "");
    EXPECT_EQ(eval("Math.calculateLocalSectors(p)"), "[]");
}

TEST_F(GunSectorFunctions, ArgumentErrors)
{
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"Quenlo.calculateAdditionalAimSector(p, [(1, 2), 'x'])",
         "TypeError: () argument 2 element must be set to a Vector2 or tuple of 2 floats"},
        {"Quenlo.calculateAdditionalAimSector(p, 5)",
         "TypeError: () argument 2 must be set to a sequence of class Vector2"},
        {"Quenlo.calculateAdditionalAimSector(p, {})",
         "TypeError: () argument 2 must be set to a sequence of class Vector2"},
        {"Quenlo.calculateAdditionalAimSector(p)",
         "TypeError: calculateAdditionalAimSector() expects 2 arguments of types ScriptObject, OV::vector< "
         "SectorAngles >"},
        {"Math.calculateLocalSectors()", "TypeError: calculateLocalSectors() expects 1 argument of type ScriptObject"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.call), c.error) << c.call;
}

} // namespace
