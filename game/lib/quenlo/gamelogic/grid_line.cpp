#include "quenlo/gamelogic/grid_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Navigation {

namespace {

int32_t sign(int64_t v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Rounded halves away from zero, kept inside the 32-bit range.
int32_t roundCell(float v)
{
    const float r = std::round(v);
    if (!(r > -2147483648.f)) {
        return INT32_MIN;
    }
    return r < 2147483648.f ? int32_t(r) : INT32_MAX;
}

} // namespace

void traceGridLine(GridCell a, GridCell b, std::vector<GridCell>& out)
{
    // 64 bits: cells at opposite ends of the range do not overflow.
    const int64_t dx = int64_t(b.x) - a.x;
    const int64_t dy = int64_t(b.y) - a.y;
    const int32_t sx = sign(dx);
    const int32_t sy = sign(dy);
    out.reserve(out.size() + size_t(std::max(std::llabs(dx), std::llabs(dy))) + 1);
    out.push_back(a);
    if (a == b) {
        return;
    }
    if (std::llabs(dx) < std::llabs(dy)) {
        const float step = std::abs(float(dx) / float(dy)) * float(sx);
        float x = float(a.x);
        for (int32_t y = a.y; y != b.y;) {
            y += sy;
            x += step;
            out.push_back({roundCell(x), y});
        }
    } else {
        const float step = std::abs(float(dy) / float(dx)) * float(sy);
        float y = float(a.y);
        for (int32_t x = a.x; x != b.x;) {
            x += sx;
            y += step;
            out.push_back({x, roundCell(y)});
        }
    }
}

} // namespace Navigation
