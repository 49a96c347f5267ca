#pragma once

// Argument forms shared by the Math module's functions and the data-section
// reads that take a matrix.

#include "cstdmf/matrix.h"
#include "pyscript/matrix_provider.h"

// A matrix given as any matrix provider, read once when the argument is
// converted; anything else raises TypeError "<name> must be a
// MatrixProvider".
struct MatrixArgument {
    Matrix value;
};
int setData(PyObject* object, MatrixArgument& value, const char* name);

namespace Script {
template <>
struct TypeName<MatrixArgument> {
    static constexpr const char* value = "Matrix";
};
} // namespace Script
