#pragma once

// The swap chain's choices of a back-buffer size: the exclusive full-screen
// mode closest to a wanted one, and the fixed windowed size of an override.

#include <cstdint>
#include <optional>
#include <vector>

#include "ari/device_interface.h"

namespace Moo {

struct DisplayModeChoice {
    uint32_t index; // into the adapter's mode list
    // The wanted mode's index named an equal mode, or the search found one
    // within the wanted size.
    bool matched;
};

// The mode to use for `wanted` among `modes`: the entry `wantedIndex` names
// when it has the wanted size and format (refresh rate aside); else the
// largest entry no larger than the wanted size, preferring the later of
// equal sizes unless it overshoots the wanted refresh rate by more; else
// the last entry (unmatched). No choice when the list is empty.
std::optional<DisplayModeChoice> chooseClosestDisplayMode(const std::vector<ari::AdapterDisplayMode>& modes,
                                                          const ari::AdapterDisplayMode& wanted, uint32_t wantedIndex);

struct BackBufferSize {
    uint32_t width;
    uint32_t height;

    friend bool operator==(const BackBufferSize&, const BackBufferSize&) = default;
};

// A windowed back buffer of `overrideWidth` (and `overrideHeight`, or the
// window's proportions when it is 0), within the adapter's texture limits.
BackBufferSize overriddenWindowedSize(uint32_t overrideWidth, uint32_t overrideHeight, int32_t windowWidth,
                                      int32_t windowHeight, const ari::AdapterInfo& adapter);

} // namespace Moo
