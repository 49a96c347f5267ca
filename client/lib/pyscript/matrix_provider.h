#pragma once

// Matrix providers: script objects that yield a 4x4 matrix whenever they
// are asked. Engine objects that need a transform hold a MatrixProviderPtr
// and ask it each time they use it, so scripts wire computed or animated
// transforms in once. Nothing is cached: every request evaluates the whole
// graph below the provider.
//
// Providers that advance with time put themselves into s_tickList when they
// are built (tickable); the script main-loop task ticks the list each frame.

#include <vector>

#include "cstdmf/matrix.h"
#include "cstdmf/smart_pointer.h"
#include "pyscript/new_reference.h"
#include "pyscript/py_object_plus.h"
#include "pyscript/py_wrapper.h"

class MatrixProvider : public PyObjectPlus {
public:
    ~MatrixProvider() override;

    // Advances time-dependent state by dTime seconds.
    virtual void tick(float dTime);
    // Writes the current matrix. A provider with nothing to yield may leave
    // `out` as the caller set it.
    virtual void matrix(Matrix& out) const = 0;
    // The yaw and pitch of the matrix's z axis; also returns the pitch.
    virtual float getYawPitch(float& yaw, float& pitch) const;

    // Evaluates `input` for a provider that depends on it, within the depth
    // limit of provider graphs (provider_depth.h).
    static void evaluate(const MatrixProvider& input, Matrix& out);

    // Whether the object is a MatrixProvider of any kind (false for null).
    static bool Check(PyObject* object);

    static std::vector<MatrixProvider*> s_tickList;
    static PyTypeObject s_type_;

protected:
    MatrixProvider(PyTypeObject* type, bool tickable);

private:
    const bool tickable_;
};

using MatrixProviderPtr = SmartPointer<MatrixProvider>;

// Converters of provider references. They live beside the reference type
// (found by argument-dependent lookup from the generic bindings).
//
// None empties the reference; anything but a MatrixProvider raises
// TypeError "<name> must be set to a MatrixProvider or None".
int setData(PyObject* object, MatrixProviderPtr& value, const char* name);
// The provider itself, or None.
PyObject* getData(const MatrixProviderPtr& value);

// A provider argument that must be there: None raises TypeError "<name>
// cannot be None".
struct RequiredMatrixProvider {
    MatrixProviderPtr provider;
};
int setData(PyObject* object, RequiredMatrixProvider& value, const char* name);

namespace Script {
template <>
struct TypeName<MatrixProviderPtr> {
    static constexpr const char* value = "MatrixProviderPtr";
};
template <>
struct TypeName<RequiredMatrixProvider> {
    static constexpr const char* value = "MatrixProviderPtr";
};
} // namespace Script
