#include "resmgr/spherical_harmonics.h"

void setSphericalHarmonics(SphericalHarmonicsLighting& lighting, const std::array<float, 27>& coefficients)
{
    lighting.coefficients = coefficients;
    const auto& c = lighting.coefficients;
    auto at = [&c](int k, int channel) { return c[3 * k + channel]; };

    for (int channel = 0; channel < 3; ++channel) {
        lighting.packed[channel] = {at(0, channel) - at(6, channel), at(1, channel), at(2, channel), at(3, channel)};
        lighting.packed[3 + channel] = {at(4, channel), at(5, channel), 3.0f * at(6, channel), at(7, channel)};
    }
    lighting.packed[6] = {at(8, 0), at(8, 1), at(8, 2), 0.0f};
}
