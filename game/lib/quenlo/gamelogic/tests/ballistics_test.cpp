#include "quenlo/gamelogic/ballistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "quenlo/gamelogic/tests/scoped_settings.h"

namespace Ballistics {
namespace {

// The samples live on the heap in the tests: gtest's frames are deep enough.
std::unique_ptr<SampleArray> emptyArray()
{
    return std::make_unique<SampleArray>();
}

void expectRelative(float actual, double expected, double tolerance = 1e-4)
{
    EXPECT_NEAR(actual, expected, std::abs(expected) * tolerance) << "expected " << expected;
}

TEST(BallisticTrajectory, DragFreeShotMatchesTheClosedFormSums)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    ASSERT_TRUE(computeTrajectory(10.f, 0.1f, 0.f, 100.f, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, false, 1, 0.f, *samples));
    ASSERT_EQ(samples->count, 37u);
    for (uint64_t i = 1; i + 1 < samples->count; ++i) {
        EXPECT_NEAR(samples->samples[i].time - samples->samples[i - 1].time, 0.1001f, 1e-5f) << i;
    }
    const TrajectorySample& last = samples->samples[36];
    EXPECT_EQ(last.x, 0.f);
    EXPECT_EQ(last.y, 0.f);
    expectRelative(last.z, 5.915540);
    expectRelative(last.time, 3.549325);

    // Explicit Euler with g = 9.8 and dt = 0.1001: after n steps the height is
    // 60 - g dt^2 n (n - 1) / 2 model units; the crossing lies between steps
    // 35 and 36.
    const double dt = 0.100099996;
    const auto height = [dt](int n) { return 60.0 - 9.8 * dt * dt * n * (n - 1) / 2.0; };
    const double t = height(35) / (height(35) - height(36));
    EXPECT_NEAR(last.time, (35 + t) * dt, 1e-4);
    EXPECT_NEAR(last.z, 100.0 * (35 + t) * dt / 60.0, 1e-4);
}

TEST(BallisticTrajectory, DraggedShotMatchesTheDerivedGoldens)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    ASSERT_TRUE(
        computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, 5.f, 0.f}, {0.f, 0.1f, 1.f}, false, 1, 0.f, *samples));
    ASSERT_EQ(samples->count, 64u);
    const TrajectorySample& tenth = samples->samples[10];
    expectRelative(tenth.y, 8.928738);
    expectRelative(tenth.z, 47.584743);
    expectRelative(tenth.speed, 758.0972);
    expectRelative(tenth.time, 3.443042);
    const TrajectorySample& last = samples->samples[63];
    EXPECT_EQ(last.y, 0.f);
    expectRelative(last.z, 203.98999);
    expectRelative(last.time, 19.802040);
}

TEST(BallisticTrajectory, SameShotTwiceGivesTheSameBits)
{
    ScopedSettings settings;
    auto a = emptyArray();
    auto b = emptyArray();
    ASSERT_TRUE(computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, 5.f, 0.f}, {0.f, 0.1f, 1.f}, false, 1, 0.f, *a));
    ASSERT_TRUE(computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, 5.f, 0.f}, {0.f, 0.1f, 1.f}, false, 1, 0.f, *b));
    ASSERT_EQ(a->count, b->count);
    EXPECT_EQ(std::memcmp(a->samples, b->samples, sizeof(TrajectorySample) * a->count), 0);
}

TEST(BallisticTrajectory, StartBelowTheSurfaceGivesOneSample)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    ASSERT_TRUE(
        computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, -1.f, 0.f}, {0.f, 0.f, 1.f}, false, 1, 2.f, *samples));
    ASSERT_EQ(samples->count, 1u);
    EXPECT_EQ(samples->samples[0].y, -1.f);
    EXPECT_EQ(samples->samples[0].time, 2.f);
}

TEST(BallisticTrajectory, LimitsEndWithTheLastSampleRepeated)
{
    ScopedSettings settings;
    struct Case {
        const char* name;
        Vector3 position;
        Vector3 direction;
        float speed;
    };
    const Case cases[] = {
        // Flat and fast without drag: beyond 1400 world units first.
        {"range", {0.f, 100.f, 0.f}, {0.f, 0.f, 1.f}, 100000.f},
        // Straight up above 44330.77 model units.
        {"altitude", {0.f, 1.f, 0.f}, {0.f, 1.f, 0.f}, 3000.f},
    };
    for (const Case& c : cases) {
        auto samples = emptyArray();
        ASSERT_TRUE(computeTrajectory(10.f, 0.1f, 0.f, c.speed, c.position, c.direction, false, 1, 0.f, *samples))
            << c.name;
        ASSERT_GE(samples->count, 3u) << c.name;
        const TrajectorySample& last = samples->samples[samples->count - 1];
        const TrajectorySample& before = samples->samples[samples->count - 2];
        EXPECT_EQ(std::memcmp(&last, &before, sizeof(last)), 0) << c.name;
        EXPECT_GT(last.y, 0.f) << c.name;
    }
}

