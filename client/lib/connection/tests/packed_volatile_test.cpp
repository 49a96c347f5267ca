#include "connection/packed_volatile.h"

#include <gtest/gtest.h>

namespace OV::PackedVolatile {
namespace {

TEST(PackedVolatile, PositionFields)
{
    Vector3 position;
    Vector3 error;
    const uint8_t zeros[7] = {};
    unpackPosition(PositionType::FullPos, zeros, 1.0f, position, error);
    EXPECT_EQ(position, Vector3(0, 0, 0));
    EXPECT_EQ(error, Vector3(0, 0, 0));

    // x: sign 1, exponent 0, mantissa 2048 of 12 bits (a half): -(2 * 1.5 - 2).
    const uint8_t negativeOne[7] = {0x81, 0x00, 0, 0, 0, 0, 0};
    unpackPosition(PositionType::FullPos, negativeOne, 1.0f, position, error);
    EXPECT_EQ(position.x, -1.0f);
    unpackPosition(PositionType::FullPos, negativeOne, 2.0f, position, error);
    EXPECT_EQ(position.x, -2.0f) << "x is scaled";

    // OnGround carries no height.
    const uint8_t ground[5] = {};
    unpackPosition(PositionType::OnGround, ground, 1.0f, position, error);
    EXPECT_EQ(position, Vector3(0, kNoPosition, 0));

    unpackPosition(PositionType::NoPos, nullptr, 1.0f, position, error);
    EXPECT_EQ(position, Vector3(kNoPosition, kNoPosition, kNoPosition));
}

TEST(PackedVolatile, DirectionFields)
{
    float yaw;
    float pitch;
    float roll;
    const uint8_t yaw8[1] = {0x80};
    unpackDirection(DirectionType::Yaw, yaw8, yaw, pitch, roll);
    EXPECT_FLOAT_EQ(yaw, -3.1415927f);
    EXPECT_EQ(pitch, kMissingAngle);
    EXPECT_EQ(roll, kMissingAngle);

    // An 11-bit yaw of 0x400.
    const uint8_t full[4] = {0x80, 0, 0, 0};
    unpackDirection(DirectionType::YawPitchRoll, full, yaw, pitch, roll);
    EXPECT_FLOAT_EQ(yaw, -1024 * 0.0030679617f);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(roll, 0.0f);

    unpackDirection(DirectionType::NoDir, nullptr, yaw, pitch, roll);
    EXPECT_EQ(yaw, kMissingAngle);
}

} // namespace
} // namespace OV::PackedVolatile
