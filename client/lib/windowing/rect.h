#pragma once

#include <cstdint>

namespace Render {

// A rectangle in desktop pixels. The all-zero rectangle is the undefined
// rectangle: "no rectangle", or "keep the current one" where a caller asks.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isUndefined() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool operator==(const Rect&) const = default;
};

} // namespace Render
