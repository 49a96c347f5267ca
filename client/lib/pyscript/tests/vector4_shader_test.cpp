#include "pyscript/vector4_shader.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

class Vector4ShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math\n"
                      "from Math import Vector4Shader, Vector4Product, getRegister\n"
                      "r0 = getRegister(0); r1 = getRegister(1)\n"
                      "p = Vector4Product(); p.a = (1, 2, 3, 4)\n"
                      "q = Vector4Product(); q.a = (10, 20, 30, 40)\n"
                      "def op(code, a, b=None, dst=None):\n"
                      "    s = Vector4Shader(); s.addOp(code, dst or r0, a, b); return s.value\n"),
                  "");
    }
};

TEST_F(Vector4ShaderTest, AddRunsOnInputRegisters)
{
    ASSERT_EQ(run("s = Vector4Shader(); s.addOp(6, r0, p, q); result = s.value"), "");
    expectAll({
        {"result", "(11, 22, 33, 44)"},
        {"r0.value", "(11, 22, 33, 44)"},
        {"Vector4Shader().value == r0.value", "True"},
        {"getRegister(0) is r0, getRegister(62) is not None", "(True, True)"},
    });
    // The inputs went to registers 64 and 65; a program can only read them
    // back through a shader whose own inputs are the same, so compare with
    // the native register file.
    EXPECT_EQ(Vector4Shader::s_registers[64], Vector4(1, 2, 3, 4));
    EXPECT_EQ(Vector4Shader::s_registers[65], Vector4(10, 20, 30, 40));
}

TEST_F(Vector4ShaderTest, Opcodes)
{
    expectAll({
        {"op(0, p)", "(1, 2, 3, 4)"},
        {"op(1, (1, 2, 4, 0))", "(1, 0.5, 0.25, inf)"},
        {"op(2, p)", "(0.5, 1.5, 2.5, 3.5)"},
        {"op(3, p)", "(0, -1, -2, -3)"},
        {"op(4, p, p)", "(1, 4, 9, 16)"},
        {"op(5, p, (2, 2, 2, 0))", "(0.5, 1, 1.5, inf)"},
        {"op(7, q, p)", "(9, 18, 27, 36)"},
        {"op(8, p, (1, 1, 1, 1))", "(10, 10, 10, 10)"},
        {"op(9, p, (2, 2, float('nan'), 5))", "(1, 2, nan, 4)"},
        {"op(10, p, (2, 2, 2, 5))", "(2, 2, 3, 5)"},
        {"op(11, (2, 9, 9, 9), (1, 2, 3, 0))", "(1, 1, 0, 1)"},
        {"op(12, (2, 9, 9, 9), (1, 2, 3, 0))", "(0, 0, 1, 0)"},
    });
    // Opcode 200 is kept and skipped: register 0 keeps what it held.
    ASSERT_EQ(run("before = op(0, (5, 5, 5, 5)); after = op(200, p)"), "");
    EXPECT_EQ(eval("after"), "(5, 5, 5, 5)");
    // A comparison writing its own first source compares later components
    // with the x just written (the old x 0.5 would give (0, 0, 1, 1)).
    ASSERT_EQ(run("load = Vector4Shader(); load.addOp(0, r1, (0.5, 9, 9, 9)); load.value\n"
                  "s = Vector4Shader(); s.addOp(12, r1, r1, (0.2, 0.3, 0.6, 2)); s.value"),
              "");
    EXPECT_EQ(eval("r1.value"), "(0, 1, 1, 1)");
}

TEST_F(Vector4ShaderTest, OperandsAndRegisters)
{
    Logging::testing::ScopedCapture capture;
    ASSERT_EQ(run("s = Vector4Shader(); s.addOp(6, r0, p, p); same = s.value\n"
                  "t = Vector4Shader(); t.addOp(0, (1, 1, 1, 1), p); t.value"),
              "");
    expectAll({
        {"same", "(2, 4, 6, 8)"},
        {"getRegister(62).value is not None", "True"},
        {"getRegister(63)", "TypeError: () argument 1 is greater than maximum value"},
        {"getRegister(256)", "TypeError: Integer is out of range"},
        {"getRegister(-1)", "TypeError: Integer is out of range"},
        {"getRegister()", "TypeError: getRegister() expects 1 argument of type uint8_t"},
        {"s.addOp(1, r0)",
         "TypeError: addOp() expects between 3 and 4 arguments of types uint8_t, Vector4Provider, Vector4Provider, "
         "Vector4Provider"},
        {"s.addOp(256, r0, p)", "TypeError: Integer is out of range"},
        {"s.addOp(0, 'x', p)", "TypeError: () argument 2 must be set to a Vector4Provider or None"},
        {"s.addOp(0, r0, p, 'x')", "TypeError: () argument 4 optionally must be set to a Vector4Provider or None"},
        {"type(r0)()", "TypeError: Vector4Register() Cannot directly construct objects of this type"},
    });
    EXPECT_EQ(capture.matching("register that must be temporary was not").size(), 1u);
    // The destination that was refused wrote the spare register.
    EXPECT_EQ(Vector4Shader::s_registers[63], Vector4(1, 2, 3, 4));

    ASSERT_EQ(run("many = Vector4Shader()\n"
                  "for i in range(65): many.addOp(6, r0, r0, (i, 0, 0, 0))\n"),
              "");
    EXPECT_EQ(capture.matching("shader has exceeded \t\t\t\t\t   the maximum number of user registers").size(), 1u);
}

TEST_F(Vector4ShaderTest, AShaderAmongItsOwnInputsStops)
{
    ASSERT_EQ(run("s = Vector4Shader(); s.addOp(6, r0, s, (1, 0, 0, 0)); s.value\n"
                  "s = None"),
              "");
}

} // namespace
