#include "network/reason.h"

#include <gtest/gtest.h>

namespace OV::Mercury {
namespace {

TEST(Reason, NamesByPositionAndUnknownOutside)
{
    const struct {
        int32_t reason;
        const char* name;
    } cases[] = {
        {0, "REASON_SUCCESS"},         {-1, "REASON_TIMER_EXPIRED"},  {-2, "REASON_NO_SUCH_PORT"},
        {-11, "REASON_CHANNEL_LOST"},  {-12, "REASON_SHUTTING_DOWN"}, {-16, "REASON_BAD_CERTIFICATE"},
        {-17, "REASON_UNKNOWN"},       {1, "REASON_UNKNOWN"},         {INT32_MIN, "REASON_UNKNOWN"},
        {INT32_MAX, "REASON_UNKNOWN"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(reasonToString(c.reason), c.name) << c.reason;
}

} // namespace
} // namespace OV::Mercury
