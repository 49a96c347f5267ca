#pragma once

// Plain three-component float vector; the value type of section reads and
// writes. Arithmetic lives with the maths library, not here.
struct Vector3 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    constexpr float& operator[](int i) { return (&x)[i]; }
    constexpr float operator[](int i) const { return (&x)[i]; }
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};
