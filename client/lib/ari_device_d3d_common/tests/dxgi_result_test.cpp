#include "ari_device_d3d_common/dxgi_result.h"

#include <gtest/gtest.h>

namespace ari::device::d3d {
namespace {

constexpr int32_t hr(uint32_t code)
{
    return static_cast<int32_t>(code);
}

const struct {
    uint32_t in;
    uint32_t out;
} kCases[] = {
    {0x887A0001, 0x8876086C},
    {0x887A0002, 0x88760866},
    {0x887A0003, 0x88760867},
    {0x887A0004, 0x8876086A},
    {0x887A0005, 0x88760870},
    {0x887A0006, 0x88760874},
    {0x887A000A, 0x8876021C},
    {0x887A0020, 0x88760827},
    {0x887A002D, 0x8876086C},
    {0x087A0001, 0x08760878},
    {0x087A0007, 0x08760877},
    // Unchanged: device reset, other statuses, the target vocabulary, generic codes.
    {0x00000000, 0x00000000},
    {0x887A0007, 0x887A0007},
    {0x887A000B, 0x887A000B},
    {0x887A0022, 0x887A0022},
    {0x087A0002, 0x087A0002},
    {0x087A0005, 0x087A0005},
    {0x087A0008, 0x087A0008},
    {0x8876086C, 0x8876086C},
    {0x80070057, 0x80070057},
    {0x8007000E, 0x8007000E},
};

TEST(DxgiResultTest, TheTableMapsAndEverythingElsePasses)
{
    for (const auto& c : kCases) {
        EXPECT_EQ(mapDXGIResult(hr(c.in)), hr(c.out)) << std::hex << c.in;
    }
}

TEST(DxgiResultTest, MappingKeepsTheSeverityAndIsIdempotent)
{
    for (const auto& c : kCases) {
        const int32_t once = mapDXGIResult(hr(c.in));
        EXPECT_EQ(mapDXGIResult(once), once) << std::hex << c.in;
        EXPECT_EQ(once < 0, hr(c.in) < 0) << std::hex << c.in;
    }
}

} // namespace
} // namespace ari::device::d3d
