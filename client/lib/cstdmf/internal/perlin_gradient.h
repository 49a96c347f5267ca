#pragma once

#include <cmath>

namespace PerlinNoiseDetail {

// Scales a gradient to unit length. A zero gradient (all draws 0) stays zero
// instead of turning into not-a-numbers that would poison every noise value
// read through its table slot.
template <int N>
void normaliseGradient(float (&g)[N])
{
    float sum = 0.f;
    for (float v : g)
        sum += v * v;
    const float length = std::sqrt(sum);
    if (length == 0.f)
        return;
    for (float& v : g)
        v /= length;
}

} // namespace PerlinNoiseDetail
