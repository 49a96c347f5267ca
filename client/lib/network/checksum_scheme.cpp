#include "network/checksum_scheme.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cstdmf/binary_istream.h"
#include "cstdmf/memory_ostream.h"

namespace OV {

namespace {

constexpr const char* kInsufficientData = "Insufficient data on stream";
constexpr const char* kStreamError = "Stream error";
constexpr const char* kUnknownError = "Unknown error (scheme failed to verify but did not provide error)";

// The library's text for its oldest queued error, at most 119 characters.
std::string oldestOpenSslError()
{
    char text[120];
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return text;
}

} // namespace

bool ChecksumScheme::readAndVerify(BinaryIStream& in)
{
    const int size = checksumSize();
    const void* received = in.retrieve(size);
    MemoryOStream own(size);
    writeChecksum(own);
    const void* computed = own.size() >= size ? own.retrieve(size) : nullptr;
    if (computed == nullptr || own.error()) {
        setLastError("Checksum scheme did not add necessary bytes to stream");
        return false;
    }
    if (received == nullptr || std::memcmp(received, computed, static_cast<size_t>(size)) != 0) {
        setLastError("Checksum mismatch");
        return false;
    }
    return true;
}

void ChecksumScheme::reset()
{
    clearLastError();
    resetState();
}

bool ChecksumScheme::verify(BinaryIStream& in, BinaryOStream* copy)
{
    const int size = checksumSize();
    if (in.error() || in.remainingLength() < size) {
        setLastError(kInsufficientData);
        return false;
    }
    MemoryOStream kept(size);
    BinaryIStream* source = &in;
    if (copy != nullptr) {
        const void* bytes = in.retrieve(size);
        kept.addBlob(bytes, size);
        copy->addBlob(bytes, size);
        source = &kept;
    }
    if (readAndVerify(*source)) {
        if (!source->error())
            return true;
        setLastError(kStreamError);
        return false;
    }
    if (lastError().empty())
        setLastError(kUnknownError);
    return false;
}

struct SHAChecksumScheme::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

ChecksumSchemePtr SHAChecksumScheme::create()
{
    return ChecksumSchemePtr(new SHAChecksumScheme);
}

SHAChecksumScheme::SHAChecksumScheme() : context_(new Context)
{
    resetState();
}

SHAChecksumScheme::~SHAChecksumScheme()
{
    delete context_;
}

void SHAChecksumScheme::addData(const void* data, size_t size)
{
    EVP_DigestUpdate(context_->digest, data, size);
}

void SHAChecksumScheme::writeChecksum(BinaryOStream& out)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->digest, digest, &length);
    out.addBlob(digest, static_cast<int32_t>(length));
}

void SHAChecksumScheme::resetState()
{
    EVP_DigestInit_ex(context_->digest, EVP_sha256(), nullptr);
}

struct EllipticCurveChecksumScheme::Key {
    EVP_PKEY* key = nullptr;
    ~Key() { EVP_PKEY_free(key); }
};

ChecksumSchemePtr EllipticCurveChecksumScheme::create(const std::string& pemPublicKey)
{
    return ChecksumSchemePtr(new EllipticCurveChecksumScheme(pemPublicKey));
}

