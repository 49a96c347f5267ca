#include "connection/packed_volatile.h"

#include <cmath>

namespace OV::PackedVolatile {
namespace {

class BitCursor {
public:
    explicit BitCursor(const uint8_t* bytes) : bytes_(bytes) {}

    uint32_t take(int width)
    {
        uint32_t value = 0;
        for (int i = 0; i < width; ++i, ++at_)
            value = value << 1 | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1u);
        return value;
    }
    int32_t takeSigned(int width)
    {
        const auto raw = static_cast<int32_t>(take(width));
        return raw >= (1 << (width - 1)) ? raw - (1 << width) : raw;
    }

private:
    const uint8_t* bytes_;
    int at_ = 0;
};

struct PackedFloat {
    float value;
    float error;
};

// Sign, exponent E and mantissa M: 2^(E+1) * (1 + M / 2^m) - 2.
PackedFloat takeFloat(BitCursor& bits, int exponentBits, int mantissaBits)
{
    const bool negative = bits.take(1) != 0;
    const auto exponent = static_cast<int>(bits.take(exponentBits));
    const auto mantissa = static_cast<float>(bits.take(mantissaBits));
    const float magnitude = std::ldexp(1.0f + mantissa / std::ldexp(1.0f, mantissaBits), exponent + 1) - 2.0f;
    const float error = exponent == 0 ? 0.0f : std::ldexp(1.0f, exponent - mantissaBits);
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
    BitCursor bits(bytes);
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
    BitCursor bits(bytes);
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
