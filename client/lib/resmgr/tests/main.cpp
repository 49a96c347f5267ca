#include <gtest/gtest.h>

// Allocation failures are part of what these tests exercise: let the
// sanitizer's allocator answer them with null as the system one does.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Children start afresh: several values are fixed once per process (the
    // version strings, the standard directories, once-only messages).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
