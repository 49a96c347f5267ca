#pragma once

#include <array>

#include "cstdmf/vector4.h"

// The ambient part of the environment's lighting: nine RGB spherical-harmonics
// coefficients and the seven vectors the shaders evaluate them from.
struct SphericalHarmonicsLighting {
    // Coefficient k is (red, green, blue) at 3k, 3k + 1, 3k + 2.
    std::array<float, 27> coefficients{};
    // SH0..SH2: constant band minus the c6 term, with the linear band, per
    // channel; SH3..SH5: the quadratic band, with c6 prescaled by 3, per
    // channel; SH6: the c8 colour.
    std::array<Vector4, 7> packed{};
};

// Stores the coefficients and derives the packed shader vectors from them.
void setSphericalHarmonics(SphericalHarmonicsLighting& lighting, const std::array<float, 27>& coefficients);
