#pragma once

// Decoders of the packed directions and positions the server sends. Each
// reads a whole fixed-size record (the byte count in its name or comment);
// fields run most significant bit first across the bytes.
namespace OV {

// 1 byte: yaw, 8-bit two's complement, in steps of 2π/256.
void unpackYaw8(const void* packed, float& yaw);
// 2 bytes: yaw then pitch, each as in unpackYaw8.
void unpackYawPitch8(const void* packed, float& yaw, float& pitch);
// 4 bytes: yaw 11 bits (π/1024), pitch 11 bits ((π/2)/1023, so 1023 is π/2),
// roll 10 bits (π/512); all two's complement.
void unpackYawPitchRoll32(const void* packed, float& yaw, float& pitch, float& roll);
// 4 bytes: as unpackYawPitchRoll32 but pitch in steps of π/1024.
void unpackDirection32(const void* packed, float& yaw, float& pitch, float& roll);

// 5 bytes: x and z, packed floats of 6 exponent and 13 mantissa bits, each
// multiplied by scale.
void unpackPackedXZ(const void* packed, float& x, float& z, float scale);
// 7 bytes: x and z (6-bit exponent, 12-bit mantissa, scaled), then y (4-bit
// exponent, 13-bit mantissa, not scaled). The record holds x, z, y.
void unpackPackedXYZ(const void* packed, float& x, float& y, float& z, float scale);
// The per-axis uncertainty of the same records; x and z errors are scaled.
void unpackPackedXZScaled(const void* packed, float& xError, float& zError, float scale);
void unpackPackedXYZScaled(const void* packed, float& xError, float& yError, float& zError, float scale);

} // namespace OV
