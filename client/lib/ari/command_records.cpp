#include "ari/command_records.h"

#include <iterator>

namespace ari {

const char* commandTypeName(uint32_t type)
{
    static constexpr const char* names[] = {
        "DrawIndexedPrimitive",
        "DrawPrimitive",
        "ClearRenderTarget",
        "ClearDepthStencil",
        "ClearUnorderedAccess",
        "CommandGenerateMips",
        "CopyBufferRegion",
        "CopyTexture",
        "CopyTextureSubresource",
        "ResolveSubResource",
        "UpdateBuffer",
        "UpdateTexture",
        "ReadbackBuffer",
        "ReadbackTexture",
        "QueryBegin",
        "QueryEnd",
        "Dispatch",
        "RenderCallback",
        "NumValues",
    };
    return type < std::size(names) ? names[type] : "<UNHANDLED COMMAND TYPE>";
}

} // namespace ari
