#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

namespace {

struct Counted : ReferenceCountBase<StandardDeleter> {
    explicit Counted(int& deaths) : deaths_(deaths) {}
    ~Counted() override { ++deaths_; }
    int& deaths_;
};

struct SharedCounted : SafeReferenceCountBase<StandardDeleter> {
    explicit SharedCounted(int& deaths) : deaths_(deaths) {}
    ~SharedCounted() override { ++deaths_; }
    int& deaths_;
};

TEST(SmartPointerTest, LastReleaseDeletesThroughTheVirtualDestructorAndEmptiesThePointer)
{
    int deaths = 0;
    SmartPointer<Counted> first(new Counted(deaths));
    SmartPointer<Counted> second = first;
    EXPECT_EQ(first->refCount(), 2);
    first.reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(deaths, 0);
    SmartPointer<Counted> moved = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(moved->refCount(), 1);
    moved = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(SmartPointerTest, AtomicCountSurvivesReferencesTakenOnManyThreads)
{
    int deaths = 0;
    SmartPointer<SharedCounted> shared(new SharedCounted(deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i)
                SmartPointer<SharedCounted> copy = shared;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared->refCount(), 1);
    shared.reset();
    EXPECT_EQ(deaths, 1);
}

} // namespace
