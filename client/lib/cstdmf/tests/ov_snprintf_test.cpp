#include "cstdmf/ov_snprintf.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(OvSnprintfTest, CutsAtTheFixedBufferOrTheCount)
{
    struct Case {
        size_t count;
        size_t length;
        int result;
        size_t kept;
    };
    const Case cases[] = {
        {ovTruncate, 2000, -1, 1023},
        {ovTruncate, 1023, 1023, 1023},
        {ovTruncate, 10, 10, 10},
        {5, 11, -1, 5},
        {5, 5, 5, 5},
        {0, 3, -1, 0},
    };
    for (const auto& c : cases) {
        char buffer[1024];
        std::memset(buffer, 'x', sizeof(buffer));
        const std::string text(c.length, 'a');
        EXPECT_EQ(ov_snprintf(buffer, c.count, "%s", text.c_str()), c.result) << c.count << " " << c.length;
        EXPECT_EQ(std::strlen(buffer), c.kept);
    }
}

TEST(OvSnprintfTest, FormatsLikePrintf)
{
    char buffer[1024];
    EXPECT_EQ(ov_snprintf(buffer, ovTruncate, "%s=%d %zu", "n", -4, size_t{9}), 6);
    EXPECT_STREQ(buffer, "n=-4 9");
}

} // namespace
