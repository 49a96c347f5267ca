#pragma once

#include <cstdint>

namespace pfs {

// What a decoder is told about its entry.
struct FileData {
  // CRC-32 of the content, as stored in the index.
  uint32_t crc32 = 0;
  // Size of the content.
  uint32_t unpackedSize = 0;
  // Kind in bits 32-63; for kind 1 the deflate level in bits 0-15.
  uint64_t compressionInfo = 0;
  // Stored size.
  uint32_t size = 0;
};

}  // namespace pfs
