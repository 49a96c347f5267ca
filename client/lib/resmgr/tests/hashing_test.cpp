#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "resmgr/murmur3_hasher.h"
#include "resmgr/resource_id.h"

namespace {

TEST(Murmur3HasherTest, KnownValues)
{
    EXPECT_EQ(Murmur3Hasher::hashText(""), 0u);
    EXPECT_EQ(Murmur3Hasher::hashText("hello"), 0x248BFA47u);
    EXPECT_EQ(Murmur3Hasher::hashText("The quick brown fox jumps over the lazy dog"), 0x2E4FF723u);
    // Every tail length (0 to 3 bytes after the 4-byte blocks).
    EXPECT_EQ(Murmur3Hasher::hashText("a"), 0x3C2569B2u);
    EXPECT_EQ(Murmur3Hasher::hashText("ab"), 0x9BBFD75Fu);
    EXPECT_EQ(Murmur3Hasher::hashText("abc"), 0xB3DD93FAu);
    EXPECT_EQ(Murmur3Hasher::hashText("abcd"), 0x43ED676Au);
}

// CityHash64 1.1, written out independently of the library, to show that
// the library computes that version.
namespace city {

constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;

uint64_t fetch64(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
uint32_t fetch32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint64_t rotate(uint64_t v, int s)
{
    return s == 0 ? v : std::rotr(v, s);
}
uint64_t shiftMix(uint64_t v)
{
    return v ^ (v >> 47);
}
uint64_t hashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    uint64_t a = (u ^ v) * mul;
    a ^= a >> 47;
    uint64_t b = (v ^ a) * mul;
    b ^= b >> 47;
    return b * mul;
}
uint64_t hashLen16(uint64_t u, uint64_t v)
{
    return hashLen16(u, v, 0x9ddfea08eb382d69ULL);
}

uint64_t hashLen0to16(const char* s, size_t len)
{
    if (len >= 8) {
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = fetch64(s) + k2;
        const uint64_t b = fetch64(s + len - 8);
        const uint64_t c = rotate(b, 37) * mul + a;
        const uint64_t d = (rotate(a, 25) + b) * mul;
        return hashLen16(c, d, mul);
    }
    if (len >= 4) {
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4), mul);
    }
    if (len > 0) {
        const uint8_t a = uint8_t(s[0]);
        const uint8_t b = uint8_t(s[len >> 1]);
        const uint8_t c = uint8_t(s[len - 1]);
        const uint32_t y = uint32_t(a) + (uint32_t(b) << 8);
        const uint32_t z = uint32_t(len) + (uint32_t(c) << 2);
        return shiftMix(y * k2 ^ z * k0) * k2;
    }
    return k2;
}

uint64_t hashLen17to32(const char* s, size_t len)
{
    const uint64_t mul = k2 + len * 2;
    const uint64_t a = fetch64(s) * k1;
    const uint64_t b = fetch64(s + 8);
    const uint64_t c = fetch64(s + len - 8) * mul;
    const uint64_t d = fetch64(s + len - 16) * k2;
    return hashLen16(rotate(a + b, 43) + rotate(c, 30) + d, a + rotate(b + k2, 18) + c, mul);
}

std::pair<uint64_t, uint64_t> weakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a,
                                                     uint64_t b)
{
    a += w;
    b = rotate(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}
std::pair<uint64_t, uint64_t> weakHashLen32WithSeeds(const char* s, uint64_t a, uint64_t b)
{
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a, b);
}

uint64_t hashLen33to64(const char* s, size_t len)
{
    const uint64_t mul = k2 + len * 2;
    uint64_t a = fetch64(s) * k2;
    uint64_t b = fetch64(s + 8);
    const uint64_t c = fetch64(s + len - 24);
    const uint64_t d = fetch64(s + len - 32);
    const uint64_t e = fetch64(s + 16) * k2;
    const uint64_t f = fetch64(s + 24) * 9;
    const uint64_t g = fetch64(s + len - 8);
    const uint64_t h = fetch64(s + len - 16) * mul;
    const uint64_t u = rotate(a + g, 43) + (rotate(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    const uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    const uint64_t x = rotate(e + f, 42) + c;
    const uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = shiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

uint64_t cityHash64(const char* s, size_t len)
{
    if (len <= 32)
        return len <= 16 ? hashLen0to16(s, len) : hashLen17to32(s, len);
    if (len <= 64)
        return hashLen33to64(s, len);
    uint64_t x = fetch64(s + len - 40);
    uint64_t y = fetch64(s + len - 16) + fetch64(s + len - 56);
    uint64_t z = hashLen16(fetch64(s + len - 48) + len, fetch64(s + len - 24));
    auto v = weakHashLen32WithSeeds(s + len - 64, len, z);
    auto w = weakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + fetch64(s);
    len = (len - 1) & ~size_t(63);
    do {
        x = rotate(x + y + v.first + fetch64(s + 8), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + fetch64(s + 40);
        z = rotate(z + w.first, 33) * k1;
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y + fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z, hashLen16(v.second, w.second) + x);
}

} // namespace city

TEST(ResourceIdTest, CityHashIsVersion1_1)
{
    EXPECT_EQ(ResourceIds::cityHash64(""), 0x9AE16A3B2F90404FULL);
    std::string text;
    for (size_t i = 0; i < 300; ++i)
        text += static_cast<char>((i * 131 + 7) & 0xFF);
    for (size_t length = 0; length <= 300; ++length) {
        ASSERT_EQ(ResourceIds::cityHash64(std::string_view(text).substr(0, length)),
                  city::cityHash64(text.data(), length))
            << "length " << length;
    }
}

TEST(ResourceIdTest, PathsAreNormalisedButNotCaseFolded)
{
    EXPECT_EQ(ResourceIds::ofPath("a\\b/./c"), ResourceIds::cityHash64("a/b/c"));
    EXPECT_EQ(ResourceIds::ofPath("a/x/../b"), ResourceIds::cityHash64("a/b"));
    EXPECT_EQ(ResourceIds::ofPath(""), ResourceIds::cityHash64("."));
    EXPECT_NE(ResourceIds::ofPath("A/B"), ResourceIds::ofPath("a/b"));
}

} // namespace
