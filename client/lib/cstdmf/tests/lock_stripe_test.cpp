#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/lock_stripe.h"

namespace {

TEST(LockStripeTest, IndexIsTheSquareOfTheAddressShiftedThreeModulo271)
{
    EXPECT_EQ(LockStripe::stripeIndex(reinterpret_cast<void*>(8)), 8u);
    EXPECT_EQ(LockStripe::stripeIndex(reinterpret_cast<void*>(0x10)), 32u);
    EXPECT_EQ(LockStripe::stripeIndex(reinterpret_cast<void*>(0x1000)), (0x1000000u >> 3) % 271);
    // The square wraps at 64 bits.
    EXPECT_EQ(LockStripe::stripeIndex(reinterpret_cast<void*>(uintptr_t(1) << 32)), 0u);
}

TEST(LockStripeTest, NestedGuardOnASharedStripePassesThroughAndKeepsItHeld)
{
    static char objects[4096];
    const void* p = &objects[0];
    const void* q = nullptr;
    for (char& candidate : objects) {
        if (&candidate != p && LockStripe::stripeIndex(&candidate) == LockStripe::stripeIndex(p)) {
            q = &candidate;
            break;
        }
    }
    ASSERT_NE(q, nullptr);

    LockStripe::Guard outer(p);
    EXPECT_TRUE(outer.owns());
    {
        LockStripe::Guard inner(q);
        EXPECT_FALSE(inner.owns());
    }
    std::atomic<bool> otherEntered{false};
    std::thread other([&] {
        LockStripe::Guard guard(q);
        otherEntered = true;
    });
    // Give the other thread the chance to get through wrongly.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(otherEntered.load());
    outer.release();
    other.join();
    EXPECT_TRUE(otherEntered.load());
}

TEST(LockStripeTest, GuardsExcludeEachOther)
{
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                LockStripe::Guard guard(&counter);
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

} // namespace
