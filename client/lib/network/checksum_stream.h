#pragma once

#include "cstdmf/binary_istream.h"
#include "network/checksum_scheme.h"

class BinaryOStream;

namespace OV {

// Reads a wrapped stream, feeding every byte read to a scheme, so that the
// checksum following the data can be verified at the end. The checksum
// itself is never handed out as data.
class ChecksumIStream final : public BinaryIStream {
public:
    ChecksumIStream(BinaryIStream& wrapped, ChecksumSchemePtr scheme) : wrapped_(wrapped), scheme_(std::move(scheme)) {}

    const void* retrieve(int32_t nBytes) override;
    int32_t remainingLength() const override;
    void finish() override;
    uint8_t peek() override { return wrapped_.peek(); }

    // Checks once; later calls answer the first result.
    bool verify(BinaryOStream* copy = nullptr);
    bool verified() const { return verified_; }

private:
    BinaryIStream& wrapped_;
    ChecksumSchemePtr scheme_;
    bool verified_ = false;
};

} // namespace OV
