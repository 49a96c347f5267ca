#pragma once

// The packed positions and directions of the avatar updates
// (SERVER_MESSAGES.md): bit fields read most significant bit first.

#include <cstdint>

#include "connection/server_message_handler.h"
#include "cstdmf/vector3.h"

namespace OV::PackedVolatile {

// An angle a message does not carry.
inline constexpr float kMissingAngle = 3.4028235e38f;
// A position a message does not carry, per coordinate.
inline constexpr float kNoPosition = -13000.0f;

int32_t positionBytes(PositionType type);
int32_t directionBytes(DirectionType type);

// Decodes a packed position (7 bytes FullPos, 5 OnGround; NoPos reads
// nothing) relative to its origin: x and z scaled. The error is half the
// step the packing leaves at that magnitude.
void unpackPosition(PositionType type, const uint8_t* bytes, float scale, Vector3& position, Vector3& error);
// Decodes 4, 2 or 1 bytes (none for NoDir); missing angles are
// kMissingAngle.
void unpackDirection(DirectionType type, const uint8_t* bytes, float& yaw, float& pitch, float& roll);

} // namespace OV::PackedVolatile