EllipticCurveChecksumScheme::EllipticCurveChecksumScheme(const std::string& pemPublicKey) : key_(new Key)
{
    collected_.reserve(64);
    BIO* input = BIO_new_mem_buf(pemPublicKey.data(), static_cast<int>(pemPublicKey.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(input, nullptr, nullptr, nullptr);
    BIO_free(input);
    if (key != nullptr && !EVP_PKEY_is_a(key, "EC")) {
        EVP_PKEY_free(key);
        setLastError("Could not read key: not an elliptic-curve key");
        return;
    }
    if (key == nullptr) {
        setLastError("Could not read key: " + oldestOpenSslError());
        return;
    }
    key_->key = key;
}

EllipticCurveChecksumScheme::~EllipticCurveChecksumScheme()
{
    delete key_;
}

int EllipticCurveChecksumScheme::checksumSize() const
{
    return key_->key != nullptr ? EVP_PKEY_get_size(key_->key) : 0;
}

void EllipticCurveChecksumScheme::addData(const void* data, size_t size)
{
    collected_.append(static_cast<const char*>(data), size);
}

void EllipticCurveChecksumScheme::writeChecksum(BinaryOStream&)
{
    setLastError("Attempted to sign with public key");
}

bool EllipticCurveChecksumScheme::readAndVerify(BinaryIStream& in)
{
    const int size = checksumSize();
    const int remainingBefore = in.remainingLength();
    const auto* field = static_cast<const uint8_t*>(in.retrieve(size));
    const int limit = field != nullptr ? std::min(size, std::max(remainingBefore, 0)) : 0;

    // The field opens with a DER SEQUENCE of definite length; what follows
    // it is padding.
    if (limit < 2) {
        setLastError("Insufficient length: " + std::to_string(limit) + " < 2");
        return false;
    }
    if (field[0] != 0x30) {
        char type[8];
        std::snprintf(type, sizeof type, "%x", field[0]);
        setLastError(std::string("Got unexpected DER Type of 0x") + type + ", expecting SEQUENCE class (0x30)");
        return false;
    }
    if (field[1] == 0x80) {
        setLastError("Invalid length byte, definite form not indicated: 0x80");
        return false;
    }
    int64_t total = 2 + field[1];
    if (field[1] & 0x80) {
        // Long form: the length in the next n bytes, big-endian. Lengths that
        // cannot fit the field stop counting early; they fail below anyway.
        const int lengthBytes = field[1] & 0x7F;
        int64_t length = 0;
        for (int i = 0; i < lengthBytes && length <= limit; ++i)
            length = 2 + i < limit ? (length << 8) | field[2 + i] : int64_t(limit) + 1;
        total = 2 + lengthBytes + length;
    }
    if (total > limit) {
        setLastError("Invalid length, longer than the given padded length: " + std::to_string(total) + " > " +
                     std::to_string(limit));
        return false;
    }

    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_->key, nullptr);
    int result = context != nullptr ? EVP_PKEY_verify_init(context) : -1;
    if (result > 0)
        result = EVP_PKEY_verify(context, field, static_cast<size_t>(total),
                                 reinterpret_cast<const unsigned char*>(collected_.data()), collected_.size());
    EVP_PKEY_CTX_free(context);
    if (result == 1)
        return true;
    if (result == 0) {
        ERR_clear_error();
        setLastError("Signature mismatch");
        return false;
    }
    setLastError("Error while verifying EC signature: " + oldestOpenSslError());
    return false;
}

ChecksumSchemePtr ChainedChecksumScheme::create(const ChecksumSchemePtr& first, const ChecksumSchemePtr& second)
{
    if (!first || !second || !first->lastError().empty() || !second->lastError().empty())
        return nullptr;
    return ChecksumSchemePtr(new ChainedChecksumScheme(first, second));
}

void ChainedChecksumScheme::feedFirstIntoSecond()
{
    MemoryOStream firstChecksum(first_->checksumSize());
    first_->writeChecksum(firstChecksum);
    const int size = std::min(firstChecksum.size(), first_->checksumSize());
    second_->addData(firstChecksum.data(), static_cast<size_t>(size));
}

void ChainedChecksumScheme::writeChecksum(BinaryOStream& out)
{
    feedFirstIntoSecond();
    second_->writeChecksum(out);
}

void ChainedChecksumScheme::resetState()
{
    first_->reset();
    second_->reset();
}

bool ChainedChecksumScheme::readAndVerify(BinaryIStream& in)
{
    feedFirstIntoSecond();
    bool verified = false;
    if (in.error() || in.remainingLength() < second_->checksumSize()) {
        setLastError(kInsufficientData);
        return false;
    }
    verified = second_->readAndVerify(in);
    if (verified && in.error()) {
        setLastError(kStreamError);
        return false;
    }
    if (!verified) {
        setLastError(second_->lastError().empty() ? kUnknownError : second_->lastError());
        return false;
    }
    return true;
}

} // namespace OV
