#include "cstdmf/internal/ctime_text.h"

#include <ctime>

#include <gtest/gtest.h>

namespace {

TEST(CtimeTextTest, MatchesTheRuntimeLibrary)
{
    const std::time_t cases[] = {0,          1732616978,   1730883600, -1,          951782400,
                                 4107542400, 253402300799, 86399,      -86400 * 366};
    for (const std::time_t seconds : cases) {
        std::tm parts{};
        ASSERT_NE(gmtime_r(&seconds, &parts), nullptr);
        char expected[64];
        ASSERT_NE(asctime_r(&parts, expected), nullptr);
        char text[OV::internal::ctimeTextSize];
        OV::internal::formatCtime(seconds, text);
        EXPECT_STREQ(text, expected) << seconds;
    }
}

} // namespace
