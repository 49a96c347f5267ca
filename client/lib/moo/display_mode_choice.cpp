#include "moo/display_mode_choice.h"

#include <algorithm>

#include "cstdmf/log.h"

namespace Moo {

namespace {

uint32_t overshoot(const ari::AdapterDisplayMode& entry, const ari::AdapterDisplayMode& wanted)
{
    return entry.refreshRate > wanted.refreshRate ? entry.refreshRate - wanted.refreshRate : 0;
}

} // namespace

std::optional<DisplayModeChoice> chooseClosestDisplayMode(const std::vector<ari::AdapterDisplayMode>& modes,
                                                          const ari::AdapterDisplayMode& wanted, uint32_t wantedIndex)
{
    if (modes.empty()) {
        return std::nullopt;
    }
    const auto count = static_cast<uint32_t>(modes.size());
    if (wantedIndex < count) {
        const ari::AdapterDisplayMode& named = modes[wantedIndex];
        if (named.width == wanted.width && named.height == wanted.height && named.format == wanted.format) {
            return DisplayModeChoice{wantedIndex, true};
        }
    } else {
        OV_LOG_TEXT(Logging::Level::Info, "Other",
                    "Moo::SwapChain::getClosestExclusiveFullscreenDisplayMode: provided display mode's index is out of "
                    "bounds (possibly stale enumeration)\n");
    }
    if (wanted.width == 0 || wanted.height == 0) {
        return DisplayModeChoice{count - 1, false};
    }

    const ari::AdapterDisplayMode* best = &modes[0];
    uint32_t result = count - 1;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const ari::AdapterDisplayMode& entry = modes[i];
        const bool formatFits = entry.format == wanted.format || wanted.format == 0;
        const bool sizeFits = best->width <= entry.width && entry.width <= wanted.width &&
                              best->height <= entry.height && entry.height <= wanted.height;
        if (!formatFits || !sizeFits) {
            continue;
        }
        const bool keepBest = wanted.refreshRate != 0 && overshoot(entry, wanted) > overshoot(*best, wanted) &&
                              entry.width == best->width && entry.height == best->height;
        if (!keepBest) {
            best = &entry;
            result = i;
            found = true;
        }
    }
    return DisplayModeChoice{result, found};
}

BackBufferSize overriddenWindowedSize(uint32_t overrideWidth, uint32_t overrideHeight, int32_t windowWidth,
                                      int32_t windowHeight, const ari::AdapterInfo& adapter)
{
    BackBufferSize size;
    size.width = std::min(overrideWidth, static_cast<uint32_t>(adapter.maxTextureWidth));
    size.height = std::min(overrideHeight, static_cast<uint32_t>(adapter.maxTextureHeight));
    if (size.height == 0) {
        // A window without width has no proportions to keep: its height
        // stands.
        size.height = windowWidth == 0 ? static_cast<uint32_t>(windowHeight)
                                       : static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(windowHeight) /
                                                                                    static_cast<float>(windowWidth) *
                                                                                    static_cast<float>(size.width)));
    }
    OV_LOGF(Logging::Level::Info, "Other",
            "Moo::SwapChain::fillPresentationParameters: overriding windowed backbuffer dimensions: %dx%d\n",
            size.width, size.height);
    return size;
}

} // namespace Moo
