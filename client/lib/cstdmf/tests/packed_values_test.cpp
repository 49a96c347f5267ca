#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cstdmf/bit_reader.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/packed_values.h"
#include "scoped_capture.h"

namespace OV {
namespace {

// Packs fields most significant bit first, the way the server does.
class BitPacker {
public:
    BitPacker& put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ % 8 == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
            ++used_;
        }
        return *this;
    }
    BitPacker& packedFloat(uint32_t sign, uint32_t exponent, int exponentBits, uint32_t mantissa, int mantissaBits)
    {
        return put(sign, 1).put(exponent, exponentBits).put(mantissa, mantissaBits);
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// Single-precision results are compared bit for bit.
void expectSameFloat(float actual, float expected)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(actual), std::bit_cast<uint32_t>(expected)) << actual << " vs " << expected;
}

TEST(PackedValuesTest, Yaw8CoversMinusPiToJustBelowPi)
{
    const struct {
        uint8_t byte;
        float yaw;
    } cases[] = {{0x00, 0.0f}, {0x01, 0.024543693f}, {0x7F, 3.117049f}, {0x80, -3.1415927f}, {0xFF, -0.024543693f}};
    for (const auto& c : cases) {
        float yaw = 99.0f;
        unpackYaw8(&c.byte, yaw);
        expectSameFloat(yaw, c.yaw);
    }
    const uint8_t pair[2] = {0x80, 0x01};
    float yaw = 0, pitch = 0;
    unpackYawPitch8(pair, yaw, pitch);
    expectSameFloat(yaw, -3.1415927f);
    expectSameFloat(pitch, 0.024543693f);
}

TEST(PackedValuesTest, FourByteDirectionsDecodeBitForBit)
{
    const uint8_t largest[4] = {0x7F, 0xEF, 0xFD, 0xFF};
    const uint8_t smallest[4] = {0x80, 0x10, 0x02, 0x00};
    float yaw, pitch, roll;

    unpackYawPitchRoll32(largest, yaw, pitch, roll);
    expectSameFloat(yaw, 3.1385248f);
    expectSameFloat(pitch, 1.5707963f);
    expectSameFloat(roll, 3.1354568f);

    unpackYawPitchRoll32(smallest, yaw, pitch, roll);
    expectSameFloat(yaw, -3.1415927f);
    expectSameFloat(pitch, -1.5723318f);
    expectSameFloat(roll, -3.1415927f);

    unpackDirection32(largest, yaw, pitch, roll);
    expectSameFloat(pitch, 3.1385248f);
}

TEST(PackedValuesTest, PackedFloatFieldsFollowTheirFormula)
{
    const struct {
        uint32_t sign, exponent, mantissa;
        float scale;
        float value;
    } cases[] = {
        {0, 0, 0, 7.0f, 0.0f},      {0, 0, 4096, 1.0f, 1.0f}, {1, 0, 4096, 1.0f, -1.0f},
        {0, 1, 0, 1.0f, 2.0f},      {0, 2, 0, 1.0f, 6.0f},    {0, 5, 2048, 1.0f, 78.0f},
        {0, 5, 2048, 2.0f, 156.0f}, {1, 0, 0, 1.0f, -0.0f},   {0, 0, 1, 1.0f, 0x1p-12f},
    };
    for (const auto& c : cases) {
        BitPacker packer;
        packer.packedFloat(c.sign, c.exponent, 6, c.mantissa, 13).packedFloat(0, 0, 6, 0, 13);
        ASSERT_EQ(packer.bytes().size(), 5u);
        float x = 99, z = 99;
        unpackPackedXZ(packer.bytes().data(), x, z, c.scale);
        expectSameFloat(x, c.value);
        expectSameFloat(z, 0.0f);
    }
}

