#include "entitydef/message_id_ranges.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageIdRanges, FitOneByteAndDoNotOverlapWithinAnInterface)
{
    using namespace OV::MessageIdRanges;
    for (const auto& [first, last] : {kClientMethods, kClientProperties, kCellMethods, kBaseMethods}) {
        EXPECT_LE(0, first);
        EXPECT_LE(first, last);
        EXPECT_LE(last, 255);
    }
    EXPECT_LT(kClientMethods.second, kClientProperties.first);
    EXPECT_LT(kCellMethods.second, kBaseMethods.first);
}

} // namespace
