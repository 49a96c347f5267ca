#include <gtest/gtest.h>

#include "physics_script_fixture.h"

namespace PhysicsScriptTest {
namespace {

class FormulaScript : public PhysicsScriptFixture {};

// The figures are derived again by tests/goldens/derive_formulas.py.
TEST_F(FormulaScript, Figures)
{
    const struct {
        const char* call;
        float expected;
    } cases[] = {
        {"computeEnginePower(10, 2)", 52.930618f},  {"computeMaxSpeed(4, 1)", 1.0288889f},
        {"computeEnginePowerA(180, 1)", 9.869606f}, {"computeDragCoef(0.1, 1, 1)", -1999.9982f},
        {"computeDragCoef(30, 10, 2)", 25.195122f},
    };
    for (const auto& c : cases) {
        const std::string value = eval(std::string("Quenlo.") + c.call);
        EXPECT_EQ(std::stof(value), c.expected) << c.call << " gave " << value;
    }
    EXPECT_EQ(eval("Quenlo.computeDragCoefA(90, 1, 45) > 0"), "True");
}

TEST_F(FormulaScript, TermsThatWouldNeverEndTheSearchAreRefused)
{
    for (const char* call :
         {"computeDragCoef(30, 10, 0)", "computeDragCoef(30, 10, -1)", "computeDragCoef(30, float('nan'), 2)",
          "computeDragCoef(float('inf'), 10, 2)", "computeDragCoef(30, 10, float('inf'))"}) {
        EXPECT_EQ(eval(std::string("Quenlo.") + call),
                  "ValueError: computeDragCoef: the terms must be finite and the distance positive")
            << call;
    }
    EXPECT_EQ(eval("Quenlo.computeDragCoefA(90, 1, 0)"),
              "ValueError: computeDragCoefA: the terms must be finite and the distance positive");
    EXPECT_EQ(eval("Quenlo.computeEnginePower('x', 1)"), "TypeError: () argument 1 must be set to a float");
    EXPECT_EQ(eval("Quenlo.computeMaxSpeed(1)"),
              "TypeError: computeMaxSpeed() expects 2 arguments of types float, "
              "float");
}

} // namespace
} // namespace PhysicsScriptTest
