// Reads arbitrary bytes as a machine-daemon packet and describes what came out.
#include <cstddef>
#include <cstdint>

#include "cstdmf/memory_istream.h"
#include "network/machine_guard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV::MGMPacket packet;
    MemoryIStream in(data, static_cast<int32_t>(size));
    packet.read(in);
    in.finish();
    for (size_t i = 0; i < packet.size(); ++i)
        packet.message(i).describe();
    return 0;
}
