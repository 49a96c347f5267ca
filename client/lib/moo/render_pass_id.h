#pragma once

#include <cstdint>
#include <string_view>

namespace Moo {

// The stable index of a named render pass: the first request for a name
// assigns the next free index. Safe from any thread, also before the entry
// point (static initialisers of renderer units ask for theirs).
uint32_t getRenderPassID(std::string_view passName);

// The pass into which ship textures are unwrapped onto a paraboloid, indexed
// before any renderer code runs.
extern const uint32_t shipUnwrapperPassID;

} // namespace Moo
