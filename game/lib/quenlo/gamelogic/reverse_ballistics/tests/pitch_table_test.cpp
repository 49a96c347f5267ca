#include "quenlo/gamelogic/reverse_ballistics/pitch_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "quenlo/gamelogic/reverse_ballistics/fast_pitches.h"
#include "quenlo/gamelogic/tests/scoped_settings.h"

namespace ReverseBallistics {
namespace {

const AmmoKey kShell{55.f, 0.152f, 0.3f, 900.f};

// One table for the whole suite: a build costs 248 simulated shots.
class PitchTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Ballistics::ScopedSettings settings;
        table_ = new AmmoPitchTable("shell", kShell);
    }
    static void TearDownTestSuite()
    {
        delete table_;
        table_ = nullptr;
    }

    Ballistics::ScopedSettings settings_;
    static AmmoPitchTable* table_;
};
AmmoPitchTable* PitchTableTest::table_ = nullptr;

TEST(PitchTableShape, RowDistancesFollowTheRange)
{
    const std::vector<float> sixty = rowDistances(60.f);
    ASSERT_EQ(sixty.size(), 50u);
    EXPECT_FLOAT_EQ(sixty[39], 39.1f);
    EXPECT_FLOAT_EQ(sixty.back(), 58.1f);
    const std::vector<float> hundred = rowDistances(100.f);
    ASSERT_EQ(hundred.size(), 65u);
    EXPECT_NEAR(hundred.back(), 96.1f, 1e-4f);
    // Nonsense ranges give no rows instead of an undefined conversion.
    EXPECT_TRUE(rowDistances(std::nanf("")).empty());
}

TEST(PitchTableShape, AnglesFromMinus15ToJustBelow45Degrees)
{
    const std::vector<float> angles = pitchAngles();
    ASSERT_EQ(angles.size(), 234u);
    EXPECT_EQ(angles.front(), -0.2617994f);
    EXPECT_NEAR(angles.back() / 0.017453292f, 44.94f, 0.005f);
    EXPECT_NEAR(angles[1] - angles[0], 0.00069f, 0.000005f);
}

TEST(PitchTableShape, LimitsAndColumns)
{
    Ballistics::ScopedSettings settings;
    EXPECT_NEAR(pitchLimits(355.f, 30.f).lo, -5.f * 0.017453292f, 1e-6f);
    EXPECT_FLOAT_EQ(pitchLimits(-5.f, 60.f).hi, 0.7853982f);
    EXPECT_FLOAT_EQ(pitchLimits(-5.f, 30.f).hi, 30.f * 0.017453292f);
    EXPECT_NEAR(heightColumn(2.f, 0.f), 28.610944f, 1e-5f);
    EXPECT_FLOAT_EQ(heightColumn(0.f, 2.f), 35.f + 6.389056f);
    Ballistics::flatteningCoefficient = 0.f;
    EXPECT_EQ(heightColumn(2.f, 0.f), 33.f);
}

TEST(PitchTableShape, KeysOrderNaNAfterEveryNumber)
{
    const float nan = std::nanf("");
    EXPECT_TRUE(totalLess(1.f, nan));
    EXPECT_FALSE(totalLess(nan, 1.f));
    EXPECT_FALSE(totalLess(nan, nan));
    const AmmoKeyLess less;
    const AmmoKey a{nan, 1.f, 1.f, 1.f};
    const AmmoKey b{nan, 1.f, 1.f, 2.f};
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
    EXPECT_FALSE(less(a, a));
}

TEST_F(PitchTableTest, TableMatchesTheDerivedGoldens)
{
    const PitchTable& table = table_->table();
    EXPECT_EQ(table.rowCount(), 188u);
    EXPECT_EQ(table_->correction().size(), 14u);
    const float pitch = table_->getPitch(0.5f, -5.f, 45.f, 200.f, 0.f);
    EXPECT_NEAR(pitch, 0.11970f, 0.11970f * 1e-4f);
    const float time = table_->getTimeToTarget(0.5f, 200.f, 0.f);
    EXPECT_NEAR(time, 19.477f, 19.477f * 1e-4f);
    // The pitch flown from 0.5 lands within 0.5 % of the distance.
    const float landing =
        Ballistics::trajectoryDistance(kShell.mass, kShell.diameter, kShell.airDragCoeff, kShell.speed, 0.5f, pitch);
    EXPECT_NEAR(landing, 200.f, 1.f);
}

TEST_F(PitchTableTest, LookupsClampToTheEdges)
{
    const PitchTable& table = table_->table();
    // Below the first row and beyond the last: the edge rows.
    EXPECT_EQ(table.pitchAt(0.f, 35.f), table.pitchAt(0.1f, 35.f));
    EXPECT_EQ(table.pitchAt(5000.f, 35.f), table.pitchAt(4000.f, 35.f));
    // Columns beyond a row's samples: the edge samples.
    EXPECT_EQ(table.pitchAt(100.1f, -1000.f), table.pitchAt(100.1f, -900.f));
    EXPECT_EQ(table.pitchAt(100.1f, 1e6f), table.pitchAt(100.1f, 1e5f));
    // At distance 0 the correction has no weight: the limits alone apply.
    EXPECT_EQ(table_->getPitch(0.f, -15.f, 45.f, 0.f, 0.f), table.pitchAt(0.f, 35.f));
    // Limits hold.
    EXPECT_FLOAT_EQ(table_->getPitch(0.5f, 355.f, 30.f, 0.5f, 100.f), 30.f * 0.017453292f);
    EXPECT_NEAR(table_->getPitch(50.f, 355.f, 45.f, 1.f, 0.f), -5.f * 0.017453292f, 1e-6f);
}

