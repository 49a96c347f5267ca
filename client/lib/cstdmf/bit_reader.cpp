#include "cstdmf/bit_reader.h"

#include <algorithm>
#include <bit>

#include "cstdmf/binary_istream.h"
#include "cstdmf/log.h"

namespace OV {

BitReader::~BitReader()
{
    // Zero padding at the end of a record is expected; anything else means
    // the record held more than was read.
    if (bitsLeft_ > 0 && byte_ != 0)
        OV_LOGF(Logging::Level::Error, nullptr, "BitReader::~BitReader: bitsLeft_ = %d. byte_ = 0x%x\n", bitsLeft_,
                unsigned(byte_));
}

uint32_t BitReader::get(int nbits)
{
    uint64_t value = 0;
    for (int taken = 0; taken < nbits;) {
        if (bitsLeft_ == 0) {
            byte_ = *static_cast<const uint8_t*>(stream_.retrieve(1));
            bitsLeft_ = 8;
        }
        const int k = std::min<int>(bitsLeft_, nbits - taken);
        value = (value << k) | (byte_ >> (8 - k));
        byte_ = uint8_t(byte_ << k);
        bitsLeft_ -= k;
        taken += k;
    }
    return uint32_t(value);
}

float BitReader::getPackedFloat(int exponentBits, int mantissaBits)
{
    const uint32_t sign = get(1);
    const uint32_t exponent = get(exponentBits);
    const uint32_t mantissa = get(mantissaBits);
    // 2^(e+1) × (1 + m / 2^M): biased exponent 128 + e, the mantissa on top.
    const uint32_t pattern = ((exponent | 0x80u) << 23) | (mantissa << (23 - mantissaBits));
    const float magnitude = std::bit_cast<float>(pattern) + -2.0f;
    return std::bit_cast<float>(std::bit_cast<uint32_t>(magnitude) | (sign << 31));
}

float BitReader::getPackedFloatError(int exponentBits, int mantissaBits)
{
    get(1);
    const int32_t exponent = int32_t(get(exponentBits));
    get(mantissaBits);
    return std::bit_cast<float>(uint32_t(127 + exponent + 1 - mantissaBits) << 23);
}

} // namespace OV
