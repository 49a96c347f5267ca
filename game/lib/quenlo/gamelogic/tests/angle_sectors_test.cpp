#include "quenlo/gamelogic/angle_sectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Math {
namespace {

constexpr float kTurn = 6.2831855f;

void expectArcs(const std::vector<Vector2>& sectors, float margin, const std::vector<Vector2>& expected)
{
    const std::vector<Vector2> arcs = invertSectors(sectors, margin);
    ASSERT_EQ(arcs.size(), expected.size());
    for (size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_NEAR(arcs[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(arcs[i].y, expected[i].y, 1e-5f) << i;
    }
}

TEST(InvertSectors, FreeArcsOfTheCircle)
{
    const std::vector<Vector2> none = invertSectors({}, 0.f);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], Vector2(0.f, kTurn));
    expectArcs({{1.f, 2.f}}, 0.f, {{2.f, 1.f + kTurn}});
    expectArcs({{0.f, 1.f}, {2.f, 3.f}}, 0.f, {{1.f, 2.f}, {3.f, kTurn}});
    // A sector across zero, and one given past a turn.
    expectArcs({{-0.5f, 0.5f}, {3.f, 4.f}}, 0.f, {{0.5f, 3.f}, {4.f, kTurn - 0.5f}});
    expectArcs({{0.f, 7.f}}, 0.f, {{7.f - kTurn, kTurn}});
    // A sector inside a free arc that runs around the circle through it
    // cuts a gap into it.
    expectArcs({{1.f, 2.f}, {4.f, 5.f}}, 0.f, {{2.f, 4.f}, {5.f, 1.f + kTurn}});
}

TEST(InvertSectors, CoveredCircleLeavesNothing)
{
    expectArcs({{0.f, 4.f}, {3.f, kTurn + 0.5f}}, 0.f, {});
    expectArcs({{0.f, 4.f}, {3.f, kTurn + 0.5f}, {1.f, 2.f}}, 0.f, {});
    // An end a turn past the start reduces onto the start: not a full turn,
    // so the check for one does not empty the list.
    EXPECT_EQ(invertSectors(std::vector<Vector2>{{1.f, 1.f + kTurn}}, 0.f).size(), 1u);
}

TEST(InvertSectors, NarrowPiecesDropAndMarginsWiden)
{
    // The second sector leaves 0.0005 of the free arc.
    expectArcs({{0.f, 1.f}, {1.0005f, kTurn}}, 0.f, {});
    expectArcs({{0.f, 1.f}, {2.f, 3.f}}, 0.1f, {{0.9f, 2.1f}, {2.9f, kTurn + 0.1f}});
}

} // namespace
} // namespace Math
