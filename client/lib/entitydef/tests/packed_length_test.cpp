#include "entitydef/packed_length.h"

#include <gtest/gtest.h>

#include <string>

#include "cstdmf/memory_ostream.h"

namespace {

std::string bytesOf(const MemoryOStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

TEST(PackedLength, OneByteUpTo254ThenFourBytes)
{
    using namespace std::string_literals;
    const struct {
        int32_t length;
        std::string prefix;
    } cases[] = {
        {0, "\x00"s},
        {254, "\xFE"},
        {255, "\xFF\xFF\x00\x00"s},
        {300, "\xFF\x2C\x01\x00"s},
        {0xFFFFFF, "\xFF\xFF\xFF\xFF"},
    };
    for (const auto& test : cases) {
        MemoryOStream stream;
        ASSERT_TRUE(OV::writePackedLength(stream, test.length));
        EXPECT_EQ(bytesOf(stream), test.prefix) << test.length;
        EXPECT_EQ(OV::readPackedLength(stream), test.length);
        EXPECT_FALSE(stream.error());
    }
}

TEST(PackedLength, LengthsWithoutAFormAreRefusedAndNothingIsWritten)
{
    MemoryOStream stream;
    EXPECT_FALSE(OV::writePackedLength(stream, 0x1000000));
    EXPECT_FALSE(OV::writePackedLength(stream, -1));
    EXPECT_EQ(stream.size(), 0);

    const std::string huge(0x1000000, 'x');
    EXPECT_FALSE(OV::writePackedString(stream, huge));
    EXPECT_EQ(bytesOf(stream), std::string(1, '\0')) << "an empty entry keeps the stream's shape";
}

TEST(PackedLength, EveryTruncatedEntryRaisesTheErrorFlag)
{
    MemoryOStream whole;
    const std::string value(300, 'v');
    ASSERT_TRUE(OV::writePackedString(whole, value));
    const std::string bytes = bytesOf(whole);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        MemoryOStream stream;
        stream.addBlob(bytes.data(), int32_t(cut));
        std::string_view read;
        EXPECT_FALSE(OV::readPackedString(stream, read)) << cut;
        EXPECT_TRUE(stream.error()) << cut;
        EXPECT_TRUE(read.empty());
    }
    std::string_view read;
    ASSERT_TRUE(OV::readPackedString(whole, read));
    EXPECT_EQ(read, value);
}

} // namespace
