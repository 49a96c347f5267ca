#include "resmgr/data_section_cache.h"

#include <gtest/gtest.h>

#include "resmgr/bin_section.h"
#include "resmgr/data_section_census.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;

DataSectionPtr sized(size_t bytes)
{
    return DataSectionPtr(new BinSection("s", block(std::string(bytes, 'x'))));
}

class DataSectionCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache_ = DataSectionCache::instance();
        cache_->clear();
        cache_->setMaxBytes(102400);
    }
    void TearDown() override
    {
        cache_->clear();
        cache_->setMaxBytes(0);
    }

    DataSectionCache* cache_ = nullptr;
};

TEST_F(DataSectionCacheTest, NothingIsCachedWhileTheBudgetIsZero)
{
    cache_->setMaxBytes(0);
    cache_->add("p", sized(10));
    EXPECT_FALSE(cache_->find("p"));
    EXPECT_EQ(cache_->currentBytes(), 0u);
}

TEST_F(DataSectionCacheTest, BudgetDecidesWhatStays)
{
    cache_->add("too big", sized(102401));
    EXPECT_FALSE(cache_->find("too big"));
    cache_->add("empty", sized(0));
    EXPECT_FALSE(cache_->find("empty"));

    cache_->add("first", sized(60000));
    cache_->add("second", sized(50000));
    EXPECT_FALSE(cache_->find("first"));
    EXPECT_TRUE(cache_->find("second"));
    EXPECT_EQ(cache_->currentBytes(), 50000u);
}

TEST_F(DataSectionCacheTest, FindMakesAnEntryTheMostRecent)
{
    cache_->add("a", sized(40000));
    cache_->add("b", sized(40000));
    EXPECT_TRUE(cache_->find("a"));
    cache_->add("c", sized(40000));
    EXPECT_TRUE(cache_->find("a"));
    EXPECT_FALSE(cache_->find("b"));
    EXPECT_TRUE(cache_->find("c"));
}

TEST_F(DataSectionCacheTest, UpdatingAPathKeepsItsPlace)
{
    cache_->add("a", sized(30000));
    cache_->add("b", sized(30000));
    DataSectionPtr replacement = sized(20000);
    cache_->find("a");
    cache_->find("b");
    cache_->add("a", replacement); // replaced in place: still the oldest
    EXPECT_EQ(cache_->currentBytes(), 50000u);
    cache_->add("c", sized(60000)); // evicts the least recent
    EXPECT_FALSE(cache_->find("a"));
    EXPECT_TRUE(cache_->find("b"));
}

TEST_F(DataSectionCacheTest, RemoveAndClearReleaseSections)
{
    DataSectionPtr kept = sized(100);
    DataSection* raw = kept.get();
    cache_->add("census/cached", kept);
    DSCStuff::instance()->add("census/cached", kept);
    kept.reset(); // the cache keeps it alive, so the census still serves it
    EXPECT_EQ(DSCStuff::instance()->find("census/cached").get(), raw);

    cache_->remove("census/cached");
    EXPECT_EQ(cache_->currentBytes(), 0u);
    EXPECT_FALSE(DSCStuff::instance()->find("census/cached"));

    cache_->add("x", sized(10));
    cache_->add("y", sized(10));
    cache_->clear();
    EXPECT_EQ(cache_->currentBytes(), 0u);
    EXPECT_FALSE(cache_->find("x"));
    cache_->remove("never there");
}

} // namespace