TEST(BallisticTrajectory, OverflowFailsWithTheArgumentsAndRestoresTheCount)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    samples->count = 5;
    std::string overflow;
    EXPECT_FALSE(
        computeTrajectory(1.f, 1.f, 20.f, 0.f, {0.f, 2.3f, 0.f}, {0.f, -1.f, 0.f}, false, 1, 0.f, *samples, &overflow));
    EXPECT_EQ(samples->count, 5u);
    EXPECT_EQ(overflow,
              "Oversize of vs array (1024): Arguments: mass:1.000000, d:1.000000, airDragCoeff:20.000000, "
              "v:0.000000, pos:(0.000000, 2.300000, 0.000000), dir:(0.000000, -1.000000, 0.000000), "
              "draft:0\n");
}

TEST(BallisticTrajectory, FullArrayFailsInsteadOfWritingPastIt)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    samples->count = SampleArray::kCapacity;
    std::string overflow;
    EXPECT_FALSE(computeTrajectory(55.f, 0.152f, 0.3f, 900.f, {0.f, 5.f, 0.f}, {0.f, 0.1f, 1.f}, true, 1, 0.f, *samples,
                                   &overflow));
    EXPECT_EQ(samples->count, SampleArray::kCapacity);
    EXPECT_NE(overflow.find("draft:1"), std::string::npos);
}

TEST(BallisticTrajectory, StrideKeepsEveryNthSampleAndTheLast)
{
    ScopedSettings settings;
    // Shots whose full trajectories hold 10 and 11 samples.
    auto full = emptyArray();
    float height = 0.01f;
    int found = 0;
    for (; height < 0.5f && found != 3; height += 0.0005f) {
        full->count = 0;
        ASSERT_TRUE(
            computeTrajectory(10.f, 0.1f, 0.f, 100.f, {0.f, height, 0.f}, {0.f, 0.f, 1.f}, false, 1, 0.f, *full));
        if (full->count != 10 && full->count != 11) {
            continue;
        }
        const uint64_t n = full->count;
        auto strided = emptyArray();
        ASSERT_TRUE(
            computeTrajectory(10.f, 0.1f, 0.f, 100.f, {0.f, height, 0.f}, {0.f, 0.f, 1.f}, false, 3, 0.f, *strided));
        const std::vector<uint64_t> expected =
            n == 10 ? std::vector<uint64_t>{0, 3, 6, 9} : std::vector<uint64_t>{0, 3, 6, 9, 10};
        ASSERT_EQ(strided->count, expected.size()) << n;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(std::memcmp(&strided->samples[i], &full->samples[expected[i]], sizeof(TrajectorySample)), 0)
                << n << " " << i;
        }
        found |= n == 10 ? 1 : 2;
    }
    EXPECT_EQ(found, 3);
}

TEST(BallisticTrajectory, WaterSampleLiesOnTheSurfaceWithTheReplacedPitchAndSpeed)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    ASSERT_TRUE(computeTrajectory(10.f, 0.1f, 0.f, 100.f, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, false, 1, 0.f, *samples));
    const TrajectorySample water = samples->samples[samples->count - 1];
    // The same state stepped by hand: the sample it replaced.
    ShellState state = makeShellState({10.f, 0.1f, 0.f, 100.f}, {0.f, 60.f, 0.f}, {0.f, 0.f, 1.f});
    for (uint64_t i = 1; i < samples->count; ++i) {
        integrateStep(state);
    }
    ASSERT_LT(state.position.y, 0.f);
    EXPECT_EQ(water.y, 0.f);
    EXPECT_EQ(water.pitch, std::atan2(state.velocity.y, std::abs(state.velocity.z)));
    EXPECT_EQ(water.speed, std::sqrt(state.velocity.y * state.velocity.y + state.velocity.z * state.velocity.z));
}

