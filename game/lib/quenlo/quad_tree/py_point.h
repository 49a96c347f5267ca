#pragma once

// A mine position of the quad tree as a script value.

#include <Python.h>

namespace quadtree {

// A new, writable script Vector2 holding (x, z) as its (x, y); a new
// reference, or null with the script error when it cannot be made.
PyObject* pointToVector2(float x, float z);

} // namespace quadtree
