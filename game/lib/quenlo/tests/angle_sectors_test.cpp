#include "quenlo/gamelogic/angle_sectors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

void expectArcs(const std::vector<Vector2>& sectors, float margin, const std::vector<Vector2>& expected)
{
    const std::vector<Vector2> free = Math::invertSectors(sectors, margin);
    ASSERT_EQ(free.size(), expected.size());
    for (size_t i = 0; i < free.size(); ++i) {
        EXPECT_NEAR(free[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(free[i].y, expected[i].y, 1e-5f) << i;
    }
}

TEST(InvertSectors, FreeArcsInTheOrderTheyArise)
{
    expectArcs({}, 0.f, {{0.f, kTwoPi}});
    expectArcs({{1.f, 2.f}}, 0.f, {{2.f, 1.f + kTwoPi}});
    expectArcs({{0.f, kPi / 2}}, 0.f, {{kPi / 2, kTwoPi}});
    expectArcs({{0.f, 1.f}, {2.f, 3.f}}, 0.f, {{1.f, 2.f}, {3.f, kTwoPi}});
    expectArcs({{0.f, kPi / 2}, {kPi, 3 * kPi / 2}}, 0.f, {{kPi / 2, kPi}, {3 * kPi / 2, kTwoPi}});
    expectArcs({{0.f, kPi / 2}, {kPi, 3 * kPi / 2}}, 0.1f,
               {{kPi / 2 - 0.1f, kPi + 0.1f}, {3 * kPi / 2 - 0.1f, kTwoPi + 0.1f}});
    // Overlapping blocked sectors merge.
    expectArcs({{0.f, 1.f}, {0.5f, 2.f}}, 0.f, {{2.f, kTwoPi}});
    // A blocked sector through 0.
    expectArcs({{3 * kPi / 2, kPi / 2}}, 0.f, {{kPi / 2, 3 * kPi / 2}});
}

TEST(InvertSectors, NothingFreeStaysNothingFree)
{
    expectArcs({{0.f, 4.f}, {3.f, kTwoPi + 0.5f}}, 0.f, {});
    expectArcs({{0.f, 4.f}, {3.f, kTwoPi + 0.5f}, {1.f, 2.f}}, 0.f, {});
    // A sector of a whole turn normalises to an empty one, not a full one:
    // its complement is the empty arc at its start.
    expectArcs({{1.f, 1.f + kTwoPi}}, 0.f, {{1.f, 1.f}});
    // A free piece shorter than 0.001 is dropped.
    expectArcs({{0.f, 1.f}, {1.0005f, kTwoPi}}, 0.f, {});
}

} // namespace
