#pragma once

// Plain two-component float vector; the value type of section reads and
// writes. Arithmetic lives with the maths library, not here.
struct Vector2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    constexpr float& operator[](int i) { return (&x)[i]; }
    constexpr float operator[](int i) const { return (&x)[i]; }
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};
