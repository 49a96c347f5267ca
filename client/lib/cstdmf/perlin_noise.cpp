#include "cstdmf/perlin_noise.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "cstdmf/internal/perlin_gradient.h"

namespace {

constexpr int tableSize = 256;
constexpr int tableMask = tableSize - 1;
constexpr int entries = tableSize + tableSize + 2;
constexpr float offset = 4096.f;

struct NoiseTables {
    int p[entries];
    float g1[entries];
    float g2[entries][2];
    float g3[entries][3];
    bool needsSetUp = true;
};

NoiseTables tables;

float randomComponent()
{
    return static_cast<float>((std::rand() % (tableSize + tableSize)) - tableSize) / tableSize;
}

} // namespace

void perlinNoiseInit()
{
    for (int i = 0; i < tableSize; ++i) {
        tables.p[i] = i;
        tables.g1[i] = randomComponent();
        for (float& v : tables.g2[i])
            v = randomComponent();
        PerlinNoiseDetail::normaliseGradient(tables.g2[i]);
        for (float& v : tables.g3[i])
            v = randomComponent();
        PerlinNoiseDetail::normaliseGradient(tables.g3[i]);
    }
    for (int i = tableSize - 1; i > 0; --i)
        std::swap(tables.p[i], tables.p[std::rand() % tableSize]);
    for (int i = 0; i < tableSize + 2; ++i) {
        tables.p[tableSize + i] = tables.p[i];
        tables.g1[tableSize + i] = tables.g1[i];
        tables.g2[tableSize + i][0] = tables.g2[i][0];
        tables.g2[tableSize + i][1] = tables.g2[i][1];
        for (int k = 0; k < 3; ++k)
            tables.g3[tableSize + i][k] = tables.g3[i][k];
    }
}

float perlinNoise2(const Vector2& point)
{
    if (tables.needsSetUp) {
        tables.needsSetUp = false;
        perlinNoiseInit();
    }

    struct Lattice {
        int b0, b1;
        float r0, r1;
    };
    const auto lattice = [](float v) {
        const float t = v + offset;
        int b0 = 0;
        float r0 = 0.f;
        if (std::fabs(t) < 2147483648.f) {
            const int whole = static_cast<int>(t);
            b0 = whole & tableMask;
            r0 = t - static_cast<float>(whole);
        } else if (std::isfinite(t)) {
            // Beyond the range of int every float is a whole number, and only
            // its place modulo the table size counts.
            b0 = static_cast<int>(std::fmod(t, static_cast<float>(tableSize))) & tableMask;
        }
        // Infinite and NaN coordinates read as lattice point 0.
        return Lattice{b0, (b0 + 1) & tableMask, r0, r0 - 1.f};
    };
    const Lattice x = lattice(point.x);
    const Lattice y = lattice(point.y);

    const int i = tables.p[x.b0];
    const int j = tables.p[x.b1];
    const int b00 = tables.p[i + y.b0];
    const int b10 = tables.p[j + y.b0];
    const int b01 = tables.p[i + y.b1];
    const int b11 = tables.p[j + y.b1];

    const float sx = x.r0 * x.r0 * (3.f - 2.f * x.r0);
    const float sy = y.r0 * y.r0 * (3.f - 2.f * y.r0);
    const auto at = [](int b, float rx, float ry) { return tables.g2[b][0] * rx + tables.g2[b][1] * ry; };

    float u = at(b00, x.r0, y.r0);
    float v = at(b10, x.r1, y.r0);
    const float a = u + sx * (v - u);
    u = at(b01, x.r0, y.r1);
    v = at(b11, x.r1, y.r1);
    const float b = u + sx * (v - u);
    return a + sy * (b - a);
}
