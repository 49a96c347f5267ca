#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cstdmf/bit_reader.h"
#include "cstdmf/memory_istream.h"
#include "cstdmf/packed_values.h"

// Outside bytes drive both the packed-record decoders (on whole records)
// and a bit reader asked for fields of widths the input chooses, reading
// past the end of the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t record[7] = {};
    std::memcpy(record, data, size < sizeof record ? size : sizeof record);
    float a, b, c;
    OV::unpackYaw8(record, a);
    OV::unpackYawPitch8(record, a, b);
    OV::unpackYawPitchRoll32(record, a, b, c);
    OV::unpackDirection32(record, a, b, c);
    OV::unpackPackedXZ(record, a, b, 2.0f);
    OV::unpackPackedXYZ(record, a, b, c, 2.0f);
    OV::unpackPackedXZScaled(record, a, b, 2.0f);
    OV::unpackPackedXYZScaled(record, a, b, c, 2.0f);

    if (size == 0)
        return 0;
    MemoryIStream stream(data + 1, int32_t(size - 1));
    OV::BitReader reader(stream);
    for (size_t i = 1; i < size && i < 64; ++i) {
        const int width = 1 + data[i] % 32;
        reader.get(width);
        if (data[0] & 1)
            reader.getPackedFloat(6, 13);
    }
    stream.finish();
    return 0;
}
