#pragma once

#include <zlib.h>

#include <cstdint>

namespace pfs::internal {

// Inflates one complete raw-deflate block held in memory with a stream
// initialised for raw deflate: discards the first `skip` content bytes, then
// fills exactly `capacity` bytes at `destination`. False when the block is
// damaged (logged) or holds fewer bytes; a zlib result that data cannot
// cause is fatal. The stream is reset for the next block either way.
bool inflateBlock(z_stream& stream, const Bytef* input, uint32_t inputSize, uint64_t skip, char* destination,
                  uint64_t capacity);

// Raw deflate: no header, 32 KiB window.
inline constexpr int kRawWindowBits = -15;

} // namespace pfs::internal
