#include "ari/command_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ari::CommandList;
using ari::CommandMemoryPool;

constexpr uint64_t MiB = 1024 * 1024;

struct alignas(16) Record48 {
    uint32_t type = 1;
    uint8_t bytes[44] = {};
};
static_assert(sizeof(Record48) == 48);

struct alignas(16) Record16 {
    uint32_t type = 1;
};

std::vector<uint64_t> pageSizes(const CommandMemoryPool& pool)
{
    std::vector<uint64_t> sizes;
    for (const auto& page : pool.pages) {
        sizes.push_back(page.size);
    }
    return sizes;
}

TEST(CommandList, RecordsIntoTheInitialPageWithoutGrowing)
{
    CommandList list(64, 0x200000);
    for (int i = 0; i < 100; ++i) {
        list.append(Record48{});
    }
    EXPECT_EQ(list.commands.size(), 100u);
    EXPECT_EQ(list.memory.pagesAdded, 0u);
    EXPECT_EQ(list.memory.pages.front().used, 4800u);
    for (const void* record : list.commands) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
    }
}

TEST(CommandList, GrowsByDoublingTheLastPage)
{
    CommandList list(4, 64);
    list.allocate(48);
    const void* record = list.append(Record48{});
    EXPECT_EQ(pageSizes(list.memory), (std::vector<uint64_t>{64, 128}));
    EXPECT_EQ(record, list.memory.pages.back().base);
    EXPECT_EQ(list.memory.pagesAdded, 1u);

    CommandList small(4, 16);
    small.append(Record16{});
    small.append(Record16{});
    EXPECT_EQ(pageSizes(small.memory), (std::vector<uint64_t>{16, 32}));

    CommandList empty(4, 0);
    empty.append(Record48{});
    EXPECT_EQ(pageSizes(empty.memory), (std::vector<uint64_t>{0, 128}));
}

TEST(CommandList, PageSizesStopAtOneGibibyte)
{
    struct Case {
        uint64_t last, record, expected;
    };
    const Case cases[] = {
        {64, 48, 128},
        {16, 16, 32},
        {0, 48, 128},
        {0, 40, 128},
        {0, 12, 32},
        {0x10000000, 48, 0x20000000},
        {0x20000000, 48, 0x40000000},
        {0x40000000, 48, 0x40000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandMemoryPool::grownPageSize(c.last, c.record), c.expected) << c.last << " " << c.record;
    }
}

// Builds a pool of the given page sizes with `used` bytes spread from the
// front, as a recording would have left it.
CommandMemoryPool recordedPool(uint64_t initial, std::vector<uint64_t> sizes, uint64_t used)
{
    CommandMemoryPool pool(initial);
    pool.pages.clear();
    for (uint64_t size : sizes) {
        pool.pages.emplace_back(size);
    }
    for (auto& page : pool.pages) {
        const uint64_t take = std::min(used, page.size);
        page.used = take;
        page.cursor = page.base + take;
        used -= take;
    }
    return pool;
}

TEST(CommandMemoryPool, ResetKeepsTheInitialPageAndTheLargestWhenNeeded)
{
    struct Case {
        uint64_t initial;
        std::vector<uint64_t> pages;
        uint64_t used;
        std::vector<uint64_t> kept;
    };
    const Case cases[] = {
        {2 * MiB, {2 * MiB, 4 * MiB, 8 * MiB}, 3 * MiB, {2 * MiB, 8 * MiB}},
        {2 * MiB, {2 * MiB, 4 * MiB, 8 * MiB}, 1 * MiB, {2 * MiB}},
        {2 * MiB, {4 * MiB, 8 * MiB}, 3 * MiB, {8 * MiB}},
        {2 * MiB, {4 * MiB, 2 * MiB}, 1 * MiB, {2 * MiB}},
        {2 * MiB, {2 * MiB}, 1 * MiB, {2 * MiB}},
    };
    for (const Case& c : cases) {
        CommandMemoryPool pool = recordedPool(c.initial, c.pages, c.used);
        pool.reset();
        EXPECT_EQ(pageSizes(pool), c.kept);
        EXPECT_EQ(pool.usedBytes(), 0u);
        for (const auto& page : pool.pages) {
            EXPECT_EQ(page.cursor, page.base);
        }
    }
}

TEST(CommandList, RenderCallbackGrowsOnlyWhenLessThan48BytesAreFree)
{
    CommandList exact(4, 96);
    exact.allocate(48);
    exact.addRenderCallback(nullptr, nullptr, 0, nullptr, false);
    EXPECT_EQ(exact.memory.pages.size(), 1u);

    // Records take whole 16-byte blocks, so 32 bytes are left free here.
    CommandList tight(4, 96);
    tight.allocate(49);
    tight.addRenderCallback(nullptr, nullptr, 0, nullptr, true);
    EXPECT_EQ(pageSizes(tight.memory), (std::vector<uint64_t>{96, 192}));
    const auto* record = static_cast<const ari::RenderCallbackCommand*>(tight.commands.back());
    EXPECT_EQ(record->type, ari::CommandType::RenderCallback);
    EXPECT_EQ(record->preserveState, 1);
}

TEST(CommandList, SwapContentsMovesRecordsWithTheirPages)
{
    CommandList a(4, 64), b(4, 128);
    const void* record = a.append(Record48{});
    a.swapContents(b);
    EXPECT_TRUE(a.empty());
    ASSERT_EQ(b.commands.size(), 1u);
    EXPECT_EQ(b.commands[0], record);
    EXPECT_EQ(b.memory.pages.front().size, 64u);
    EXPECT_EQ(b.memory.initialPageSize, 128u);
    EXPECT_EQ(a.memory.pages.front().size, 128u);
}

TEST(CommandRecords, NamesOfTheTypeCodes)
{
    EXPECT_STREQ(ari::commandTypeName(0), "DrawIndexedPrimitive");
    EXPECT_STREQ(ari::commandTypeName(15), "QueryEnd");
    EXPECT_STREQ(ari::commandTypeName(17), "RenderCallback");
    EXPECT_STREQ(ari::commandTypeName(18), "NumValues");
    EXPECT_STREQ(ari::commandTypeName(19), "<UNHANDLED COMMAND TYPE>");
}

} // namespace
