#include "network/checksum_scheme.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <string>

#include "crypto_test_support.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/memory_ostream.h"
#include "network/checksum_stream.h"
#include "network/compression_stream.h"
#include "test_support.h"
#include "wire_test_support.h"

namespace OV {
namespace {

using namespace Mercury::testing;

const Bytes kAbcDigest =
    bytesOf({0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
             0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad});

Bytes written(const MemoryOStream& out)
{
    return Bytes(out.data(), out.data() + out.size());
}

TEST(SHAChecksumScheme, DigestOfAbcMatchesTheStandard)
{
    ChecksumSchemePtr scheme = SHAChecksumScheme::create();
    scheme->addData("abc", 3);
    MemoryOStream out;
    scheme->writeChecksum(out);
    EXPECT_EQ(hex(written(out)), hex(kAbcDigest));
}

TEST(SHAChecksumScheme, VerifiesTheDigestThatFollowsTheData)
{
    for (int corrupt = -1; corrupt < 2; ++corrupt) {
        Bytes stream = bytesOf({'a', 'b', 'c'});
        append(stream, kAbcDigest);
        if (corrupt == 0)
            stream[1] ^= 1;
        if (corrupt == 1)
            stream[10] ^= 1;
        MemoryIStream in(stream.data(), static_cast<int32_t>(stream.size()));
        ChecksumSchemePtr scheme = SHAChecksumScheme::create();
        ChecksumIStream checked(in, scheme);
        EXPECT_EQ(checked.remainingLength(), 3);
        checked.finish();
        EXPECT_EQ(checked.verify(), corrupt < 0) << corrupt;
        EXPECT_EQ(scheme->lastError(), corrupt < 0 ? "" : "Checksum mismatch") << corrupt;
    }
}

TEST(SHAChecksumScheme, ShortStreamsAndCopies)
{
    ChecksumSchemePtr scheme = SHAChecksumScheme::create();
    const Bytes shortStream(31, 0);
    MemoryIStream in(shortStream.data(), 31);
    EXPECT_FALSE(scheme->verify(in));
    EXPECT_EQ(scheme->lastError(), "Insufficient data on stream");
    EXPECT_EQ(in.remainingLength(), 31);
    in.finish();

    scheme->reset();
    scheme->addData("abc", 3);
    MemoryIStream digest(kAbcDigest.data(), 32);
    MemoryOStream copy;
    EXPECT_TRUE(scheme->verify(digest, &copy));
    EXPECT_EQ(written(copy), kAbcDigest);
}

TEST(ChecksumIStream, HidesTheChecksumAndChecksOnce)
{
    const Bytes data(100, 7);
    MemoryIStream in(data.data(), 100);
    ChecksumIStream checked(in, SHAChecksumScheme::create());
    EXPECT_EQ(checked.remainingLength(), 68);
    EXPECT_EQ(checked.retrieve(69), nullptr);
    EXPECT_TRUE(checked.error());
    EXPECT_FALSE(checked.verify());
    in.finish();

    Bytes good = bytesOf({'a', 'b', 'c'});
    append(good, kAbcDigest);
    MemoryIStream goodIn(good.data(), static_cast<int32_t>(good.size()));
    ChecksumIStream goodChecked(goodIn, SHAChecksumScheme::create());
    goodChecked.retrieve(3);
    EXPECT_TRUE(goodChecked.verify());
    EXPECT_TRUE(goodChecked.verify());
    EXPECT_EQ(goodIn.remainingLength(), 0);
}

class EllipticCurve : public ::testing::Test {
protected:
    static void SetUpTestSuite() { key_ = EVP_EC_gen("prime256v1"); }
    static void TearDownTestSuite() { EVP_PKEY_free(key_); }

    // An ECDSA signature of the digest whose DER form is exactly wanted bytes.
    static Bytes signatureOfLength(const Bytes& digest, size_t wanted)
    {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_, nullptr);
            EVP_PKEY_sign_init(context);
            unsigned char signature[80];
            size_t length = sizeof signature;
            EVP_PKEY_sign(context, signature, &length, digest.data(), digest.size());
            EVP_PKEY_CTX_free(context);
            if (length == wanted)
                return Bytes(signature, signature + length);
        }
        return {};
    }

    static EVP_PKEY* key_;
};

EVP_PKEY* EllipticCurve::key_ = nullptr;

