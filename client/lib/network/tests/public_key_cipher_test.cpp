#include "network/public_key_cipher.h"

#include <gtest/gtest.h>

#include <openssl/rsa.h>

#include <string>

#include "crypto_test_support.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

class PublicKeyCipherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { key_ = EVP_RSA_gen(2048); }
    static void TearDownTestSuite() { EVP_PKEY_free(key_); }

    static std::unique_ptr<PublicKeyCipher> publicCipher()
    {
        auto cipher = PublicKeyCipher::create();
        EXPECT_TRUE(cipher->readKey(publicKeyPem(key_)));
        return cipher;
    }

    static int encipher(PublicKeyCipher& cipher, const std::string& plain, MemoryOStream& out)
    {
        MemoryIStream in(plain.data(), static_cast<int32_t>(plain.size()));
        return cipher.encryptStream(in, out);
    }

    static EVP_PKEY* key_;
};

EVP_PKEY* PublicKeyCipherTest::key_ = nullptr;

TEST_F(PublicKeyCipherTest, ChunksOfModulusLessFortyTwoBecomeWholeBlocks)
{
    auto cipher = publicCipher();
    const struct {
        size_t plain;
        int enciphered;
    } cases[] = {{214, 256}, {215, 512}, {1, 256}, {0, 0}, {428, 512}, {429, 768}};
    for (const auto& c : cases) {
        MemoryOStream out;
        EXPECT_EQ(encipher(*cipher, std::string(c.plain, 'p'), out), c.enciphered) << c.plain;
        EXPECT_EQ(out.size(), c.enciphered) << c.plain;
    }
}

TEST_F(PublicKeyCipherTest, OaepIsRandomisedAndDecipheredByThePrivateKey)
{
    auto cipher = publicCipher();
    const std::string plain(300, 'x');
    MemoryOStream first;
    MemoryOStream second;
    encipher(*cipher, plain, first);
    encipher(*cipher, plain, second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(std::string(reinterpret_cast<const char*>(first.data()), size_t(first.size())),
              std::string(reinterpret_cast<const char*>(second.data()), size_t(second.size())));

    auto privateCipher = PublicKeyCipher::create(true);
    ASSERT_TRUE(privateCipher->readKey(privateKeyPem(key_)));
    EXPECT_EQ(privateCipher->keyText(), cipher->keyText());
    MemoryIStream in(first.data(), first.size());
    MemoryOStream out;
    EXPECT_EQ(privateCipher->decrypt(in, out), 300);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size())), plain);
}

TEST_F(PublicKeyCipherTest, TruncatedOrForeignInputDoesNotDecipher)
{
    auto privateCipher = PublicKeyCipher::create(true);
    ASSERT_TRUE(privateCipher->readKey(privateKeyPem(key_)));
    ScopedCapture capture;
    const std::string junk(300, 'j');
    MemoryIStream in(junk.data(), 300);
    MemoryOStream out;
    EXPECT_EQ(privateCipher->decrypt(in, out), -1);
    EXPECT_EQ(in.remainingLength(), 0);
    const auto records = capture.matching("PublicKeyCipher::decrypt: Error encountered while decrypting stream.");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Trace);

    const std::string notEnciphered(256, 'n');
    MemoryIStream block(notEnciphered.data(), 256);
    EXPECT_EQ(privateCipher->decrypt(block, out), -1);
}

TEST_F(PublicKeyCipherTest, OnlySubjectPublicKeyInfoIsAccepted)
{
    auto cipher = PublicKeyCipher::create();
    ScopedCapture capture;
    const std::string pkcs1 = pkcs1PublicKeyPem(key_);
    ASSERT_NE(pkcs1.find("BEGIN RSA PUBLIC KEY"), std::string::npos);
    EXPECT_FALSE(cipher->readKey(pkcs1));
    EXPECT_FALSE(cipher->hasKey());
    EXPECT_EQ(capture.matching("PublicKeyCipherImpl::readKey: Failed to read public key: ").size(), 1u);

    ASSERT_TRUE(cipher->readKey(publicKeyPem(key_)));
    EXPECT_EQ(cipher->keyText(), publicKeyPem(key_));
    // A failed second read leaves no key at all.
    EXPECT_FALSE(cipher->readKey("not a key"));
    EXPECT_FALSE(cipher->hasKey());
    MemoryOStream out;
    EXPECT_EQ(encipher(*cipher, "abc", out), -1);
}

} // namespace
} // namespace OV::Mercury
