#include "cstdmf/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(FormatSystemError, DescribesKnownCodesAndKeepsTextForUnknownOnes)
{
    ASSERT_TRUE(OVUtil::formatSystemError(ENOENT));
    EXPECT_STREQ(OVUtil::systemErrorText, "No such file or directory\n");
    EXPECT_FALSE(OVUtil::formatSystemError(123456));
    EXPECT_STREQ(OVUtil::systemErrorText, "No such file or directory\n");
}

} // namespace
