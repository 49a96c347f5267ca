#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "cstdmf/component_type_index.h"
#include "cstdmf/main_thread_mark.h"
#include "cstdmf/thread_random.h"

namespace {

TEST(MainThreadMark, FirstThreadCarriesItOthersOnlyInsideAScope)
{
    EXPECT_TRUE(mayActForMainThread());
    bool outside = true;
    bool inside = false;
    bool afterThrow = true;
    std::thread worker([&] {
        outside = mayActForMainThread();
        {
            MainThreadMarkScope scope;
            inside = mayActForMainThread();
        }
        try {
            MainThreadMarkScope scope;
            throw 1;
        } catch (int) {
        }
        afterThrow = mayActForMainThread();
    });
    worker.join();
    EXPECT_FALSE(outside);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(afterThrow);
    EXPECT_TRUE(mayActForMainThread());
}

TEST(ThreadRandom, EachThreadHasItsOwnEngine)
{
    const std::mt19937* mine = &threadRandomEngine();
    EXPECT_EQ(mine, &threadRandomEngine());
    const std::mt19937* theirs = nullptr;
    std::thread([&] { theirs = &threadRandomEngine(); }).join();
    EXPECT_NE(mine, theirs);
}

struct A;
struct B;
struct C;

TEST(ComponentTypeIndex, DenseAndUniquePerCounter)
{
    const uint64_t before = ecs::typeIndexCount(ecs::TypeIndexKind::Pool);
    const std::set<uint64_t> pools{ecs::poolIndex<A>(), ecs::poolIndex<B>(), ecs::poolIndex<A>()};
    EXPECT_EQ(pools, (std::set<uint64_t>{before, before + 1}));
    EXPECT_EQ(ecs::typeIndexCount(ecs::TypeIndexKind::Pool), before + 2);
    const uint64_t catalog = ecs::catalogIndex<C>();
    EXPECT_LT(catalog, ecs::typeIndexCount(ecs::TypeIndexKind::Catalog));
    EXPECT_EQ(ecs::catalogIndex<C>(), catalog);
}

} // namespace
