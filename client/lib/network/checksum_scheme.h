#pragma once

#include <cstdint>
#include <string>

#include "cstdmf/reference_count.h"
#include "cstdmf/smart_pointer.h"

class BinaryIStream;
class BinaryOStream;

namespace OV {

class ChecksumScheme;
using ChecksumSchemePtr = SmartPointer<ChecksumScheme>;

// Digests a run of bytes, then appends its checksum (or signature) to a
// stream, or reads one from a stream and checks it. Failures leave their
// reason in lastError().
class ChecksumScheme : public SafeReferenceCountBase<> {
public:
    ~ChecksumScheme() override = default;

    virtual int checksumSize() const = 0;
    virtual void addData(const void* data, size_t size) = 0;
    virtual void writeChecksum(BinaryOStream& out) = 0;
    virtual void resetState() = 0;
    // Reads checksumSize() bytes and checks them against the bytes fed.
    virtual bool readAndVerify(BinaryIStream& in);

    // Clears the error and starts a new digest.
    void reset();
    // Checks the checksum that follows in the stream; the checksum bytes
    // are also appended to copy when one is given.
    bool verify(BinaryIStream& in, BinaryOStream* copy = nullptr);

    const std::string& lastError() const { return lastError_; }

protected:
    void setLastError(std::string error) { lastError_ = std::move(error); }
    void clearLastError() { lastError_.clear(); }

private:
    std::string lastError_;
};

// SHA-256 (FIPS 180-4).
class SHAChecksumScheme final : public ChecksumScheme {
public:
    static ChecksumSchemePtr create();
    ~SHAChecksumScheme() override;

    int checksumSize() const override { return 32; }
    void addData(const void* data, size_t size) override;
    void writeChecksum(BinaryOStream& out) override;
    void resetState() override;

private:
    SHAChecksumScheme();
    struct Context;
    Context* context_;
};

// Verifies an ECDSA signature over the bytes fed, taken as the digest. The
// signature field is checksumSize() bytes: the DER signature, then padding.
class EllipticCurveChecksumScheme final : public ChecksumScheme {
public:
    // A scheme whose key cannot be read carries the reason in lastError().
    static ChecksumSchemePtr create(const std::string& pemPublicKey);
    ~EllipticCurveChecksumScheme() override;

    int checksumSize() const override;
    void addData(const void* data, size_t size) override;
    void writeChecksum(BinaryOStream& out) override;
    void resetState() override { collected_.clear(); }
    bool readAndVerify(BinaryIStream& in) override;

private:
    explicit EllipticCurveChecksumScheme(const std::string& pemPublicKey);
    struct Key;
    Key* key_;
    std::string collected_;
};

// The data goes into the first scheme, the first's checksum into the second;
// the second's checksum is what is written and read.
class ChainedChecksumScheme final : public ChecksumScheme {
public:
    // Null when either scheme is missing or carries an error.
    static ChecksumSchemePtr create(const ChecksumSchemePtr& first, const ChecksumSchemePtr& second);

    int checksumSize() const override { return second_->checksumSize(); }
    void addData(const void* data, size_t size) override { first_->addData(data, size); }
    void writeChecksum(BinaryOStream& out) override;
    void resetState() override;
    bool readAndVerify(BinaryIStream& in) override;

private:
    ChainedChecksumScheme(ChecksumSchemePtr first, ChecksumSchemePtr second)
        : first_(std::move(first)), second_(std::move(second))
    {
    }
    void feedFirstIntoSecond();

    ChecksumSchemePtr first_;
    ChecksumSchemePtr second_;
};

} // namespace OV
