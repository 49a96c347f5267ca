#pragma once

#include <cstdint>

#include "ari/command_list.h"
#include "moo/device_callback.h"

namespace Moo {

// Where drawing code records device commands. For now it holds its pass
// kind and its command list; recording operations join it with the draw
// path.
class RenderCommandContext : public DeviceCallback {
public:
    RenderCommandContext(int32_t passKind, size_t initialCommandCapacity, uint64_t initialPageSize)
        : commandList(initialCommandCapacity, initialPageSize), passKind(passKind)
    {
    }

    // Drops the recorded commands and advances the list generation.
    void clearCommands()
    {
        commandList.clear();
        commandList.memory.reset();
        ++submitCount;
    }

    ari::CommandList commandList;
    uint64_t submitCount = 0;
    const int32_t passKind;
};

// The pass kind of the render context's main recording context.
inline constexpr int32_t mainContextPassKind = 10;

} // namespace Moo
