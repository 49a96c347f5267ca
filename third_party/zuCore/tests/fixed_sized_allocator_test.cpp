#include "zuCore/fixed_sized_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

using Kind = ZU::FixedSizedAllocator::MemoryKind;

struct Call {
    bool allocate;
    std::size_t size; // 0 for a free
    Kind kind;
    bool operator==(const Call&) const = default;
};

// Records every call of the owner's memory functions.
class FixedSizedAllocatorTest : public ::testing::Test {
protected:
    void use(ZU::FixedSizedAllocator& allocator)
    {
        allocator.setMemoryFunctions(
            [this](std::size_t size, Kind kind) {
                calls.push_back({true, size, kind});
                return std::malloc(size);
            },
            [this](void* memory, Kind kind) {
                calls.push_back({false, 0, kind});
                std::free(memory);
            });
    }

    std::vector<Call> calls;
};

TEST_F(FixedSizedAllocatorTest, SizeClassesArePowersOfTwoFromEight)
{
    ZU::FixedSizedAllocator allocator(128, 65536);
    use(allocator);

    void* small = allocator.allocate(1);
    ASSERT_EQ(allocator.numPools(), 1u);
    EXPECT_EQ(allocator.itemSize(0), 8u);
    // A table of 64 entries, then a pool of 8,192 items of 8 bytes.
    EXPECT_EQ(calls, (std::vector<Call>{{true, 1024, Kind::PoolTable}, {true, 48 + 65536, Kind::Pool}}));

    calls.clear();
    void* medium = allocator.allocate(100);
    EXPECT_EQ(allocator.itemSize(1), 128u);
    EXPECT_EQ(calls, (std::vector<Call>{{true, 48 + 512 * 128, Kind::Pool}}));

    calls.clear();
    void* large = allocator.allocate(129);
    EXPECT_EQ(calls, (std::vector<Call>{{true, 129, Kind::Item}}));
    allocator.deallocate(large);
    EXPECT_EQ(calls.back(), (Call{false, 0, Kind::Item}));

    allocator.deallocate(small);
    allocator.deallocate(medium);
}

TEST_F(FixedSizedAllocatorTest, ClassesStayOrderedAndEachRequestUsesItsOwn)
{
    ZU::FixedSizedAllocator allocator(128, 4096);
    use(allocator);
    void* a = allocator.allocate(32);
    void* b = allocator.allocate(16);
    ASSERT_EQ(allocator.numPools(), 2u);
    EXPECT_EQ(allocator.itemSize(0), 16u);
    EXPECT_EQ(allocator.itemSize(1), 32u);
    EXPECT_EQ(calls.back(), (Call{true, 48 + 256 * 16, Kind::Pool})) << "16 bytes come from the 16-byte class";
    allocator.deallocate(a);
    allocator.deallocate(b);
}

TEST_F(FixedSizedAllocatorTest, WithoutAutoAddRequestsUseALargerClassOrTheOwner)
{
    ZU::FixedSizedAllocator allocator(128, 4096);
    use(allocator);
    void* a = allocator.allocate(64);
    allocator.setAutoAddPools(false);
    calls.clear();
    void* b = allocator.allocate(8);
    EXPECT_TRUE(calls.empty()) << "served by the 64-byte pool";
    EXPECT_EQ(allocator.numPools(), 1u);
    void* c = allocator.allocate(65);
    EXPECT_EQ(calls, (std::vector<Call>{{true, 65, Kind::Item}}));
    for (void* p : {a, b, c})
        allocator.deallocate(p);
}

TEST_F(FixedSizedAllocatorTest, ItemsAreDistinctAlignedAndPoolsGrowAndReturn)
{
    ZU::FixedSizedAllocator allocator(64, 192); // 48 bytes fall in the 64-byte class: three per pool
    use(allocator);
    std::set<void*> items;
    for (int i = 0; i < 7; ++i) {
        void* item = allocator.allocate(48);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(item) % 16, 0u);
        EXPECT_TRUE(items.insert(item).second) << "handed out twice";
    }
    int pools = 0;
    for (const Call& call : calls)
        pools += call.allocate && call.kind == Kind::Pool;
    EXPECT_EQ(pools, 3) << "three items per pool";

    calls.clear();
    for (void* item : items)
        allocator.deallocate(item);
    int returnedPools = 0;
    for (const Call& call : calls)
        returnedPools += !call.allocate && call.kind == Kind::Pool;
    EXPECT_EQ(returnedPools, 3);
    EXPECT_EQ(calls.back(), (Call{false, 0, Kind::PoolTable})) << "the table goes with the last pool";

    allocator.deallocate(nullptr);
    EXPECT_EQ(calls.back(), (Call{false, 0, Kind::PoolTable})) << "null is ignored";
}

TEST_F(FixedSizedAllocatorTest, ReleasedItemIsReusedAndTheOnlyItemReturnsItsPool)
{
    ZU::FixedSizedAllocator allocator(128, 1024);
    use(allocator);
    void* first = allocator.allocate(16);
    void* second = allocator.allocate(16);
    allocator.deallocate(first);
    EXPECT_EQ(allocator.allocate(16), first);
    allocator.deallocate(first);
    calls.clear();
    allocator.deallocate(second);
    EXPECT_EQ(calls, (std::vector<Call>{{false, 0, Kind::Pool}, {false, 0, Kind::PoolTable}}));
}

TEST_F(FixedSizedAllocatorTest, TheSixtyFifthPoolDoublesTheTable)
{
    ZU::FixedSizedAllocator allocator(64, 64); // one item per pool
    use(allocator);
    std::vector<void*> items;
    for (int i = 0; i < 64; ++i)
        items.push_back(allocator.allocate(64));
    calls.clear();
    items.push_back(allocator.allocate(64));
    EXPECT_EQ(calls, (std::vector<Call>{
                         {true, 2048, Kind::PoolTable}, {false, 0, Kind::PoolTable}, {true, 48 + 64, Kind::Pool}}));
    for (void* item : items)
        allocator.deallocate(item);
}

TEST_F(FixedSizedAllocatorTest, DestructionReturnsPoolsStillInUse)
{
    {
        ZU::FixedSizedAllocator allocator(128, 1024);
        use(allocator);
        allocator.allocate(8);
        allocator.allocate(128);
        calls.clear();
    }
    EXPECT_EQ(calls, (std::vector<Call>{{false, 0, Kind::Pool}, {false, 0, Kind::Pool}, {false, 0, Kind::PoolTable}}));
}

TEST(FixedSizedAllocatorDeathTest, BrokenInvariantsStopTheProgram)
{
    EXPECT_DEATH(
        {
            ZU::FixedSizedAllocator allocator(128, 1024);
            char* item = static_cast<char*>(allocator.allocate(16));
            allocator.deallocate(item + 8);
        },
        "ASSERTION FAILED: \\(offset % allocWithBoundSize\\) == 0\n.*fixed_sized_allocator.cpp : [0-9]+");
    EXPECT_DEATH(
        {
            ZU::FixedSizedAllocator allocator(128, 64);
            allocator.allocate(100);
        },
        "ASSERTION FAILED: numPoolItems > 0");
    EXPECT_DEATH(
        {
            ZU::FixedSizedAllocator allocator(std::size_t{1} << 20, std::size_t{1} << 20);
            for (std::size_t size = 8; size <= (std::size_t{1} << 20); size *= 2)
                allocator.allocate(size);
        },
        "ASSERTION FAILED: numPools_ < static_cast<size_t>\\(MaxPools\\)");
}

} // namespace