TEST(BallisticTrajectory, StepLengthFollowsTheHeight)
{
    ScopedSettings settings;
    const struct {
        float y;
        float dt;
    } cases[] = {{0.f, 0.100099996f}, {140.f, 0.100099996f}, {800.f, 0.8125f}, {5000.f, 0.8125f}};
    for (const auto& c : cases) {
        ShellState state = makeShellState({10.f, 0.1f, 0.f, 0.f}, {0.f, c.y, 0.f}, {0.f, 0.f, 1.f});
        integrateStep(state);
        EXPECT_EQ(state.time, c.dt) << c.y;
        EXPECT_EQ(state.steps, 1);
    }
    // Between, the step grows with the height.
    ShellState state = makeShellState({10.f, 0.1f, 0.f, 0.f}, {0.f, 400.f, 0.f}, {0.f, 0.f, 1.f});
    integrateStep(state);
    EXPECT_GT(state.time, 0.1001f);
    EXPECT_LT(state.time, 0.8125f);
}

TEST(BallisticTrajectory, FlatteningAndItsInverse)
{
    ScopedSettings settings;
    EXPECT_FLOAT_EQ(flattenHeight(float(std::exp(1.0) - 1.0), 0.f), 1.f);
    EXPECT_EQ(flattenHeight(5.f, 5.f), 5.f);
    EXPECT_EQ(flattenHeight(3.f, 5.f), 3.f);
    EXPECT_FLOAT_EQ(unflattenHeight(flattenHeight(7.5f, 0.f)), 7.5f);
    EXPECT_EQ(unflattenHeight(-2.f), -2.f);
    flatteningCoefficient = 0.f;
    EXPECT_EQ(flattenHeight(7.5f, 0.f), 7.5f);
    EXPECT_EQ(unflattenHeight(7.5f), 7.5f);
    flatteningCoefficient = std::nanf("");
    EXPECT_EQ(flattenHeight(7.5f, 0.f), 7.5f);
    // A negative coefficient stretches heights up to where the logarithm
    // has no value; beyond it the height stays as it is, never NaN.
    flatteningCoefficient = -0.5f;
    EXPECT_FLOAT_EQ(flattenHeight(1.f, 0.f), float(std::log(0.5) / -0.5));
    EXPECT_EQ(flattenHeight(2.f, 0.f), 2.f);
    EXPECT_EQ(flattenHeight(3.f, 0.f), 3.f);
}

TEST(BallisticTrajectory, BendMovesTheStartOntoTheShooterAndThePathThroughTheTarget)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    ASSERT_TRUE(computeTrajectory(10.f, 0.1f, 0.f, 100.f, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, false, 1, 0.f, *samples));
    const uint64_t n = samples->count;
    auto bent = std::make_unique<SampleArray>(*samples);
    // A target beside a sample, square to the path: that sample moves onto it.
    const TrajectorySample& on = samples->samples[20];
    const Vector3 target{on.x + 0.25f, on.y, on.z};
    bendToTarget(*bent, {1.f, 2.f, 0.f}, target);
    ASSERT_EQ(bent->count, n);
    EXPECT_FLOAT_EQ(bent->samples[0].x, 1.f);
    EXPECT_FLOAT_EQ(bent->samples[0].y, 2.f);
    EXPECT_FLOAT_EQ(bent->samples[20].x, target.x);
    EXPECT_FLOAT_EQ(bent->samples[20].y, target.y);
    EXPECT_EQ(bent->samples[20].time, on.time);

    // One sample, or a target behind the shooter, changes nothing.
    auto unchanged = std::make_unique<SampleArray>(*samples);
    bendToTarget(*unchanged, {1.f, 2.f, 0.f}, {0.f, 1.f, -5.f});
    EXPECT_EQ(std::memcmp(unchanged->samples, samples->samples, sizeof(TrajectorySample) * n), 0);
    unchanged->count = 1;
    bendToTarget(*unchanged, {1.f, 2.f, 0.f}, target);
    EXPECT_EQ(unchanged->samples[0].x, 0.f);
}

TEST(BallisticTrajectory, RangeOfAShotAndItsLimits)
{
    ScopedSettings settings;
    expectRelative(trajectoryDistance(55.f, 0.152f, 0.3f, 900.f, 0.f, 0.1f), 174.48186);
    // A start below 0 has flown nowhere.
    EXPECT_EQ(trajectoryRange(55.f, 0.152f, 0.3f, 900.f, -1.f, 0.1f), std::make_pair(0.f, 0.f));
    // From height 0 downwards: the raw first step, divided by the scale.
    const auto [distance, time] = trajectoryRange(55.f, 0.152f, 0.3f, 900.f, 0.f, -0.1f);
    EXPECT_NEAR(distance, 900.f * std::cos(0.1f) * 0.100099996f / 60.f, 1e-4f);
    EXPECT_FLOAT_EQ(time, 0.100099996f / 60.f);
    // Too far first, at any scale.
    for (float scale : {60.f, 1.f}) {
        ballisticScale = scale;
        EXPECT_EQ(trajectoryRange(10.f, 0.1f, 0.f, 1e6f, 10.f, 0.f), std::make_pair(1400.f, 0.f)) << scale;
    }
}

