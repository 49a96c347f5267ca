// Decodes arbitrary replies as the command processor does: nothing may crash,
// and no single allocation during a decode may exceed a small multiple of the
// message (lengths read from the bytes must be checked before use).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kpz_api/ipc_errors.h"
#include "kpz_api/protocol.h"

#include <sanitizer/allocator_interface.h>

namespace {

thread_local size_t allocationLimit = 0; // 0: not decoding

} // namespace

// The sanitizer's allocator calls this on every allocation.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t size)
{
    if (allocationLimit != 0 && size > allocationLimit) {
        __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> message(data, data + size);
    static const std::shared_ptr<Ipc::Protocol> protocol = Ipc::createProtocol();
    allocationLimit = 16 * size + 4096;
    try {
        const Ipc::CommandList commands = protocol->decode(message);
        allocationLimit = 0;
        // What decodes must encode again.
        protocol->encode(commands);
    } catch (const Ipc::SerializationError&) {
    }
    allocationLimit = 0;
    return 0;
}
