#include "pyscript/vector4_animated.h"

#include <gtest/gtest.h>

#include "pyscript/provider_ticks.h"
#include "script_test_support.h"

namespace {

using ScriptTest::eval;
using ScriptTest::run;

using ScriptTest::Case;
using ScriptTest::expectAll;

constexpr const char* kKeyframeError =
    "TypeError: An item of a PySTLSequence of std::pair<float, SmartPointer<Vector4Provider> > must be set to a "
    "tuple of a float and a Vector4Provider";

class Vector4AnimatedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(run("import Math\n"
                      "from Math import Vector4Animation, Vector4Morph, Vector4LFO, Vector4\n"
                      "def at(provider, time):\n"
                      "    provider.time = time\n"
                      "    return tuple(round(c, 5) + 0.0 for c in provider.value)\n"),
                  "");
    }
};

TEST_F(Vector4AnimatedTest, AnimationInterpolatesBetweenKeyframes)
{
    ASSERT_EQ(
        run("a = Vector4Animation(); a.keyframes = [(0, (0, 0, 0, 0)), (1, (10, 0, 0, 0))]\n"
            "late = Vector4Animation(); late.keyframes = [(0.2, (1, 1, 1, 1)), (0.5, (2, 2, 2, 2))]\n"
            "odd = Vector4Animation(); odd.keyframes = [(0, (0, 0, 0, 0)), (0.8, (8, 0, 0, 0)), (0.4, (4, 0, 0, 0))]"),
        "");
    expectAll({
        {"Vector4Animation().value", "(0, 0, 0, 0)"},
        {"at(a, 0.25), at(a, 0)", "((2.5, 0.0, 0.0, 0.0), (0.0, 0.0, 0.0, 0.0))"},
        {"at(late, 0.1), at(late, 0.9)", "((1.0, 1.0, 1.0, 1.0), (2.0, 2.0, 2.0, 2.0))"},
        {"at(odd, 0.6)", "(6.0, 0.0, 0.0, 0.0)"},
        {"len(a.keyframes), a.keyframes[1][1].value", "(2, (10, 0, 0, 0))"},
    });
}

TEST_F(Vector4AnimatedTest, KeyframeConversion)
{
    ASSERT_EQ(run("a = Vector4Animation(); kf = a.keyframes\n"
                  "kf += [(0, (0, 0, 0, 0)), (1, (1, 1, 1, 1))]\n"
                  "first = kf[0]; second = kf[1]"),
              "");
    for (const char* bad : {"kf.__setitem__(0, (0.5, None))", "kf.__setitem__(0, (0.5, (1, 1, 1, 1), 3))",
                            "kf.__setitem__(0, [0.5, (1, 1, 1, 1)])", "kf.__setitem__(0, ('x', (1, 1, 1, 1)))",
                            "kf.__setslice__(0, 2, [first, second, 'bad'])", "setattr(a, 'keyframes', [first, 5])"}) {
        EXPECT_EQ(eval(bad), kKeyframeError) << bad;
    }
    expectAll({
        {"kf[0] is not first, kf[0] == first, first in kf", "(True, True, True)"},
        {"(0, (0, 0, 0, 0)) in kf", "False"},
        {"len(kf), setattr(a, 'keyframes', 5)", "TypeError: keyframes must be set to a sequence"},
        {"len(kf)", "2"},
    });
    ASSERT_EQ(run("kf[1] = (0.5, (1, 1, 1, 1)); a.keyframes = kf"), "");
    expectAll({
        {"len(a.keyframes), type(a.keyframes[1][1]).__name__", "(2, 'Vector4Basic')"},
        {"a.keyframes[1][0]", "0.5"},
    });
    // A view keeps its animation alive.
    ASSERT_EQ(run("held = Vector4Animation().keyframes; held += [(0, (3, 3, 3, 3))]"), "");
    EXPECT_EQ(eval("held[0][1].value"), "(3, 3, 3, 3)");
}

TEST_F(Vector4AnimatedTest, AnimationTimeLoops)
{
    ASSERT_EQ(run("a = Vector4Animation(); a.time = 0.9\n"
                  "zero = Vector4Animation(); zero.duration = 0; zero.time = 0.0025"),
              "");
    Script::tickProviders(0.2f);
    expectAll({
        {"round(a.time, 5)", "0.1"},
        {"0 <= zero.time < 0.001", "True"},
        {"setattr(a, 'duration', -1L)", "TypeError: duration must be set to a float"},
        {"a.duration", "1.0"},
    });
}

