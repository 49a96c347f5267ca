#include "cstdmf/unique_id.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(UniqueIDTest, PrintsFourZeroPaddedUpperCaseFields)
{
    EXPECT_EQ((UniqueID{10, 11, 12, 13}).toString(), "0000000A.0000000B.0000000C.0000000D");
    EXPECT_EQ((UniqueID{0xFFFFFFFF, 0, 0x1234abcd, 1}).toString(), "FFFFFFFF.00000000.1234ABCD.00000001");
}

TEST(UniqueIDTest, ParsesItsTextForm)
{
    struct Case {
        const char* text;
        std::optional<UniqueID> expected;
    };
    const Case cases[] = {
        {"0000000A.0000000B.0000000C.0000000D", UniqueID{10, 11, 12, 13}},
        {"0000000a.0000000b.0000000c.0000000d", UniqueID{10, 11, 12, 13}},
        {"a.b.c.d", UniqueID{10, 11, 12, 13}},
        {"1.2.3.4.5", UniqueID{1, 2, 3, 4}},
        {"1.2.3.4x", UniqueID{1, 2, 3, 4}},
        {"FFFFFFFF.0.0.0", UniqueID{0xFFFFFFFF, 0, 0, 0}},
        {"1.2.3", std::nullopt},
        {"1..2.3", std::nullopt},
        {"1.2.3.", std::nullopt},
        {".1.2.3", std::nullopt},
        {"100000000.0.0.0", std::nullopt},
        {"-1.0.0.0", std::nullopt},
        {"x1.0.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        UniqueID id;
        const bool parsed = UniqueID::fromString(c.text, id);
        EXPECT_EQ(parsed, c.expected.has_value()) << c.text;
        if (parsed && c.expected) {
            EXPECT_EQ(id, *c.expected) << c.text;
        }
    }
}

TEST(UniqueIDTest, RoundTripsThroughText)
{
    const UniqueID id{0xDEADBEEF, 0x01234567, 0x89ABCDEF, 0x7FFFFFFF};
    UniqueID parsed;
    ASSERT_TRUE(UniqueID::fromString(id.toString(), parsed));
    EXPECT_EQ(parsed, id);
}

} // namespace
