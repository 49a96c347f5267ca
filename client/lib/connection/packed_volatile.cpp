#include "connection/packed_volatile.h"

#include <cstring>

namespace OV::PackedVolatile {
namespace {

// Fields of up to 8 bytes, loaded once as one big-endian word.
class BitCursor {
public:
    BitCursor(const uint8_t* bytes, int count)
    {
        for (int i = 0; i < count; ++i)
            word_ |= uint64_t(bytes[i]) << (56 - 8 * i);
    }

    uint32_t take(int width)
    {
        const auto value = static_cast<uint32_t>(word_ >> (64 - width));
        word_ <<= width;
        return value;
    }
    int32_t takeSigned(int width)
    {
        const auto raw = static_cast<int32_t>(take(width));
        return raw >= (1 << (width - 1)) ? raw - (1 << width) : raw;
    }

private:
    uint64_t word_ = 0;
};

struct PackedFloat {
    float value;
    float error;
};

float fromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Sign, exponent E and mantissa M: 2^(E+1) * (1 + M / 2^m) - 2, built as
// the float of biased exponent 128 + E with M as its top fraction bits.
PackedFloat takeFloat(BitCursor& bits, int exponentBits, int mantissaBits)
{
    const bool negative = bits.take(1) != 0;
    const uint32_t exponent = bits.take(exponentBits);
    const uint32_t mantissa = bits.take(mantissaBits);
    const float magnitude = fromBits((128 + exponent) << 23 | mantissa << (23 - mantissaBits)) - 2.0f;
    // Half the step at this magnitude: 2^(E - m).
    const float error =
        exponent == 0 ? 0.0f : fromBits(static_cast<uint32_t>(127 + static_cast<int>(exponent) - mantissaBits) << 23);
    return {negative ? -magnitude : magnitude, error};
}

} // namespace

int32_t positionBytes(PositionType type)
{
    switch (type) {
    case PositionType::FullPos:
        return 7;
    case PositionType::OnGround:
        return 5;
    default:
        return 0;
    }
}

int32_t directionBytes(DirectionType type)
{
    switch (type) {
    case DirectionType::YawPitchRoll:
        return 4;
    case DirectionType::YawPitch:
        return 2;
    case DirectionType::Yaw:
        return 1;
    default:
        return 0;
    }
}

void unpackPosition(PositionType type, const uint8_t* bytes, float scale, Vector3& position, Vector3& error)
{
    if (type == PositionType::NoPos) {
        position = Vector3(kNoPosition, kNoPosition, kNoPosition);
        error = Vector3();
        return;
    }
    BitCursor bits(bytes, positionBytes(type));
    const int mantissa = type == PositionType::FullPos ? 12 : 13;
    const PackedFloat x = takeFloat(bits, 6, mantissa);
    const PackedFloat z = takeFloat(bits, 6, mantissa);
    PackedFloat y{kNoPosition, 0.0f};
    if (type == PositionType::FullPos)
        y = takeFloat(bits, 4, 13);
    position = Vector3(x.value * scale, y.value, z.value * scale);
    error = Vector3(x.error * scale, y.error, z.error * scale);
}

void unpackDirection(DirectionType type, const uint8_t* bytes, float& yaw, float& pitch, float& roll)
{
    yaw = pitch = roll = kMissingAngle;
    BitCursor bits(bytes, directionBytes(type));
    switch (type) {
    case DirectionType::YawPitchRoll:
        yaw = static_cast<float>(bits.takeSigned(11)) * 0.0030679617f;
        pitch = static_cast<float>(bits.takeSigned(11)) * 0.0015354803f;
        roll = static_cast<float>(bits.takeSigned(10)) * 0.0061359233f;
        break;
    case DirectionType::YawPitch:
        yaw = static_cast<float>(bits.takeSigned(8)) * 0.024543693f;
        pitch = static_cast<float>(bits.takeSigned(8)) * 0.024543693f;
        break;
    case DirectionType::Yaw:
        yaw = static_cast<float>(bits.takeSigned(8)) * 0.024543693f;
        break;
    default:
        break;
    }
}

} // namespace OV::PackedVolatile
