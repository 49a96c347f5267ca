#include "network/symmetric_block_cipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "network/encryption_filter.h"
#include "test_support.h"
#include "wire_test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

Bytes encrypted(const EncryptionFilter& filter, const Bytes& plain)
{
    Bytes out(plain.size());
    EXPECT_EQ(filter.encrypt(plain.data(), out.data(), static_cast<int32_t>(plain.size())),
              static_cast<int>(plain.size()));
    return out;
}

TEST(SymmetricBlockCipher, BlowfishKnownAnswer)
{
    const auto cipher = SymmetricBlockCipher::create(std::string(8, '\0'));
    ASSERT_TRUE(cipher);
    const uint8_t zero[8] = {};
    uint8_t out[8];
    ASSERT_TRUE(cipher->encryptBlock(zero, out));
    EXPECT_EQ(Bytes(out, out + 8), bytesOf({0x4E, 0xF9, 0x97, 0x45, 0x61, 0x98, 0xDD, 0x78}));
    ASSERT_TRUE(cipher->decryptBlock(out, out));
    EXPECT_EQ(Bytes(out, out + 8), Bytes(8, 0));
    EXPECT_EQ(cipher->blockSize(), 8u);
}

TEST(SymmetricBlockCipher, KnownKeysOfFourToFiftySixBytes)
{
    ScopedCapture log;
    EXPECT_TRUE(SymmetricBlockCipher::create(std::string(4, 'k')));
    EXPECT_TRUE(SymmetricBlockCipher::create(std::string(56, 'k')));
    for (const size_t size : {0u, 3u, 57u}) {
        EXPECT_FALSE(SymmetricBlockCipher::create(std::string(size, 'k')));
        EXPECT_EQ(log.matching("Requested invalid known key of invalid size: " + std::to_string(size)).size(), 1u);
    }
}

TEST(SymmetricBlockCipher, SessionKeysAreRandom)
{
    const auto first = SymmetricBlockCipher::create();
    const auto second = SymmetricBlockCipher::create();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->key().size(), 16u);
    EXPECT_NE(first->key(), second->key());
}

TEST(SymmetricBlockCipher, FailingRandomSourceMakesNoCipher)
{
    ScopedCapture log;
    const auto previous = SymmetricBlockCipher::setRandomSource([](unsigned char*, int) { return 0; });
    EXPECT_FALSE(SymmetricBlockCipher::create());
    SymmetricBlockCipher::setRandomSource(previous);
    EXPECT_EQ(log.matching("The random source failed; no session key was made").size(), 1u);
}

TEST(SymmetricBlockCipherDeathTest, NoCipherWithoutTheLegacyProvider)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("OPENSSL_MODULES", "/nonexistent", 1);
            std::_Exit(SymmetricBlockCipher::create(std::string(16, 'k')) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EncryptionFilterChaining, EachBlockIsChainedToThePreviousPlainBlock)
{
    const auto filter = EncryptionFilter::create(SymmetricBlockCipher::create(std::string("chaining key")));
    Bytes plain(48);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    const Bytes original = encrypted(*filter, plain);
    EXPECT_EQ(encrypted(*filter, plain), original);

    for (size_t changed = 0; changed < 6; ++changed) {
        Bytes altered = plain;
        altered[changed * 8 + 3] ^= 0x01;
        const Bytes cipherText = encrypted(*filter, altered);
        for (size_t block = 0; block < 6; ++block) {
            const bool differs = !std::equal(cipherText.begin() + static_cast<long>(block * 8),
                                             cipherText.begin() + static_cast<long>(block * 8 + 8),
                                             original.begin() + static_cast<long>(block * 8));
            EXPECT_EQ(differs, block == changed || block == changed + 1) << changed << " " << block;
        }
    }

    Bytes roundTrip = original;
    EXPECT_EQ(filter->decrypt(roundTrip.data(), roundTrip.data(), 48, true), 48);
    EXPECT_EQ(roundTrip, plain);
}

TEST(EncryptionFilterChaining, DecryptRefusesPartialBlocks)
{
    const auto filter = EncryptionFilter::create(SymmetricBlockCipher::create(std::string(16, 'k')));
    uint8_t buffer[16] = {};
    ScopedCapture log;
    EXPECT_EQ(filter->decrypt(buffer, buffer, 0, true), 0);
    EXPECT_EQ(filter->decrypt(buffer, buffer, 12, false), -1);
    EXPECT_TRUE(log.matching("is not a multiple of the block size").empty());
    EXPECT_EQ(filter->decrypt(buffer, buffer, 12, true), -1);
    EXPECT_EQ(log.matching("Input stream size (12) is not a multiple of the block size (8)").size(), 1u);
    EXPECT_EQ(filter->maxSpareSize(), 12);
}

// A cipher that refuses every block, as one without a key does.
class RefusingCipher final : public BlockCipher {
public:
    bool encryptBlock(const uint8_t*, uint8_t*) const override { return false; }
    bool decryptBlock(const uint8_t*, uint8_t*) const override { return false; }
    const std::string& key() const override { return key_; }
    size_t blockSize() const override { return 8; }

private:
    std::string key_ = "k";
};

TEST(EncryptionFilterChaining, FailingCipherNeverHandsBackPlainBytes)
{
    const auto filter = EncryptionFilter::create(new RefusingCipher);
    const Bytes plain(16, 0x5A);
    Bytes out(16, 0x11);
    EXPECT_EQ(filter->encrypt(plain.data(), out.data(), 16), -1);
    EXPECT_EQ(out, Bytes(16, 0));
    EXPECT_EQ(filter->decrypt(plain.data(), out.data(), 16, true), -1);
}

} // namespace
} // namespace OV::Mercury
