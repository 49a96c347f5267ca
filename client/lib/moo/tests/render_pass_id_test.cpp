#include "moo/render_pass_id.h"

#include <gtest/gtest.h>

namespace {

TEST(RenderPassID, StablePerNameAndNextFreeForNewNames)
{
    EXPECT_EQ(Moo::getRenderPassID("ShipUnwrapperToParabaloidUV"), Moo::shipUnwrapperPassID);
    const uint32_t a = Moo::getRenderPassID("TestPassA");
    const uint32_t b = Moo::getRenderPassID("TestPassB");
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Moo::getRenderPassID("TestPassA"), a);
    EXPECT_NE(a, Moo::shipUnwrapperPassID);
}

} // namespace
