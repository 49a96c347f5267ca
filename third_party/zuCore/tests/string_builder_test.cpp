#include "zuCore/string_builder.h"

#include <gtest/gtest.h>

namespace {

TEST(StringBuilder, AppendsUntilFullAndStaysTerminated)
{
    char buffer[8];
    ZU::StringBuilder builder(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");

    builder.appendf("%s-%d", "ab", 1);
    EXPECT_STREQ(buffer, "ab-1");
    EXPECT_EQ(builder.length, 4u);

    builder.appendf("%s", "xyzw"); // three of these four fit
    EXPECT_STREQ(buffer, "ab-1xyz");
    EXPECT_EQ(builder.length, 7u);

    builder.appendf("more");
    EXPECT_STREQ(buffer, "ab-1xyz");
    EXPECT_EQ(builder.length, 7u);
}

TEST(StringBuilder, CapacityOneHoldsOnlyTheTerminator)
{
    char buffer[1] = {'x'};
    ZU::StringBuilder builder(buffer, 1);
    builder.appendf("abc");
    EXPECT_EQ(builder.length, 0u);
    EXPECT_EQ(buffer[0], '\0');
}

} // namespace
