#include "resmgr/hopscotch_table.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

using resmgr::HopscotchTable;

TEST(HopscotchTableTest, FirstInsertionGrowsTheEmptyMapTo97)
{
    HopscotchTable<uint64_t> map;
    EXPECT_EQ(map.find(5), -1);
    EXPECT_EQ(map.insert(5), -1);
    ASSERT_TRUE(map.set(5, 42));
    EXPECT_EQ(map.capacity(), 97);
    EXPECT_EQ(map.primeIndex(), 0);
    EXPECT_EQ(map.valueAt(map.find(5)), 42u);
}

TEST(HopscotchTableTest, ThirtyOneKeysShareAHomeAndTheThirtySecondGrowsTheMap)
{
    HopscotchTable<uint64_t> map;
    ASSERT_TRUE(map.rehash(0));
    for (uint64_t i = 0; i < 31; ++i) {
        EXPECT_EQ(map.insert(5 + 97 * i), int32_t(5 + i));
    }
    EXPECT_EQ(map.insert(5 + 97 * 31), -1);
    for (uint64_t i = 0; i < 31; ++i)
        map.valueAt(map.find(5 + 97 * i)) = uint32_t(i);

    ASSERT_TRUE(map.set(5 + 97 * 31, 31));
    EXPECT_EQ(map.capacity(), 193);
    for (uint64_t i = 0; i < 32; ++i) {
        ASSERT_GE(map.find(5 + 97 * i), 0);
        EXPECT_EQ(map.valueAt(map.find(5 + 97 * i)), i);
    }
}

TEST(HopscotchTableTest, LastBucketWrapsToTheFirst)
{
    HopscotchTable<uint32_t> map;
    ASSERT_TRUE(map.rehash(0));
    EXPECT_EQ(map.insert(96), 96);
    EXPECT_EQ(map.insert(96 + 97), 0);
    EXPECT_EQ(map.buckets()[96].neighbourhood, resmgr::kHopscotchOccupied | 0b11u);
    EXPECT_EQ(map.find(96 + 97), 0);
}

TEST(HopscotchTableTest, DisplacementKeepsEveryEntryFindable)
{
    // Keys crowded around few homes force entries to move towards the free
    // bucket; a plain map checks every key and value after each growth.
    HopscotchTable<uint64_t> map;
    std::unordered_map<uint64_t, uint32_t> expected;
    std::mt19937_64 random(3);
    for (uint32_t i = 0; i < 3000; ++i) {
        const uint64_t key = (random() % 8) + 97 * (random() % 100000) + (i % 3 == 0 ? random() : 0);
        expected[key] = i;
        ASSERT_TRUE(map.set(key, i));
    }
    for (const auto& [key, value] : expected) {
        const int32_t at = map.find(key);
        ASSERT_GE(at, 0);
        EXPECT_EQ(map.valueAt(at), value);
    }
    EXPECT_EQ(map.find(uint64_t(1) << 63), -1);
    map.clear();
    EXPECT_EQ(map.find(expected.begin()->first), -1);
}

TEST(HopscotchTableTest, GrowthPastTheLastPrimeKeepsTheMap)
{
    HopscotchTable<uint32_t> map;
    ASSERT_TRUE(map.set(7, 1));
    EXPECT_FALSE(map.rehash(resmgr::kHopscotchPrimeCount));
    EXPECT_EQ(map.capacity(), 97);
    EXPECT_EQ(map.valueAt(map.find(7)), 1u);
}

} // namespace
