#include "cstdmf/packed_values.h"

#include <cstdint>

#include "cstdmf/bit_reader.h"
#include "cstdmf/memory_istream.h"

namespace OV {
namespace {

// Each the single-precision number nearest to the exact value. The pitch
// step is one unit in the last place below what dividing a single-precision
// π/2 by 1023 gives, so it must be spelled out exactly.
constexpr float kTwoPiOver256 = 0x1.921fb6p-6f;
constexpr float kPiOver1024 = 0x1.921fb6p-9f;
constexpr float kHalfPiOver1023 = 0x1.928456p-10f;
constexpr float kPiOver512 = 0x1.921fb6p-8f;

float signExtended(uint32_t field, int bits)
{
    if (field & (1u << (bits - 1)))
        field |= ~0u << bits;
    return float(int32_t(field));
}

void unpackAngles32(const void* packed, float pitchStep, float& yaw, float& pitch, float& roll)
{
    MemoryIStream stream(packed, 4);
    BitReader reader(stream);
    yaw = signExtended(reader.get(11), 11) * kPiOver1024;
    pitch = signExtended(reader.get(11), 11) * pitchStep;
    roll = signExtended(reader.get(10), 10) * kPiOver512;
}

} // namespace

void unpackYaw8(const void* packed, float& yaw)
{
    MemoryIStream stream(packed, 1);
    BitReader reader(stream);
    yaw = signExtended(reader.get(8), 8) * kTwoPiOver256;
}

void unpackYawPitch8(const void* packed, float& yaw, float& pitch)
{
    MemoryIStream stream(packed, 2);
    BitReader reader(stream);
    yaw = signExtended(reader.get(8), 8) * kTwoPiOver256;
    pitch = signExtended(reader.get(8), 8) * kTwoPiOver256;
}

void unpackYawPitchRoll32(const void* packed, float& yaw, float& pitch, float& roll)
{
    unpackAngles32(packed, kHalfPiOver1023, yaw, pitch, roll);
}

void unpackDirection32(const void* packed, float& yaw, float& pitch, float& roll)
{
    unpackAngles32(packed, kPiOver1024, yaw, pitch, roll);
}

void unpackPackedXZ(const void* packed, float& x, float& z, float scale)
{
    MemoryIStream stream(packed, 5);
    BitReader reader(stream);
    x = reader.getPackedFloat(6, 13) * scale;
    z = reader.getPackedFloat(6, 13) * scale;
}

void unpackPackedXYZ(const void* packed, float& x, float& y, float& z, float scale)
{
    MemoryIStream stream(packed, 7);
    BitReader reader(stream);
    x = reader.getPackedFloat(6, 12) * scale;
    z = reader.getPackedFloat(6, 12) * scale;
    y = reader.getPackedFloat(4, 13);
}

void unpackPackedXZScaled(const void* packed, float& xError, float& zError, float scale)
{
    MemoryIStream stream(packed, 5);
    BitReader reader(stream);
    xError = reader.getPackedFloatError(6, 13) * scale;
    zError = reader.getPackedFloatError(6, 13) * scale;
}

void unpackPackedXYZScaled(const void* packed, float& xError, float& yError, float& zError, float scale)
{
    MemoryIStream stream(packed, 7);
    BitReader reader(stream);
    xError = reader.getPackedFloatError(6, 12) * scale;
    zError = reader.getPackedFloatError(6, 12) * scale;
    yError = reader.getPackedFloatError(4, 13);
}

} // namespace OV