TEST(PackedValuesTest, SevenByteRecordHoldsXThenZThenY)
{
    BitPacker packer;
    packer.packedFloat(0, 0, 6, 2048, 12).packedFloat(1, 1, 6, 0, 12).packedFloat(0, 0, 4, 4096, 13);
    ASSERT_EQ(packer.bytes().size(), 7u);
    float x, y, z;
    unpackPackedXYZ(packer.bytes().data(), x, y, z, 1.0f);
    expectSameFloat(x, 1.0f);
    expectSameFloat(y, 1.0f);
    expectSameFloat(z, -2.0f);

    unpackPackedXYZ(packer.bytes().data(), x, y, z, 3.0f);
    expectSameFloat(x, 3.0f);
    expectSameFloat(y, 1.0f); // y is never scaled
    expectSameFloat(z, -6.0f);

    BitPacker largestY;
    largestY.packedFloat(0, 0, 6, 0, 12).packedFloat(0, 0, 6, 0, 12).packedFloat(0, 15, 4, 8191, 13);
    unpackPackedXYZ(largestY.bytes().data(), x, y, z, 1.0f);
    expectSameFloat(y, 131062.0f);
}

TEST(PackedValuesTest, ErrorsAreTheValueSpacingAtTheFieldsExponent)
{
    BitPacker xz;
    xz.packedFloat(1, 5, 6, 2048, 13).packedFloat(0, 0, 6, 17, 13);
    float xError, yError, zError;
    unpackPackedXZScaled(xz.bytes().data(), xError, zError, 2.0f);
    expectSameFloat(xError, 0x1p-7f * 2.0f);
    expectSameFloat(zError, 0x1p-12f * 2.0f);

    BitPacker xyz;
    xyz.packedFloat(0, 3, 6, 5, 12).packedFloat(1, 0, 6, 0, 12).packedFloat(1, 15, 4, 1, 13);
    unpackPackedXYZScaled(xyz.bytes().data(), xError, yError, zError, 4.0f);
    expectSameFloat(xError, 0x1p-8f * 4.0f);
    expectSameFloat(zError, 0x1p-11f * 4.0f);
    expectSameFloat(yError, 0x1p3f);
}

TEST(BitReaderTest, ReadsFieldsAcrossByteBoundariesMostSignificantBitFirst)
{
    const uint8_t bytes[3] = {0xA5, 0x3C, 0xFF};
    MemoryIStream stream(bytes, 3);
    {
        BitReader reader(stream);
        EXPECT_EQ(reader.get(3), 0b101u);
        EXPECT_EQ(reader.get(7), 0b0010100u);
        EXPECT_EQ(reader.get(14), 0b11110011111111u);
    }
    EXPECT_FALSE(stream.error());
}

TEST(BitReaderTest, ThirtyTwoBitFieldsAndMissingBytesReadAsZero)
{
    const uint8_t bytes[5] = {0xDE, 0xAD, 0xBE, 0xEF, 0x80};
    for (int32_t length = 0; length <= 5; ++length) {
        MemoryIStream stream(bytes, length);
        BitReader reader(stream);
        const uint32_t expectedWord = length >= 4 ? 0xDEADBEEFu : 0xDEADBEEFu & ~(~0u >> (8 * length));
        EXPECT_EQ(reader.get(32), expectedWord) << length;
        EXPECT_EQ(reader.get(1), length == 5 ? 1u : 0u);
        EXPECT_EQ(stream.error(), length < 5) << length;
    }
}

TEST(BitReaderTest, UnreadNonZeroBitsAreReportedAndZeroPaddingIsNot)
{
    const uint8_t byte = 0xA0;
    Logging::testing::ScopedCapture capture;
    {
        MemoryIStream stream(&byte, 1);
        BitReader reader(stream);
        EXPECT_EQ(reader.get(1), 1u);
    }
    {
        MemoryIStream stream(&byte, 1);
        BitReader reader(stream);
        EXPECT_EQ(reader.get(3), 5u);
    }
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "BitReader::~BitReader: bitsLeft_ = 7. byte_ = 0x40\n");
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(records[0].functionName, "OV::BitReader::~BitReader");
}

TEST(MemoryIStreamLogTest, BytesLeftUnreadAreReportedWhenTheStreamGoes)
{
    const uint8_t bytes[5] = {};
    Logging::testing::ScopedCapture capture;
    {
        MemoryIStream stream(bytes, 5);
        stream.retrieve(2);
    }
    {
        MemoryIStream stream(bytes, 5);
        stream.retrieve(5);
    }
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "MemoryIStream::~MemoryIStream: There are still 3 bytes left\n");
    EXPECT_EQ(records[0].level, Logging::Level::Info);
    EXPECT_EQ(records[0].functionName, "MemoryIStream::~MemoryIStream");
}

} // namespace
} // namespace OV
