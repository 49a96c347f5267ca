#pragma once

// Math.PerlinNoise: sums of octaves of the process-wide two-dimensional
// gradient noise. Every new object rebuilds the shared noise tables, which
// changes what existing objects return.

#include "cstdmf/vector2.h"
#include "pyscript/py_object_plus.h"

class PyPerlinNoise final : public PyObjectPlus {
public:
    PyPerlinNoise();

    // 0.5 plus the noise at pos * frequency, then at points stepping away
    // from it along pos's direction, each octave weighted by a further
    // factor of persistence; a fractional octave count runs the next whole
    // number of octaves (at most 1024).
    float sumHarmonics2(const Vector2& pos, float persistence, float frequency, float octaves) const;

    static PyTypeObject s_type_;
};
