#pragma once

#include <cstddef>

namespace pfs::internal {

inline constexpr size_t kBlockBufferSize = 65536;

// 64 KiB buffers kept per thread: a thread takes from and gives back to its
// own pool without locking, and frees what its pool holds when it ends.
// Buffers are allocated one by one (four whenever the pool runs dry), so a
// buffer may end its life in the pool of another thread than its first.
char* takeBlockBuffer();
void giveBlockBuffer(char* buffer);

} // namespace pfs::internal