TEST(BallisticTrajectory, NonsenseParametersEndInsteadOfSteppingForever)
{
    ScopedSettings settings;
    const float nan = std::nanf("");
    EXPECT_EQ(trajectoryRange(nan, 0.152f, 0.3f, 900.f, 1.f, 0.1f), std::make_pair(1400.f, 0.f));
    EXPECT_EQ(trajectoryRange(55.f, 0.152f, 0.3f, 900.f, nan, 0.1f), std::make_pair(1400.f, 0.f));
    auto samples = emptyArray();
    EXPECT_TRUE(computeTrajectory(55.f, 0.152f, 0.3f, nan, {0.f, 5.f, 0.f}, {0.f, 0.f, 1.f}, false, 1, 0.f, *samples));
    EXPECT_LT(samples->count, 5u);
}

TEST(BallisticTrajectory, ShotPathGoesOnOnceWhenItEndsAboveTheWater)
{
    ScopedSettings settings;
    auto samples = emptyArray();
    // Ends at the range limit, 1400 world units out, well above the water.
    ASSERT_TRUE(buildShotSamples({0.f, 100.f, 0.f}, {0.f, 0.f, 1.f}, 10.f, 0.1f, 0.f, 100000.f, nullptr, *samples));
    const TrajectorySample& last = samples->samples[samples->count - 1];
    EXPECT_EQ(last.y, 0.f);
    EXPECT_GT(last.z, 1400.f);
    // Times keep rising across the joint.
    for (uint64_t i = 1; i < samples->count; ++i) {
        EXPECT_GE(samples->samples[i].time, samples->samples[i - 1].time) << i;
    }
}

TEST(UnderWater, ClosedFormsAgreeWithEachOther)
{
    const float k = 0.049519338f;
    expectRelative(distUnderWater(0.5f, 100.f, 0.152f, 55.f, 0.3f), 25.159317);
    expectRelative(veloUnderWater(25.159317f, 100.f, 0.152f, 55.f, 0.3f), 28.768972);
    expectRelative(veloUnderWater(25.159317f, 100.f, 0.152f, 55.f, 0.3f), 100.0 / (1.0 + k * 100.0 * 0.5));
    EXPECT_NEAR(timeUnderWater(25.159317f, 100.f, 0.152f, 55.f, 0.3f), 0.5f, 1e-5f);
    EXPECT_EQ(distUnderWater(0.f, 100.f, 0.152f, 55.f, 0.3f), 0.f);
    EXPECT_EQ(veloUnderWater(0.f, 100.f, 0.152f, 55.f, 0.3f), 100.f);
    EXPECT_TRUE(std::isnan(distUnderWater(0.5f, 100.f, 0.152f, 55.f, 0.f)));
    EXPECT_EQ(veloUnderWater(25.f, 100.f, 0.152f, 55.f, 0.f), 100.f);
    EXPECT_TRUE(std::isnan(timeUnderWater(25.f, 100.f, 0.152f, 55.f, 0.f)));
}

TEST(TemplateFit, EndsLandOnStartAndEnd)
{
    const Vector3 points[] = {{0.f, 0.f, 0.f}, {1.f, 1.f, 0.f}, {2.f, 0.f, 0.f}};
    Vector3 out[3];
    fitTemplate(points, 3, {10.f, 0.f, 0.f}, {14.f, 0.f, 0.f}, out);
    EXPECT_EQ(out[0], (Vector3{10.f, 0.f, 0.f}));
    EXPECT_EQ(out[1], (Vector3{12.f, 1.f, 0.f}));
    EXPECT_EQ(out[2], (Vector3{14.f, 0.f, 0.f}));
    // A template whose ends nearly meet is shifted whole onto the end.
    const Vector3 loop[] = {{0.f, 0.f, 0.f}, {1.f, 1.f, 0.f}, {0.005f, 0.f, 0.f}};
    fitTemplate(loop, 3, {10.f, 0.f, 0.f}, {20.f, 0.f, 0.f}, out);
    EXPECT_FLOAT_EQ(out[1].x, 20.995f);
    EXPECT_EQ(out[1].y, 1.f);
}

} // namespace
} // namespace Ballistics
