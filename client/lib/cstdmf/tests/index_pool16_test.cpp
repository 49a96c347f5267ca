#include "cstdmf/index_pool16.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IndexPool16, HandlesStayValidWhileObjectsStayPacked)
{
    IndexPool16 pool;
    pool.init(4, 1);
    // The owner's packed objects: each remembers its handle.
    std::vector<std::uint16_t> objects;
    auto acquire = [&] {
        const std::uint16_t handle = pool.acquire();
        objects.push_back(handle);
        return handle;
    };
    auto release = [&](std::uint16_t handle) {
        const IndexPool16::Move move = pool.releaseHandle(handle);
        objects[move.to] = objects[move.from];
        objects.pop_back();
    };

    EXPECT_EQ(acquire(), 1);
    EXPECT_EQ(acquire(), 2);
    EXPECT_EQ(acquire(), 3);

    release(1);
    EXPECT_EQ(pool.count, 2);
    EXPECT_EQ(pool.indexOf(3), 0) << "the last object fills the hole";
    EXPECT_EQ(objects, (std::vector<std::uint16_t>{3, 2}));
    EXPECT_FALSE(pool.inUse(1));
    for (std::uint16_t handle : {2, 3})
        EXPECT_EQ(objects[pool.indexOf(handle)], handle);

    EXPECT_EQ(acquire(), 1) << "the last released handle comes back first";
    EXPECT_EQ(acquire(), 4);
    EXPECT_EQ(pool.acquire(), IndexPool16::NoHandle) << "every handle is in use";

    const IndexPool16::Move move = pool.releaseHandle(4);
    EXPECT_EQ(move.from, 3);
    EXPECT_EQ(move.to, 3) << "releasing the last object moves nothing else";
}

TEST(IndexPool16, ReleasingAHandleNotInUseChangesNothing)
{
    IndexPool16 pool;
    pool.init(2, 1);
    const std::uint16_t handle = pool.acquire();
    pool.releaseHandle(handle);
    const IndexPool16::Move move = pool.releaseHandle(handle);
    EXPECT_EQ(move.from, move.to);
    EXPECT_EQ(pool.count, 0);
    EXPECT_EQ(pool.acquire(), handle);
    EXPECT_FALSE(pool.inUse(200));
}

TEST(IndexPool16, ReleaseFreesTheTablesAndKeepsTheFigures)
{
    IndexPool16 pool;
    pool.init(8, 1);
    pool.acquire();
    pool.release();
    EXPECT_EQ(pool.sparse, nullptr);
    EXPECT_EQ(pool.dense, nullptr);
    EXPECT_EQ(pool.count, 1);
    EXPECT_EQ(pool.capacity, 8);
}

} // namespace
