#pragma once

#include "cstdmf/vector2.h"

// Ken Perlin's reference gradient noise in two dimensions over process-wide
// tables. The tables are built from the C run time's rand() on the first
// request; callers that rebuild them (perlinNoiseInit) and callers that read
// them must not run at the same time (the script interpreter's lock orders them).
float perlinNoise2(const Vector2& point);

// (Re)builds the permutation and gradient tables from rand().
void perlinNoiseInit();