TEST_F(Vector4AnimatedTest, MorphGlidesToItsTarget)
{
    ASSERT_EQ(run("m = Vector4Morph(); m.target = (1, 1, 1, 1)"), "");
    EXPECT_EQ(eval("m.value, Vector4Morph((1, 2, 3, 4)).value"), "((0, 0, 0, 0), (1, 2, 3, 4))");
    ScriptTest::host().update(0.25f);
    ScriptTest::host().update(0.25f);
    EXPECT_EQ(eval("m.value"), "(0.5, 0.5, 0.5, 0.5)");
    // Retargeting half way continues from the current value.
    ASSERT_EQ(run("m.target = (3, 3, 3, 3)"), "");
    EXPECT_EQ(eval("m.value, m.time"), "((0.5, 0.5, 0.5, 0.5), 0.0)");
    ScriptTest::host().update(1.f);
    EXPECT_EQ(eval("m.value"), "(3, 3, 3, 3)");
    expectAll({
        {"setattr(m, 'time', 5) or m.time", "1.0"},
        {"setattr(m, 'time', -3) or round(m.time, 6)", "0.0001"},
        {"setattr(m, 'time', 0.5) or setattr(m, 'duration', 0.5) or (m.time, m.duration)", "(0.25, 0.5)"},
        {"setattr(m, 'duration', float('nan')) or round(m.duration, 6)", "0.0001"},
        {"setattr(m, 'target', 'x')", "TypeError: target must be set to a Vector4 or tuple of 4 floats"},
        {"Vector4Morph(1, 2)", "TypeError: Vector4Morph() expects between 0 and 1 arguments of types Vector4"},
        {"Vector4Morph('x')", "TypeError: () argument 1 optionally must be set to a Vector4 or tuple of 4 floats"},
    });
}

TEST_F(Vector4AnimatedTest, OscillatorWaveforms)
{
    ASSERT_EQ(run("o = Vector4LFO()"), "");
    expectAll({
        {"o.waveform, o.period, o.amplitude, o.phase", "('SINE', 1.0, 1.0, 0.0)"},
        {"at(o, 0), at(o, 0.25)", "((0.5, 0.5, 0.5, 0.5), (1.0, 1.0, 1.0, 1.0))"},
        {"setattr(o, 'waveform', 'SQUARE') or (at(o, 0.5)[0], at(o, 0.75)[0])", "(0.0, 1.0)"},
        {"setattr(o, 'waveform', 'TRIANGLE') or [at(o, t)[0] for t in (0, 0.25, 0.5, 0.75)]", "[1.0, 0.75, 0.5, 0.75]"},
        {"setattr(o, 'waveform', 'SAWTOOTH') or (at(o, 2.25)[0], o.time)", "(0.25, 0.25)"},
        {"setattr(o, 'period', 0.0001) or [setattr(o, 'waveform', w) or at(o, 0.3)[0] "
         "for w in ('SQUARE', 'TRIANGLE', 'SINE', 'SAWTOOTH')]",
         "[0.0, 0.0, 0.0, 0.0]"},
        {"setattr(o, 'waveform', 'Sine')",
         "ValueError: waveform must be set to one of SQUARE, TRIANGLE, SINE, or SAWTOOTH"},
        {"Vector4LFO(1)", "TypeError: Vector4LFO() takes no arguments."},
    });
    // A negative period alternates on every tick.
    ASSERT_EQ(run("o.waveform = 'SQUARE'; o.period = -1; o.amplitude = 2"), "");
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        Script::tickProviders(0.1f);
        seen += eval("o.value[0]") + " ";
    }
    EXPECT_EQ(seen, "2.0 0.0 2.0 0.0 ");
}

TEST_F(Vector4AnimatedTest, DestroyingAProviderRemovesOnlyItsOwnTickEntry)
{
    const size_t before = Vector4Provider::s_tickList.size();
    ASSERT_EQ(run("first = Vector4LFO(); middle = Vector4Morph(); last = Vector4Animation()"), "");
    ASSERT_EQ(Vector4Provider::s_tickList.size(), before + 3);
    const Vector4Provider* first = Vector4Provider::s_tickList[before];
    const Vector4Provider* last = Vector4Provider::s_tickList[before + 2];
    ASSERT_EQ(run("del middle"), "");
    ASSERT_EQ(Vector4Provider::s_tickList.size(), before + 2);
    EXPECT_EQ(Vector4Provider::s_tickList[before], first);
    EXPECT_EQ(Vector4Provider::s_tickList[before + 1], last);
    ASSERT_EQ(run("del first, last"), "");
    EXPECT_EQ(Vector4Provider::s_tickList.size(), before);
}

} // namespace