TEST_F(EllipticCurve, ChainedSchemeVerifiesAPaddedSignature)
{
    ChecksumSchemePtr ec = EllipticCurveChecksumScheme::create(publicKeyPem(key_));
    ASSERT_TRUE(ec->lastError().empty());
    ASSERT_EQ(ec->checksumSize(), 72);
    ChecksumSchemePtr chain = ChainedChecksumScheme::create(SHAChecksumScheme::create(), ec);
    ASSERT_TRUE(chain);

    const Bytes signature = signatureOfLength(kAbcDigest, 70);
    ASSERT_EQ(signature.size(), 70u);
    for (const bool valid : {true, false}) {
        Bytes stream = bytesOf({'a', 'b', 'c'});
        append(stream, signature);
        append(stream, bytesOf({0xEE, 0xEE})); // padding, never looked at
        if (!valid)
            stream[0] = 'x';
        chain->reset();
        MemoryIStream in(stream.data(), static_cast<int32_t>(stream.size()));
        ChecksumIStream checked(in, chain);
        EXPECT_EQ(checked.remainingLength(), 3);
        checked.finish();
        EXPECT_EQ(checked.verify(), valid);
        EXPECT_EQ(chain->lastError(), valid ? "" : "Signature mismatch");
    }
}

TEST_F(EllipticCurve, SignatureFieldIsCheckedBeforeUse)
{
    ChecksumSchemePtr ec = EllipticCurveChecksumScheme::create(publicKeyPem(key_));
    const struct {
        Bytes field;
        const char* error;
    } cases[] = {
        {bytesOf({0x31, 0x44}), "Got unexpected DER Type of 0x31, expecting SEQUENCE class (0x30)"},
        {bytesOf({0x30, 0x80}), "Invalid length byte, definite form not indicated: 0x80"},
        {bytesOf({0x30, 0x47}), "Invalid length, longer than the given padded length: 73 > 72"},
        {bytesOf({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}), "Invalid length, longer than the given padded length"},
        {bytesOf({0x30, 0xFF}), "Invalid length, longer than the given padded length"},
        {bytesOf({0x30, 0x02, 0x05, 0x00}), "Error while verifying EC signature: "},
    };
    for (const auto& c : cases) {
        Bytes field = c.field;
        field.resize(72, 0);
        ec->reset();
        ec->addData(kAbcDigest.data(), kAbcDigest.size());
        MemoryIStream in(field.data(), 72);
        EXPECT_FALSE(ec->verify(in));
        EXPECT_EQ(ec->lastError().rfind(c.error, 0), 0u) << ec->lastError();
    }
    // A field cut short by the end of the stream.
    const Bytes tiny = bytesOf({0x30});
    MemoryIStream in(tiny.data(), 1);
    EXPECT_FALSE(ec->readAndVerify(in));
    EXPECT_EQ(ec->lastError(), "Insufficient length: 1 < 2");
}

TEST_F(EllipticCurve, UnreadableKeysAndSigning)
{
    ChecksumSchemePtr bad = EllipticCurveChecksumScheme::create("no key here");
    EXPECT_EQ(bad->lastError().rfind("Could not read key: ", 0), 0u);
    EXPECT_EQ(bad->checksumSize(), 0);
    EXPECT_FALSE(ChainedChecksumScheme::create(SHAChecksumScheme::create(), bad));
    EXPECT_FALSE(ChainedChecksumScheme::create(nullptr, SHAChecksumScheme::create()));

    EVP_PKEY* rsa = EVP_RSA_gen(1024);
    EXPECT_EQ(EllipticCurveChecksumScheme::create(publicKeyPem(rsa))->lastError().rfind("Could not read key: ", 0), 0u);
    EVP_PKEY_free(rsa);

    ChecksumSchemePtr ec = EllipticCurveChecksumScheme::create(publicKeyPem(key_));
    MemoryOStream out;
    ec->writeChecksum(out);
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(ec->lastError(), "Attempted to sign with public key");
}

TEST(CompressionIStream, TypeZeroReadsThroughAndOthersAreRefused)
{
    const Bytes plain = bytesOf({0, 'd', 'a', 't', 'a'});
    MemoryIStream in(plain.data(), 5);
    CompressionIStream stream(in);
    EXPECT_TRUE(stream.isValid());
    EXPECT_EQ(stream.remainingLength(), 4);
    EXPECT_EQ(std::string(static_cast<const char*>(stream.retrieve(4)), 4), "data");
    EXPECT_FALSE(stream.error());

    ScopedCapture capture;
    const Bytes unknown = bytesOf({3, 'x'});
    MemoryIStream unknownIn(unknown.data(), 2);
    CompressionIStream refused(unknownIn);
    EXPECT_FALSE(refused.isValid());
    EXPECT_TRUE(refused.error());
    EXPECT_EQ(refused.remainingLength(), 0);
    refused.retrieve(1);
    EXPECT_EQ(capture.matching("CompressionIStream::CompressionIStream: Invalid compression type: 3").size(), 1u);
    unknownIn.finish();
}

} // namespace
} // namespace OV
