#include "resmgr/spherical_harmonics.h"

#include <gtest/gtest.h>

namespace {

TEST(SphericalHarmonicsTest, ZeroCoefficientsGiveZeroVectors)
{
    SphericalHarmonicsLighting lighting;
    lighting.packed.fill(Vector4(9, 9, 9, 9));
    setSphericalHarmonics(lighting, {});
    for (const Vector4& v : lighting.packed)
        EXPECT_EQ(v, Vector4());
}

TEST(SphericalHarmonicsTest, SixthCoefficientFoldsIntoConstantBand)
{
    std::array<float, 27> c{};
    c[18] = 1;
    c[19] = 2;
    c[20] = 3;
    SphericalHarmonicsLighting lighting;
    setSphericalHarmonics(lighting, c);
    EXPECT_EQ(lighting.coefficients, c);
    EXPECT_EQ(lighting.packed[0], Vector4(-1, 0, 0, 0));
    EXPECT_EQ(lighting.packed[1], Vector4(-2, 0, 0, 0));
    EXPECT_EQ(lighting.packed[2], Vector4(-3, 0, 0, 0));
    EXPECT_EQ(lighting.packed[3], Vector4(0, 0, 3, 0));
    EXPECT_EQ(lighting.packed[4], Vector4(0, 0, 6, 0));
    EXPECT_EQ(lighting.packed[5], Vector4(0, 0, 9, 0));
    EXPECT_EQ(lighting.packed[6], Vector4(0, 0, 0, 0));
}

TEST(SphericalHarmonicsTest, EveryCoefficientLandsInItsSlot)
{
    std::array<float, 27> c{};
    for (int i = 0; i < 27; ++i)
        c[i] = static_cast<float>(i + 1);
    SphericalHarmonicsLighting lighting;
    setSphericalHarmonics(lighting, c);
    auto at = [&](int k, int ch) { return c[3 * k + ch]; };
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(lighting.packed[ch], Vector4(at(0, ch) - at(6, ch), at(1, ch), at(2, ch), at(3, ch)));
        EXPECT_EQ(lighting.packed[3 + ch], Vector4(at(4, ch), at(5, ch), 3 * at(6, ch), at(7, ch)));
    }
    EXPECT_EQ(lighting.packed[6], Vector4(at(8, 0), at(8, 1), at(8, 2), 0));
}

} // namespace
