#include "resmgr/data_section_census.h"

#include <gtest/gtest.h>

#include <functional>

#include "resmgr/bin_section.h"
#include "test_support.h"

namespace {

using namespace ResMgrTest;

DataSectionPtr section(const char* name = "s")
{
    return DataSectionPtr(new BinSection(name, block("x")));
}

TEST(DSCStuffTest, ServesASectionWhileItLives)
{
    DSCStuff* census = DSCStuff::instance();
    DataSectionPtr loaded = section();
    EXPECT_EQ(census->add("census/live.xml", loaded).get(), loaded.get());
    EXPECT_EQ(census->find("census/live.xml").get(), loaded.get());
    EXPECT_FALSE(census->find("census/live.xm"));
    EXPECT_FALSE(census->find("census/live.xml2"));

    DataSection* raw = loaded.get();
    loaded.reset(); // the census holds no reference: the section goes
    EXPECT_FALSE(census->find("census/live.xml"));
    DataSectionPtr fresh = section();
    EXPECT_EQ(census->add("census/live.xml", fresh).get(), fresh.get());
    (void)raw;
}

TEST(DSCStuffTest, SecondAddForALivePathKeepsTheFirst)
{
    DSCStuff* census = DSCStuff::instance();
    DataSectionPtr first = section("first");
    census->add("census/twice", first);
    DataSectionPtr second = section("second");
    DataSection* secondRaw = second.get();
    DataSectionPtr served = census->add("census/twice", std::move(second));
    EXPECT_EQ(served.get(), first.get());
    EXPECT_EQ(census->find("census/twice").get(), first.get());
    (void)secondRaw;
}

// A section that runs a probe from its destructor, while its count is
// already zero but before it has left the census.
class DyingProbe : public BinSection {
public:
    explicit DyingProbe(std::function<void()> probe) : BinSection("dying", nullptr), probe_(std::move(probe)) {}
    ~DyingProbe() override { probe_(); }

private:
    std::function<void()> probe_;
};

TEST(DSCStuffTest, ADyingSectionIsNeverHandedOut)
{
    DSCStuff* census = DSCStuff::instance();
    DataSectionPtr replacement = section("replacement");
    bool foundWhileDying = true;
    DataSection* servedWhileDying = nullptr;
    DataSectionPtr dying(new DyingProbe([&] {
        foundWhileDying = static_cast<bool>(census->find("census/dying"));
        servedWhileDying = census->add("census/dying", replacement).get();
    }));
    census->add("census/dying", dying);
    dying.reset();
    EXPECT_FALSE(foundWhileDying);
    EXPECT_EQ(servedWhileDying, replacement.get());
    // The dying section's own removal left the replacement in place.
    EXPECT_EQ(census->find("census/dying").get(), replacement.get());
}

TEST(DSCStuffTest, OneSectionHasOnePath)
{
    DSCStuff* census = DSCStuff::instance();
    DataSectionPtr moved = section();
    census->add("census/old", moved);
    census->add("census/new", moved);
    EXPECT_FALSE(census->find("census/old"));
    EXPECT_EQ(census->find("census/new").get(), moved.get());
    moved.reset();
    EXPECT_FALSE(census->find("census/new"));
}

TEST(DSCStuffTest, RemoveAndClear)
{
    DSCStuff* census = DSCStuff::instance();
    DataSectionPtr a = section();
    DataSectionPtr b = section();
    census->add("census/a", a);
    census->add("census/b", b);
    census->remove(a.get());
    EXPECT_FALSE(census->find("census/a"));
    DataSectionPtr stranger = section();
    census->remove(stranger.get()); // never entered: nothing changes
    stranger.reset();
    EXPECT_EQ(census->find("census/b").get(), b.get());
    census->clear();
    EXPECT_FALSE(census->find("census/b"));
}

TEST(DSCStuffDeathTest, SectionsOutliveTheCensusAtShutdown)
{
    // In a child process, so the census of the other tests stays.
    EXPECT_EXIT(
        {
            DataSectionPtr survivor = section();
            DSCStuff::instance()->add("census/survivor", survivor);
            DSCStuff::deleteInstance();
            if (DSCStuff::existingInstance() != nullptr)
                std::_Exit(1);
            survivor.reset(); // finds no census, touches nothing
            std::_Exit(DSCStuff::existingInstance() == nullptr ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
