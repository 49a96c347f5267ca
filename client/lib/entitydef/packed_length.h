#pragma once

// The length prefix of variable-sized values and substreams: one byte for 0
// to 254, else 0xFF and the length in three bytes, least significant first.
// Lengths of 2^24 bytes or more have no form.

#include <cstdint>
#include <string_view>

class BinaryIStream;
class BinaryOStream;

namespace OV {

inline constexpr int32_t kMaxPackedLength = 0xFFFFFF;

// Writes the prefix; false, with nothing written, for a length outside
// 0 to kMaxPackedLength.
bool writePackedLength(BinaryOStream& stream, int32_t length);
// Reads a prefix; on a short stream the stream's error flag is raised and
// the result is 0.
int32_t readPackedLength(BinaryIStream& stream);

// The prefix and the bytes. A value too long for the prefix is written as
// an empty entry and refused (false), so the entries after it stay
// readable; the caller reports it.
bool writePackedString(BinaryOStream& stream, std::string_view bytes);
// The prefix and that many bytes; false, with `bytes` empty, when the
// stream ran short (its error flag is then set).
bool readPackedString(BinaryIStream& stream, std::string_view& bytes);

} // namespace OV