TEST_F(PitchTableTest, EmptyRowsCountAsAbsent)
{
    // A table whose middle and last rows no trajectory reached.
    std::vector<PitchRow> rows = {{1.f, {{30.f, 0.1f, 1.f}, {40.f, 0.2f, 2.f}}},
                                  {2.f, {}},
                                  {3.f, {{30.f, 0.3f, 3.f}, {40.f, 0.4f, 4.f}}},
                                  {4.f, {}}};
    const PitchTable table("holes", kShell, rows);
    EXPECT_EQ(table.bytesCount(), 4u * 24u + 4u * 12u);
    EXPECT_FLOAT_EQ(table.pitchAt(2.f, 30.f), 0.2f);
    EXPECT_FLOAT_EQ(table.pitchAt(4.f, 40.f), 0.4f);
    EXPECT_FLOAT_EQ(table.timeAt(10.f, 35.f), 3.5f);
    const PitchTable empty("none", kShell, {{1.f, {}}});
    EXPECT_EQ(empty.pitchAt(1.f, 35.f), 0.f);
}

TEST_F(PitchTableTest, IdealPitchAndReachability)
{
    const float ideal = table_->getIdealPitch(0.5f, -5.f, 45.f, 200.f, 0.f);
    EXPECT_NEAR(ideal, table_->getPitch(0.5f, -5.f, 45.f, 200.f, 0.f), 0.01f);
    // The refined shot passes close by the target.
    const ApproachResult r = closestApproach(kShell, {0.f, 0.5f, 0.f}, {200.f, 0.f, 0.f}, ideal);
    EXPECT_LT(r.nearest, 0.5f);
    // Kept as it is: the shooter height is scaled twice, so a shooter 2 up
    // starts at 120 and clears a point 100 up 50 away when shooting level.
    Ballistics::flatteningCoefficient = 0.f;
    EXPECT_TRUE(table_->isPointReachable(2.f, 50.f, 100.f, 0.f));
    EXPECT_FALSE(table_->isPointReachable(2.f, 50.f, 125.f, 0.f));
    // A start below the water gives no segment: reachable.
    EXPECT_EQ(closestApproach(kShell, {0.f, -1.f, 0.f}, {10.f, 0.f, 0.f}, 0.f).side, 0);
}

TEST_F(PitchTableTest, FastPitches)
{
    const PitchLimits limits = pitchLimits(-5.f, 30.f);
    const FastPitchList list(table_->table(), table_->correction(), limits.lo, limits.hi, 0.5f);
    EXPECT_EQ(list.maxPitch(), limits.hi);
    ASSERT_GT(list.minDistance(), 0.1f);
    EXPECT_EQ(list.pitchForDistance({0.f, 0.f, 0.f}, {0.03f, 0.f, 0.04f}, 1.f), 0.f);
    // At the maximum distance and beyond: entry 39 less the elevation term.
    const float x = list.maxDistance();
    const float elevation = std::atan2(0.5f, x) * 1.2f;
    EXPECT_FLOAT_EQ(list.pitchForDistance({0.f, 0.5f, 0.f}, {x, 0.f, 0.f}, 1.f),
                    std::min(list.pitches()[39] - elevation, list.pitches()[0]));
    EXPECT_FLOAT_EQ(list.pitchForDistance({0.f, 0.5f, 0.f}, {x * 2.f, 0.f, 0.f}, 1.f),
                    std::min(list.pitches()[39] - std::atan2(0.5f, 2.f * x) * 1.2f, list.pitches()[0]));
    // A list of equal distances converts no out-of-range index.
    const FastPitchList flat(table_->table(), table_->correction(), 0.2f, 0.2f, 0.5f);
    EXPECT_FALSE(std::isnan(flat.pitchForDistance({0.f, 0.5f, 0.f}, {flat.maxDistance() + 5.f, 0.f, 0.f}, 1.f)));
}

TEST(PitchTableDeterminism, SameTableTwiceGivesTheSameBits)
{
    Ballistics::ScopedSettings settings;
    const AmmoKey key{10.f, 0.1f, 0.25f, 600.f};
    const std::vector<PitchRow> a = PitchTable::buildRows(key);
    const std::vector<PitchRow> b = PitchTable::buildRows(key);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].samples.size(), b[i].samples.size()) << i;
        EXPECT_EQ(std::memcmp(a[i].samples.data(), b[i].samples.data(), a[i].samples.size() * sizeof(PitchSample)), 0)
            << i;
    }
}

} // namespace
} // namespace ReverseBallistics
