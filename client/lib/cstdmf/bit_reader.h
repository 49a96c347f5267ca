#pragma once

#include <cstdint>

class BinaryIStream;

namespace OV {

// Reads fields of any width up to 32 bits, most significant bit first, from
// a byte stream. Past the end of the stream the missing bits read as 0 (the
// stream raises its error flag). A reader destroyed with unread bits that
// are not all zero reports them: the data did not match what was parsed.
class BitReader {
public:
    explicit BitReader(BinaryIStream& stream) : stream_(stream) {}
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;
    ~BitReader();

    // The next nbits bits, the first read in the highest position. Widths
    // above 32 keep the low 32 bits of the field.
    uint32_t get(int nbits);

    // A packed float of one sign bit, an exponentBits-bit exponent e and a
    // mantissaBits-bit mantissa m, worth ±(2^(e+1) × (1 + m / 2^M) − 2).
    float getPackedFloat(int exponentBits, int mantissaBits);
    // Reads the same fields and gives the spacing of neighbouring values at
    // that exponent, 2^(e+1−M): the uncertainty of the decoded value.
    float getPackedFloatError(int exponentBits, int mantissaBits);

private:
    BinaryIStream& stream_;
    int32_t bitsLeft_ = 0;
    uint8_t byte_ = 0;
};

} // namespace OV
