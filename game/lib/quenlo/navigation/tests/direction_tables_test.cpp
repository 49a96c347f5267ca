#include "quenlo/navigation/direction_tables.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

TEST(DirectionTables, EightHeadingAnglesAndSectorBounds)
{
    const Navigation::DirectionSet& set = Navigation::directionSet8();
    ASSERT_EQ(set.count, 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(set.angles[i], static_cast<float>(i) * pi / 4, 1e-5f) << i;
        EXPECT_NEAR(set.sectorBounds[i], static_cast<float>(2 * i + 1) * pi / 8, 1e-5f) << i;
    }
}

TEST(DirectionTables, SixteenHeadingAngles)
{
    const Navigation::DirectionSet& set = Navigation::directionSet16();
    ASSERT_EQ(set.count, 16u);
    EXPECT_FLOAT_EQ(set.angles[0], 0);
    EXPECT_FLOAT_EQ(set.angles[1], std::atan2(1.f, 2.f));
    EXPECT_NEAR(set.angles[4], pi / 2, 1e-6f);
    EXPECT_NEAR(set.angles[8], pi, 1e-6f);
    EXPECT_NEAR(set.angles[12], 3 * pi / 2, 1e-5f);
    for (size_t i = 0; i + 1 < 16; ++i) {
        EXPECT_LT(set.angles[i], set.sectorBounds[i]) << i;
        EXPECT_LT(set.sectorBounds[i], set.angles[i + 1]) << i;
    }
    EXPECT_NEAR(set.sectorBounds[15], set.angles[15] + (2 * pi - set.angles[15]) / 2, 1e-5f);
}

TEST(DirectionTables, TwoStepMovesOfHeadingZero)
{
    using Navigation::CellOffset;
    const auto& moves = Navigation::twoStepMoves();
    const CellOffset expected[4][3] = {{{-1, 2}, {0, 1}, {-1, 1}},
                                       {{1, 2}, {0, 1}, {1, 1}},
                                       {{1, -2}, {0, -1}, {1, -1}},
                                       {{-1, -2}, {0, -1}, {-1, -1}}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(moves[k].sum, expected[k][0]) << k;
        EXPECT_EQ(moves[k].first, expected[k][1]) << k;
        EXPECT_EQ(moves[k].second, expected[k][2]) << k;
    }
    for (const auto& move : moves)
        EXPECT_EQ(move.sum, (CellOffset{move.first.dx + move.second.dx, move.first.dy + move.second.dy}));
}

TEST(DirectionTables, LinksPointIntoTheirHeadingsBlock)
{
    const Navigation::DirectionSet& set = Navigation::directionSet8();
    const Navigation::Link& east = set.links[2];
    EXPECT_EQ(east.offset, (Navigation::CellOffset{1, 0}));
    EXPECT_EQ(east.turnLeft, (Navigation::CellOffset{1, 1}));
    EXPECT_EQ(east.turnRight, (Navigation::CellOffset{1, -1}));
    EXPECT_EQ(east.opposite, 6);
    EXPECT_EQ(east.twoStepMoves, &Navigation::twoStepMoves()[8]);
    EXPECT_EQ(Navigation::directionSet16().links[5].opposite, 13);
}

} // namespace
