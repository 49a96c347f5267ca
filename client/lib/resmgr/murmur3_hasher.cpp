#include "resmgr/murmur3_hasher.h"

#include <bit>
#include <cstring>

namespace Murmur3Hasher {
namespace {

constexpr uint32_t kC1 = 0xcc9e2d51;
constexpr uint32_t kC2 = 0x1b873593;

uint32_t mixBlock(uint32_t k)
{
    k *= kC1;
    k = std::rotl(k, 15);
    return k * kC2;
}

} // namespace

uint32_t hashBytes(const void* data, uint64_t length)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const uint64_t blocks = length / 4;
    uint32_t h = 0;
    for (uint64_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, bytes + i * 4, sizeof(k)); // the blocks are little-endian
        h ^= mixBlock(k);
        h = std::rotl(h, 13);
        h = h * 5 + 0xe6546b64;
    }

    const unsigned char* tail = bytes + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= mixBlock(k);
    }

    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

} // namespace Murmur3Hasher
