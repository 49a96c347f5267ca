#pragma once

// Plain four-component float vector; the value type of section reads and
// writes and of packed shader constants.
struct Vector4 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float w = 0.f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr float& operator[](int i) { return (&x)[i]; }
    constexpr float operator[](int i) const { return (&x)[i]; }
    friend constexpr bool operator==(const Vector4&, const Vector4&) = default;
};
