#pragma once

// The device command records both sides of a command list are built from:
// the recorder writes them into command memory, the device's command
// processing reads them by their leading type code.

#include <cstdint>

namespace ari {

class Query;
struct FrameBufferState;

namespace device {
class Interface;
}

enum class CommandType : uint32_t {
    DrawIndexedPrimitive = 0,
    DrawPrimitive = 1,
    ClearRenderTarget = 2,
    ClearDepthStencil = 3,
    ClearUnorderedAccess = 4,
    CommandGenerateMips = 5,
    CopyBufferRegion = 6,
    CopyTexture = 7,
    CopyTextureSubresource = 8,
    ResolveSubResource = 9,
    UpdateBuffer = 10,
    UpdateTexture = 11,
    ReadbackBuffer = 12,
    ReadbackTexture = 13,
    QueryBegin = 14,
    QueryEnd = 15,
    Dispatch = 16,
    RenderCallback = 17,
    NumValues = 18,
};

// "RenderCallback" and so on; "<UNHANDLED COMMAND TYPE>" for other codes.
const char* commandTypeName(uint32_t type);

inline CommandType commandTypeOf(const void* record)
{
    return *static_cast<const CommandType*>(record);
}

struct alignas(16) QueryEndCommand {
    CommandType type = CommandType::QueryEnd;
    Query* query = nullptr;
};
static_assert(sizeof(QueryEndCommand) == 16);

// What a render callback is given: {pointer, size}, not copied.
struct RenderCallbackPayload {
    const void* data = nullptr;
    uint64_t size = 0;
};

struct RenderCallbackArgs {
    const RenderCallbackPayload* payload;
};

// Bit 2 of the result asks the executor to bind the frame buffer again.
inline constexpr uint32_t renderCallbackRebindFrameBuffer = 2;
using RenderCallbackFunction = uint32_t (*)(device::Interface& device, const RenderCallbackArgs* args);

struct alignas(16) RenderCallbackCommand {
    CommandType type = CommandType::RenderCallback;
    RenderCallbackFunction function = nullptr;
    RenderCallbackPayload payload;
    const FrameBufferState* frameBuffer = nullptr;
    uint8_t preserveState = 0;
};
static_assert(sizeof(RenderCallbackCommand) == 48);

} // namespace ari
